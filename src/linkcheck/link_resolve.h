#pragma once
// From a URL as written in a page to what it names, resolved against the page and its
// <base href> as a browser resolves it (QUrl, after the clean-up a browser makes first:
// blanks at the ends and line breaks and tabs inside dropped, "\" read as "/" in the path of
// file and web URLs). A local target is a path of bytes: percent-escapes decode to the bytes
// they stand for, non-ASCII characters to their UTF-8 bytes, as file names are held.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <cstdint>

namespace kalvane::links {

enum class TargetKind : std::uint8_t {
    Local,     // a file: URL on this machine, path set
    External,  // http, https, ftp, mailto, tel, data and any other scheme
    Unsafe,    // javascript: or vbscript:
    Drive,     // "C:\..." or "C:/...": a Windows path, no URL a visitor can follow
};

struct Target {
    TargetKind kind = TargetKind::Local;
    QString scheme;         // lower case; "" for a Local one
    QByteArray path;        // Local: absolute, "." and ".." removed, escapes decoded
    bool relative = false;  // written without a scheme
    bool has_fragment = false;
    QString fragment;          // decoded from its escapes (UTF-8)
    QString written_fragment;  // as written after "#"
    QUrl url;                  // the resolved URL
};

// The URL of the file at an absolute path of bytes.
QUrl file_url(const QByteArray& path);

// The URL that a page's relative links resolve against: the page's own, or its <base href>
// resolved against it.
QUrl document_base(const QUrl& page, bool has_base, const QString& base_href);

// What written names, resolved against base.
Target resolve_link(const QString& written, const QUrl& base);

// The URL as a browser reads it before parsing (see above); for tests.
QString browser_clean_url(const QString& written);

// Whether path (absolute, cleaned) is root or lies inside it.
bool inside_folder(const QByteArray& path, const QByteArray& root);

}  // namespace kalvane::links
