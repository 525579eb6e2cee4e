// Reading RTF into a document and writing it back, against Qt's own HTML import of the same
// content, for a 1 MB and a 10 MB file of mixed formatting and tables.

#include <QApplication>
#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "editor/editor_buffer.h"
#include "rtf/editor_buffer_rtf.h"
#include "rtf/rtf_codec.h"
#include "timing.h"

using namespace kalvane;

namespace {

// Builds one text twice, as RTF and as HTML, and times how long each takes to load. make_content
// writes both forms in step, so the two importers get the same words, tables and formatting.
// measure then times reading and writing on a bare QTextDocument and on an EditorBuffer, with
// setHtml as the yardstick for each kind of target. Objects that a timed write needs are filled
// beforehand, outside the timer. The results are printed and do not change the exit status.
constexpr double kDpi = 96;

struct Content {
    QByteArray rtf;
    QString html;
};

// The same paragraphs and tables written as RTF and as HTML until the RTF reaches size.
Content make_content(qsizetype size) {
    static const char* const kWords[] = {"alpha", "beta", "gamma", "delta", "epsilon",
                                         "zeta",  "eta",  "theta", "iota",  "kappa"};
    Content c;
    // The loop below stops after the item that crosses size. One paragraph or table is far shorter
    // than 4096 bytes, so the text should not have to be reallocated.
    c.rtf.reserve(size + 4096);
    c.rtf +=
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}"
        "{\\f1\\fswiss Arial;}{\\f2\\fmodern Courier New;}}"
        "{\\colortbl;\\red200\\green0\\blue0;\\red0\\green100\\blue0;\\red0\\green0\\blue180;}"
        "{\\stylesheet{\\s0 Normal;}}{\\info{\\title Bench}}\n";
    c.html = QStringLiteral("<html><body>");
    // The same three colours, in the same order, as the RTF colour table: 200, 0, 0 is #c80000.
    // That table opens with an empty entry 0, so index k here is \cf k+1 there.
    static const char* const kColors[] = {"#c80000", "#006400", "#0000b4"};
    int n = 0;
    while (c.rtf.size() < size) {
        ++n;
        // Each tenth item is a table and skips the paragraph code, so paragraphs never see an n
        // divisible by 10.
        if (n % 10 == 0) {
            c.html += QStringLiteral("<table>");
            for (int r = 0; r < 4; ++r) {
                // The \cellx values are right edges in twips measured from the left, which makes
                // four columns of 2000 each.
                c.rtf += "\\trowd\\cellx2000\\cellx4000\\cellx6000\\cellx8000\\pard\\intbl ";
                c.html += QStringLiteral("<tr>");
                for (int k = 0; k < 4; ++k) {
                    // n is a multiple of 10 here, so the word depends on r + k alone: row 0 starts
                    // with alpha, row 1 with beta. The numbers do vary between tables; for n = 10
                    // the last three cells hold 41, 42 and 43.
                    const char* w = kWords[(n + r + k) % 10];
                    if (k == 0) {
                        c.rtf += "{\\b ";
                        c.rtf += w;
                        c.rtf += "}\\cell ";
                        c.html += QStringLiteral("<td><b>%1</b></td>").arg(w);
                    } else {
                        c.rtf += QByteArray(w) + " " + QByteArray::number(n * 4 + k) + "\\cell ";
                        c.html += QStringLiteral("<td>%1 %2</td>").arg(w).arg(n * 4 + k);
                    }
                }
                c.rtf += "\\row\n";
                c.html += QStringLiteral("</tr>");
            }
            // Resets the paragraph properties, \intbl among them, so that what follows is not
            // taken as part of the table.
            c.rtf += "\\pard ";
            c.html += QStringLiteral("</table>");
            continue;
        }
        // Seven is tested before five, so n = 35 is centred, not right-aligned. The next line must
        // test in the same order or the two texts drift apart.
        const char* align = n % 7 == 0 ? "\\qc" : n % 5 == 0 ? "\\qr" : "\\ql";
        const char* html_align = n % 7 == 0 ? "center" : n % 5 == 0 ? "right" : "left";
        // In twips, 1440 to the inch: 0, 360 or 720. The HTML margin is the same length in pixels,
        // so 360 becomes 360 * 96 / 1440 = 24.
        const int indent = (n % 3) * 360;
        c.rtf += QByteArray("\\pard") + align + "\\li" + QByteArray::number(indent) + " ";
        c.html += QStringLiteral("<p align=\"%1\" style=\"margin-left:%2px\">")
                      .arg(html_align)
                      .arg(indent * kDpi / 1440);
        for (int s = 0; s < 12; ++s) {
            const char* w = kWords[(n * 3 + s) % 10];
            switch (s % 6) {
                case 0:
                    c.rtf += QByteArray("{\\b ") + w + "} ";
                    c.html += QStringLiteral("<b>%1</b> ").arg(w);
                    break;
                case 1:
                    c.rtf += QByteArray("{\\i ") + w + " caf\\'e9} ";
                    c.html += QStringLiteral("<i>%1 caf\u00e9</i> ").arg(w);
                    break;
                case 2:
                    c.rtf += QByteArray("{\\ul ") + w + "} ";
                    c.html += QStringLiteral("<u>%1</u> ").arg(w);
                    break;
                case 3: {
                    // s is 3 or 9 here, both multiples of 3, so the two coloured words of a
                    // paragraph share one colour.
                    const int k = (n + s) % 3;
                    c.rtf += QByteArray("{\\cf") + QByteArray::number(k + 1) + "\\fs28 " + w +
                             " \\u8364?} ";
                    c.html += QStringLiteral(
                                  "<span style=\"color:%1; font-size:14pt\">%2 "
                                  "\u20ac</span> ")
                                  .arg(kColors[k])
                                  .arg(w);
                    break;
                }
                case 4:
                    c.rtf += QByteArray("{\\f2 ") + w + "} ";
                    c.html += QStringLiteral("<span style=\"font-family:'Courier New'\">%1</span> ")
                                  .arg(w);
                    break;
                default:
                    c.rtf += QByteArray(w) + " and some plain words ";
                    c.html += QStringLiteral("%1 and some plain words ").arg(w);
                    break;
            }
        }
        c.rtf += "\\par\n";
        c.html += QStringLiteral("</p>");
    }
    c.rtf += "}";
    c.html += QStringLiteral("</body></html>");
    return c;
}

// Best of three runs, in milliseconds.
double best_ms(const std::function<void()>& run) {
    // The qualified name is needed: inside this unnamed namespace the one-argument function hides
    // the two-argument one that the using directive brings in.
    return kalvane::best_ms(3, run);
}

void measure(qsizetype size) {
    const Content content = make_content(size);
    const double mb = content.rtf.size() / 1e6;
    std::printf("-- %.1f MB of RTF (%.1f MB of equivalent HTML)\n", mb,
                content.html.toUtf8().size() / 1e6);

    int characters = 0;
    // The document is created and destroyed inside the timed call, so each run starts empty and
    // pays for both. The setHtml run below is built the same way, which keeps the ratio fair.
    const double read = best_ms([&] {
        QTextDocument doc;
        QTextCursor cursor(&doc);
        rtf_insert(content.rtf, cursor, kDpi);
        characters = doc.characterCount();
    });
    // Filled once outside the timer, so the write timing holds no reading.
    QTextDocument doc;
    QTextCursor cursor(&doc);
    rtf_insert(content.rtf, cursor, kDpi);
    QByteArray written;
    const double write = best_ms([&] { written = rtf_from_document(doc, kDpi); });
    const double html = best_ms([&] {
        QTextDocument d;
        d.setHtml(content.html);
    });
    // The same through an editor buffer, whose widget keeps a layout and whose plain-text view
    // follows every change.
    QByteArray text_rtf;
    const double read_buffer = best_ms([&] {
        EditorBuffer buffer(nullptr, kDpi);
        setSelRTF(buffer, content.rtf);
    });
    EditorBuffer filled(nullptr, kDpi);
    setSelRTF(filled, content.rtf);
    const double write_buffer = best_ms([&] { text_rtf = TextRTF(filled); });
    const double html_editor = best_ms([&] {
        QTextEdit edit;
        edit.document()->setHtml(content.html);
    });

    // Throughput is megabytes of 10^6 bytes over seconds: 1 MB read in 50 ms gives 20 MB/s. The
    // write line below divides by the size of its own output instead of the input's.
    std::printf("read RTF (rtf_insert)      %9.1f ms  %6.1f MB/s  %d characters\n", read,
                mb / (read / 1000), characters);
    std::printf("write RTF (TextRTF)        %9.1f ms  %6.1f MB/s  %.1f MB written\n", write,
                written.size() / 1e6 / (write / 1000), written.size() / 1e6);
    std::printf("Qt HTML import (setHtml)   %9.1f ms\n", html);
    std::printf("setSelRTF on a buffer      %9.1f ms\n", read_buffer);
    std::printf("TextRTF of a buffer        %9.1f ms\n", write_buffer);
    std::printf("setHtml into an editor     %9.1f ms\n", html_editor);
    std::printf("reading RTF takes %.2f of the HTML import's time: %s\n", read / html,
                read <= html ? "not slower" : "SLOWER");
}

}  // namespace

// Qt needs the application object before the first widget, and measure creates a QTextEdit.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    measure(1'000'000);
    measure(10'000'000);
    return 0;
}
