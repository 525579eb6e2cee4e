#pragma once
// Path helpers over "/"-separated paths.

#include <QString>

namespace kalvane {

// The folder part of path; the whole path when it has no separator, or its only separator is
// its first character (except that a file directly in "/" has the folder "/").
QString path_of(const QString& path);

// File-type filter index of a name: 1 HTML, 2 CGI, 3 text, 4 anything else (case counts).
int file_type_of(const QString& name);

// The filter of the Open and Save As dialogs.
QString document_filter();

}  // namespace kalvane
