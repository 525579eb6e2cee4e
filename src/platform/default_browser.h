#pragma once
// The desktop's default web browser, as a full path to its program.

#include <QString>
#include <QStringList>
#include <functional>

namespace kalvane {

// The words of a desktop entry's Exec value: the file's escapes (\s, \n, \t, \r, \\) undone,
// then split at blanks, with double quotes grouping a word and a backslash escaping any of
// " ` $ and backslash inside them.
QStringList split_exec_line(const QString& exec);

// The program of an Exec value, resolved to a full path with which (a leading "env" and its
// NAME=value settings are passed over); "" when there is none or which cannot resolve it.
QString browser_from_exec_line(const QString& exec, std::function<QString(QString)> which);

// The Exec value of the [Desktop Entry] group of a desktop entry file's text, or "".
QString desktop_entry_exec(const QString& contents);

// Asks the desktop (xdg-settings, else the default application for text/html) and returns
// the browser's full path, or "" when anything is missing.
QString find_default_html_viewer();

}  // namespace kalvane
