// Saving a large page whose breaks are of two styles, each kept: reading it (with its table of
// line keys), writing it unchanged, after one edit, and after edits all over it, against the
// same page with one style (no table), and the table's size.
//
//   bench_line_ends [BYTES]     default 50 MB

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <cstdio>

#include "platform/text_codec.h"
#include "timing.h"

namespace {

using kalvane::elapsed_ms;

QByteArray make_page(qsizetype bytes, bool mixed) {
    QByteArray page;
    page.reserve(bytes + 128);
    for (int i = 0; page.size() < bytes; ++i) {
        page += "<tr><td class=\"c\">Caf\xc3\xa9 au lait " + QByteArray::number(i) +
                "</td><td><a href=\"page.htm\">link</a></td></tr>";
        // One line in seven with CR LF, as on the page where the fault was found.
        page += mixed && i % 7 == 3 ? "\r\n" : "\n";
    }
    return page;
}

void run(qsizetype size, bool mixed) {
    const QByteArray page = make_page(size, mixed);
    QElapsedTimer t;
    t.start();
    auto decoded = kalvane::decode_text_file(page);
    const double read_ms = elapsed_ms(t);
    if (!decoded) {
        return;
    }
    kalvane::TextFormat f = decoded->format;
    t.restart();
    const bool same = kalvane::encode_text_file(decoded->text, &f) == page;
    const double unchanged_ms = elapsed_ms(t);

    QString text = decoded->text;
    text.replace(text.size() / 2, 4, QStringLiteral("Tea!"));
    t.restart();
    kalvane::encode_text_file(text, &f);
    const double one_edit_ms = elapsed_ms(t);

    // A thousand edits spread over the page: words changed, lines typed, lines deleted.
    for (int k = 1000; k > 0; --k) {
        const qsizetype at = text.indexOf(u'\n', text.size() / 1001 * k) + 1;
        switch (k % 3) {
            case 0:
                text.insert(at + 4, QStringLiteral(" id=e"));
                break;
            case 1:
                text.insert(at, QStringLiteral("<tr><td>new</td></tr>\n"));
                break;
            default:
                text.remove(at, text.indexOf(u'\n', at) + 1 - at);
                break;
        }
    }
    t.restart();
    kalvane::encode_text_file(text, &f);
    const double many_ms = elapsed_ms(t);
    std::printf(
        "%5.1f MB, %-10s read %7.1f ms | written unchanged %7.1f ms (%s) | after one edit "
        "%7.1f ms | after 1,000 edits %7.1f ms\n",
        size / 1e6, mixed ? "two styles" : "one style", read_ms, unchanged_ms,
        same ? "byte for byte" : "DIFFERS", one_edit_ms, many_ms);
}

}  // namespace

int main(int argc, char** argv) {
    const qsizetype size = argc > 1 ? QByteArray(argv[1]).toLongLong() : 50'000'000;
    run(size, false);
    run(size, true);
    return 0;
}
