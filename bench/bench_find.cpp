// Figures for EditorBuffer on a large page: Find against QTextDocument::find, writing the
// whole text, the displayed line of a far offset, and formatting read one character at a time
// as the conversions read it.

#include <QApplication>
#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "platform/editor_buffer.h"

using namespace kalvane;

namespace {

// Milliseconds of the fastest of runs calls of f.
double best_ms(int runs, const std::function<void()>& f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

QString page(qsizetype size) {
    QString text = QStringLiteral("<HTML>\n<HEAD><TITLE>A long page</TITLE></HEAD>\n<BODY>\n");
    for (int i = 0; text.size() < size; ++i) {
        text += QStringLiteral(
                    "<P class=\"para\">Paragraph %1 with <B>bold</B> words &amp; a "
                    "<A href=\"page%1.htm\">link</A> to another page.</P>\n")
                    .arg(i);
    }
    text += QStringLiteral("<P>The last paragraph: Zebra crossing.</P>\n</BODY>\n</HTML>\n");
    return text;
}

void compare_find(EditorBuffer& b, const QString& what, int options) {
    int found = -2;
    const double ours = best_ms(5, [&] { found = b.Find(what, 0, -1, options); });
    QTextDocument::FindFlags flags;
    if (options & kMatchCase) {
        flags |= QTextDocument::FindCaseSensitively;
    }
    if (options & kWholeWord) {
        flags |= QTextDocument::FindWholeWords;
    }
    int qt_found = -2;
    const double theirs = best_ms(3, [&] {
        const QTextCursor c = b.document()->find(what, 0, flags);
        qt_found = c.isNull() ? -1 : c.selectionStart();
    });
    std::printf(
        "Find %-22s options %d: %9.3f ms (at %d)  QTextDocument::find %9.3f ms (at %d)  "
        "ratio %6.0fx\n",
        qPrintable('"' + what + '"'), options, ours, found, theirs, qt_found, theirs / ours);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    EditorBuffer b(nullptr, 96);
    b.setRightMargin(1440 * 6);

    const QString five = page(4'800'000);
    const QString fifty = page(50'000'000);
    std::printf("page of %lld characters\n", static_cast<long long>(five.size()));

    std::printf("setText  5 MB: %9.1f ms\n", best_ms(1, [&] { b.setText(five); }));
    std::printf("setText 50 MB: %9.1f ms\n", best_ms(1, [&] { b.setText(fifty); }));
    std::printf("setText  5 MB: %9.1f ms (replacing 50 MB)\n",
                best_ms(1, [&] { b.setText(five); }));

    compare_find(b, QStringLiteral("zebra crossing"), 0);
    compare_find(b, QStringLiteral("</body>"), 0);
    compare_find(b, QStringLiteral("Zebra"), kMatchCase | kWholeWord);
    compare_find(b, QStringLiteral("not in the page"), 0);
    compare_find(b, QStringLiteral("not in the page"), kMatchCase);

    const int near_end = b.length() - 100;
    int line = 0;
    const double first_ms = best_ms(1, [&] { line = b.GetLineFromChar(near_end); });
    std::printf("GetLineFromChar near the end, first call: %9.1f ms (line %d)\n", first_ms, line);
    std::printf("GetLineFromChar near the end, again:      %9.4f ms\n",
                best_ms(5, [&] { line = b.GetLineFromChar(near_end); }));
    b.setSelStart(near_end);
    b.setSelText(QStringLiteral("typed "));
    std::printf("GetLineFromChar after an edit there:      %9.4f ms\n",
                best_ms(1, [&] { line = b.GetLineFromChar(near_end); }));
    b.setSelStart(10);
    b.setSelText(QStringLiteral("typed "));
    std::printf("GetLineFromChar after an edit at the top: %9.4f ms\n",
                best_ms(1, [&] { line = b.GetLineFromChar(near_end); }));

    // Some formatting to read through, as pasted rich text would bring.
    const int from = 2'000'000;
    const int count = 100'000;
    for (int i = from; i < from + count; i += 50) {
        b.setSelStart(i);
        b.setSelLength(7);
        b.setSelBold(true);
    }
    b.setVisible(false);  // as the conversions run
    int bold = 0;
    const double bold_ms = best_ms(1, [&] {
        for (int i = from; i < from + count; ++i) {
            b.setSelStart(i);
            b.setSelLength(1);
            bold += b.SelBold().value_or(false) ? 1 : 0;
        }
    });
    std::printf("SelBold one character at a time over %d: %9.1f ms (%.2f us each, %d bold)\n",
                count, bold_ms, bold_ms * 1000 / count, bold);
    QString out;
    const double all_ms = best_ms(1, [&] {
        for (int i = from; i < from + count; ++i) {
            b.setSelStart(i);
            b.setSelLength(1);
            b.SelBold();
            b.SelItalic();
            b.SelUnderline();
            b.SelStrikethru();
            b.SelAlignment();
            b.SelFontSize();
            b.SelFontName();
            b.SelColor();
            out += b.SelText();
        }
    });
    std::printf("all eight readings and SelText per character over %d: %9.1f ms (%.2f us each)\n",
                count, all_ms, all_ms * 1000 / count);
    return 0;
}
