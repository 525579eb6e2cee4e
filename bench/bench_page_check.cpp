// The page check on a 1 MB page: the checker's own time for the text as the editor holds it.

#include <QString>
#include <cstdio>

#include "timing.h"
#include "tools/page_check.h"

int main() {
    const QString row = QStringLiteral(
        "<tr><td class=\"c\">Caf\u00e9 au lait &amp; cr\u00e8me</td><td><a href=\"page.htm\" "
        "title=\"A page\">link</a></td><td align=center><b>bold</b> &#169; 2024</td></tr>\n");
    QString page = QStringLiteral(
        "<!DOCTYPE html>\n<html>\n<head>\n<title>Big page</title>\n</head>\n<body>\n<table>\n");
    while (page.size() < 1'000'000) {
        page += row;
    }
    // A few faults, so that findings are collected as well.
    page += QStringLiteral("<tr><td foo=\"x\"><b>open</td></tr>\n</table>\n</body>\n</html>\n");
    std::size_t findings = 0;
    const double utf8 = kalvane::best_ms(
        5, [&] { findings = kalvane::check_page(page, kalvane::Encoding::Utf8).size(); });
    const double cp1252 =
        kalvane::best_ms(5, [&] { kalvane::check_page(page, kalvane::Encoding::Windows1252); });
    std::printf(
        "page check of a %.2f MB page: %.1f ms as UTF-8, %.1f ms as Windows-1252 "
        "(target < 300 ms), %zu findings\n",
        page.size() / 1e6, utf8, cp1252, findings);
    return 0;
}
