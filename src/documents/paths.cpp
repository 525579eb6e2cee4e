/*
 * Takes the folder off a path and sorts names by ending into type numbers that match the order of
 * the dialog filter's entries.
 */
#include "documents/paths.h"

namespace kalvane {

QString path_of(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash == 0 && path.size() > 1) {
        return QStringLiteral("/");
    }
    if (slash <= 0) {
        return path;
    }
    return path.left(slash);
}

int file_type_of(const QString& name) {
    // Four characters leave out the dot of ".html", so "page.html" is compared as "html".
    const QString last4 = name.right(4);
    if (last4 == QLatin1String("html") || last4 == QLatin1String(".htm")) {
        return 1;
    }
    if (last4 == QLatin1String(".cgi")) {
        return 2;
    }
    if (last4 == QLatin1String(".txt")) {
        return 3;
    }
    return 4;
}

QString document_filter() {
    return QStringLiteral(
        "HTML Files|*.html;*.htm|CGI Script Files|*.cgi|Text Files|*.txt|All Files|*.*");
}

}  // namespace kalvane
