// The markup help near the middle of a 50 MB page and of a 1 MB one, and near the start of
// the 1 MB one: finding a tag's partner, selecting an element, deciding what a typed ">" or
// "</" inserts, building the completion lists and linking a start tag for renaming. Each
// reads a bounded stretch around the caret, so the figures do not grow with the page. The
// commands also run with their longer reach, from the page's first table to its end tag.

#include <QString>
#include <cstdio>

#include "highlight/html_scan.h"
#include "markup/closing.h"
#include "markup/completion.h"
#include "markup/pairing.h"
#include "markup/renaming.h"
#include "timing.h"

namespace {

using namespace kalvane;
using namespace kalvane::markup;

// Ordinary markup: table rows, paragraphs, pictures, now and then a script and a style.
QString make_page(qsizetype chars) {
    const QString rows[] = {
        QStringLiteral("<tr><td class=\"c\">Caf\u00e9 au lait &amp; cr&egrave;me</td><td><a "
                       "href=\"page.htm\" title='A page'>link</a></td></tr>\n"),
        QStringLiteral("<p align=center>Some text with <b>bold</b>, <i>italic</i> and &#169; "
                       "2024.</p>\n"),
        QStringLiteral("<img src=\"pictures/photo.jpg\" width=120 height=80 alt=\"A photo\">\n"),
        QStringLiteral("<script type=\"text/javascript\">\nif (a < b && c > d) { "
                       "document.write(\"<p>\"); }\n</script>\n"),
        QStringLiteral("<style>\np.note { color: #336699; font-weight: bold }\n</style>\n"),
    };
    QString page = QStringLiteral(
        "<!DOCTYPE html>\n<html>\n<head>\n<title>Big page</title>\n</head>\n<body>\n<table>\n");
    page.reserve(chars + 256);
    int i = 0;
    while (page.size() < chars) {
        page += rows[(i % 40 == 39) ? 3 : (i % 40 == 19) ? 4 : i % 3 == 0 ? 0 : i % 3];
        ++i;
    }
    page += QStringLiteral("</table>\n</body>\n</html>\n");
    return page;
}

struct Figures {
    double far_go_to = 0;
    double far_select = 0;
    double match = 0;
    double go_to = 0;
    double select = 0;
    double close_gt = 0;
    double close_slash = 0;
    double attributes = 0;
    double references = 0;
    double link = 0;
};

Figures measure(const QString& text, qsizetype near) {
    html::LineStates states;
    states.reset(text);
    const auto around = [&](const QString& t, qsizetype pos) {
        return stretch_around(t, true, states, pos);
    };
    // The first row at or after near.
    const qsizetype row = text.indexOf(QStringLiteral("<tr><td class"), near);
    const qsizetype td_name = row + 5;                           // in "<td"
    const qsizetype after_gt = text.indexOf(u'>', td_name) + 1;  // after "<td class=\"c\">"
    const qsizetype in_a = text.indexOf(QStringLiteral("<a "), row) + 3;
    const qsizetype after_amp = text.indexOf(u'&', row) + 1;
    // "</" typed inside the first cell, on a copy.
    QString slashed = text;
    slashed.insert(after_gt + 4, QStringLiteral("</"));
    const qsizetype after_slash = after_gt + 6;
    const int runs = 15;
    Figures f;
    int found = 0;
    f.match = best_ms(runs, [&] { found += match_at(around(text, td_name), td_name) ? 1 : 0; });
    f.go_to =
        best_ms(runs, [&] { found += matching_position(around(text, td_name), td_name) ? 1 : 0; });
    f.select = best_ms(runs, [&] {
        found += element_around(around(text, td_name), td_name + 10, td_name + 10) ? 1 : 0;
    });
    // The cell's end tag follows: nothing is to be inserted.
    f.close_gt =
        best_ms(runs, [&] { found += end_tag_after(around(text, after_gt), after_gt) ? 0 : 1; });
    f.close_slash = best_ms(runs, [&] {
        found += end_tag_completion(around(slashed, after_slash), after_slash) ? 1 : 0;
    });
    f.attributes = best_ms(runs, [&] {
        const Completion c = completion_at(around(text, in_a), in_a);
        found += narrowed(c.items, c.typed).empty() ? 0 : 1;
    });
    f.references = best_ms(runs, [&] {
        const Completion c = completion_at(around(text, after_amp), after_amp);
        found += narrowed(c.items, c.typed).empty() ? 0 : 1;
    });
    f.link = best_ms(runs, [&] { found += link_at(around(text, td_name), td_name) ? 1 : 0; });
    // The commands' reach, from the table's start tag (its end is 1 MB away at most).
    const qsizetype table = text.indexOf(QStringLiteral("<table>")) + 1;
    f.far_go_to = best_ms(5, [&] {
        matching_position(stretch_around(text, true, states, table, kCommandReach), table);
    });
    f.far_select = best_ms(5, [&] {
        element_around(stretch_around(text, true, states, table, kCommandReach), table, table);
    });
    if (found != 8 * runs) {
        std::printf("(only %d of %d found)\n", found, 8 * runs);
    }
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const qsizetype big = argc > 1 ? QByteArray(argv[1]).toLongLong() : 50'000'000;
    const QString large = make_page(big);
    const QString small = make_page(1'000'000);
    const Figures middle = measure(large, large.size() / 2);
    const Figures small_middle = measure(small, small.size() / 2);
    const Figures start = measure(small, 200);
    std::printf(
        "markup help, best of 15 runs (ms), near the middle of a %.0f MB page | of a "
        "1 MB page | near the start of that page\n",
        double(large.size()) / 1e6);
    const auto line = [](const char* what, double a, double b, double c) {
        std::printf("  %-44s %8.3f | %8.3f | %8.3f\n", what, a, b, c);
    };
    line("partner of the tag at the caret", middle.match, small_middle.match, start.match);
    line("Go to Matching Tag", middle.go_to, small_middle.go_to, start.go_to);
    line("Select Element", middle.select, small_middle.select, start.select);
    line("end tag for a typed \">\"", middle.close_gt, small_middle.close_gt, start.close_gt);
    line("end tag for a typed \"</\"", middle.close_slash, small_middle.close_slash,
         start.close_slash);
    line("attribute list, built and narrowed", middle.attributes, small_middle.attributes,
         start.attributes);
    line("character reference list, built and narrowed", middle.references, small_middle.references,
         start.references);
    line("renaming link", middle.link, small_middle.link, start.link);
    std::printf("with the commands' reach of %lld characters either way, from the first table:\n",
                static_cast<long long>(kCommandReach));
    line("Go to Matching Tag", middle.far_go_to, small_middle.far_go_to, start.far_go_to);
    line("Select Element", middle.far_select, small_middle.far_select, start.far_select);
    return 0;
}
