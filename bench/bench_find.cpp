// Figures for EditorBuffer on a large page: Find against QTextDocument::find, writing the
// whole text, the displayed line of a far offset, formatting read one character at a time as
// the conversions read it, and the bulk edits that run while the editor is hidden.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "editor/editor_buffer.h"
#include "process_memory.h"
#include "timing.h"

using namespace kalvane;

namespace {

// A single EditorBuffer serves the whole run, and its text, formatting and layout carry over from
// one measurement to the next, so the order of the steps is part of what the figures mean. main
// loads 5 MB, 50 MB and 5 MB again, asks for a far line before and after edits, and compares the
// searches with the editor shown and then hidden. The bulk formatting and replacing come last,
// since they alter the page that the earlier steps measure. The timed lambdas hand their results
// out through captured variables.
QString page(qsizetype size) {
    QString text = QStringLiteral("<HTML>\n<HEAD><TITLE>A long page</TITLE></HEAD>\n<BODY>\n");
    for (int i = 0; text.size() < size; ++i) {
        text += QStringLiteral(
                    "<P class=\"para\">Paragraph %1 with <B>bold</B> words &amp; a "
                    "<A href=\"page%1.htm\">link</A> to another page.</P>\n")
                    .arg(i);
    }
    // Zebra and the closing BODY tag occur only here, so a search for them from offset 0 has to
    // cross the whole page.
    text += QStringLiteral("<P>The last paragraph: Zebra crossing.</P>\n</BODY>\n</HTML>\n");
    return text;
}

void compare_find(EditorBuffer& b, const QString& what, int options) {
    int found = -2;
    const double ours = best_ms(20, [&] { found = b.Find(what, 0, -1, options); });
    // With no flags QTextDocument::find ignores case, so only the two options that narrow a search
    // need carrying over for both sides to look for the same thing.
    QTextDocument::FindFlags flags;
    if (options & kMatchCase) {
        flags |= QTextDocument::FindCaseSensitively;
    }
    if (options & kWholeWord) {
        flags |= QTextDocument::FindWholeWords;
    }
    // The lambda stores -1 or an offset, so a printed -2 would mean that it never ran.
    int qt_found = -2;
    const double theirs = best_ms(5, [&] {
        const QTextCursor c = b.document()->find(what, 0, flags);
        // The cursor comes back with the match selected and its position at the end, so the start
        // is what compares with Find's offset.
        qt_found = c.isNull() ? -1 : c.selectionStart();
    });
    std::printf(
        "  Find %-20s options %d: %7.3f ms (at %d)  QTextDocument::find %7.3f ms (at %d)"
        "  ratio %4.0fx\n",
        qPrintable('"' + what + '"'), options, ours, found, theirs, qt_found, theirs / ours);
}

// Resident memory of the process in MB, where the system tells it.
double resident_mb() {
    const long kb = kalvane::status_kb("VmRSS:");
    return kb < 0 ? -1 : kb / 1024.0;
}

// The displayed line of a far offset, the first time and again, and typing near the top.
void lines_and_typing(EditorBuffer& b, const char* size) {
    // The typing below only lengthens the text, so this offset stays inside it.
    const int near_end = b.length() - 100;
    int line = 0;
    const double before = resident_mb();
    // Timed once only, because a second run would find the layout already made; that case is the
    // next figure.
    const double first_ms = best_ms(1, [&] { line = b.GetLineFromChar(near_end); });
    // Where the memory is unknown both readings are -1, and the difference prints as +0.
    std::printf("%s: GetLineFromChar near the end, first call: %9.1f ms (line %d, +%.0f MB)\n",
                size, first_ms, line, resident_mb() - before);
    std::printf("%s: GetLineFromChar near the end, again:      %9.4f ms\n", size,
                best_ms(5, [&] { line = b.GetLineFromChar(near_end); }));
    std::printf("%s: typing one character at the top:          %9.2f ms\n", size, best_ms(5, [&] {
                    b.setSelStart(10);
                    b.setSelText(QStringLiteral("x"));
                }));
    // Asked before the far offset, so that this figure does not profit from any layout the far one
    // brings about.
    std::printf("%s: GetLineFromChar at the top after that:    %9.4f ms\n", size,
                best_ms(1, [&] { line = b.GetLineFromChar(12); }));
    std::printf("%s: GetLineFromChar near the end after that:  %9.4f ms\n", size,
                best_ms(1, [&] { line = b.GetLineFromChar(near_end); }));
}

void compare_finds(EditorBuffer& b) {
    compare_find(b, QStringLiteral("zebra crossing"), 0);
    compare_find(b, QStringLiteral("</body>"), 0);
    compare_find(b, QStringLiteral("Zebra"), kMatchCase | kWholeWord);
    // A text that is not there makes both sides search to the very end, here without regard to
    // case and below with it.
    compare_find(b, QStringLiteral("not in the page"), 0);
    compare_find(b, QStringLiteral("not in the page"), kMatchCase);
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication, which picks its platform plugin when it is constructed; a
    // platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // Without buffering each figure appears as soon as it is taken, and none is lost if a later
    // step ends the program.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QWidget window;
    window.resize(800, 600);
    EditorBuffer b(&window, 96);
    b.widget()->place(QRect(4, 4, 733, 533));
    b.setRightMargin(1440 * 6);
    window.show();

    const QString five = page(4'800'000);
    const QString fifty = page(50'000'000);
    std::printf("page of %lld characters\n", static_cast<long long>(five.size()));

    std::printf("setText  5 MB: %9.1f ms\n", best_ms(1, [&] { b.setText(five); }));
    std::printf("setText 50 MB: %9.1f ms\n", best_ms(1, [&] { b.setText(fifty); }));
    lines_and_typing(b, "50 MB");
    std::printf("setText  5 MB: %9.1f ms (replacing 50 MB)\n",
                best_ms(1, [&] { b.setText(five); }));

    // Qt lays the text out lazily: the first look far into it pays for the layout.
    const int near_end = b.length() - 100;
    int line = 0;
    const double first_ms = best_ms(1, [&] { line = b.GetLineFromChar(near_end); });
    std::printf("GetLineFromChar near the end, first call: %9.1f ms (line %d)\n", first_ms, line);
    std::printf("GetLineFromChar near the end, again:      %9.4f ms\n",
                best_ms(5, [&] { line = b.GetLineFromChar(near_end); }));

    std::printf("Find, editor shown:\n");
    compare_finds(b);
    b.setVisible(false);
    std::printf("Find, editor hidden (as Replace All and the conversions run):\n");
    compare_finds(b);
    b.setVisible(true);

    std::printf("typing one character near the end: %9.2f ms\n", best_ms(5, [&] {
                    // All five runs insert at the same offset, so the text before it stays as it
                    // was.
                    b.setSelStart(near_end);
                    b.setSelText(QStringLiteral("x"));
                }));
    std::printf("GetLineFromChar after an edit there:      %9.4f ms\n",
                best_ms(1, [&] { line = b.GetLineFromChar(near_end); }));
    std::printf("typing one character at the top:   %9.2f ms\n", best_ms(5, [&] {
                    b.setSelStart(10);
                    b.setSelText(QStringLiteral("x"));
                }));
    std::printf("GetLineFromChar after an edit at the top: %9.4f ms\n",
                best_ms(1, [&] { line = b.GetLineFromChar(near_end); }));

    // The bulk part, hidden as the conversions and Replace All hide the editor.
    b.setVisible(false);
    const int from = 2'000'000;
    const int count = 100'000;
    const double marks_ms = best_ms(1, [&] {
        for (int i = from; i < from + count; i += 50) {
            // The start is set before the length, since the length counts from it. Each run covers
            // 7 characters and the next begins 50 further on, so 100,000 / 50 = 2,000 separate
            // runs are written.
            b.setSelStart(i);
            b.setSelLength(7);
            b.setSelBold(true);
        }
    });
    std::printf("SelBold written on %d short runs: %9.1f ms\n", count / 50, marks_ms);
    // The runs written above make 2,000 * 7 = 14,000 bold characters, so a smaller count would
    // show that reading and writing disagree.
    int bold = 0;
    const double bold_ms = best_ms(1, [&] {
        for (int i = from; i < from + count; ++i) {
            b.setSelStart(i);
            b.setSelLength(1);
            // A reading without a value counts as not bold.
            bold += b.SelBold().value_or(false) ? 1 : 0;
        }
    });
    std::printf("SelBold read one character at a time over %d: %9.1f ms (%.2f us each, %d bold)\n",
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
            // Appending the text adds the growth of out to the time, as a conversion that builds
            // its result would have it.
            out += b.SelText();
        }
    });
    std::printf("all eight readings and SelText per character over %d: %9.1f ms (%.2f us each)\n",
                count, all_ms, all_ms * 1000 / count);

    int replaced = 0;
    const double replace_ms = best_ms(1, [&] {
        // The replacement goes over the selection, so the loop relies on Find leaving its match
        // selected. The new text has 13 characters and at + 10 falls on its "age", which cannot
        // begin another match. Each paragraph holds one match, so 2,000 replacements end early in
        // the page.
        for (int at = b.Find(QStringLiteral("another page"), 0); at >= 0 && replaced < 2000;
             at = b.Find(QStringLiteral("another page"), at + 10)) {
            b.setSelText(QStringLiteral("a second page"));
            ++replaced;
        }
    });
    std::printf("Find and SelText, %d replacements through the page: %9.1f ms\n", replaced,
                replace_ms);

    // What a conversion does at its end: the whole text back to the base font.
    const FontChoice base = b.Font();
    const double reset_ms = best_ms(1, [&] {
        b.setSelStart(0);
        // The selection covers the whole text, and each of the setSel calls below acts on it.
        b.setSelLength(b.length());
        b.setFont(base);
        b.setSelFontName(base.name);
        b.setSelFontSize(base.size);
        b.setSelAlignment(kAlignLeft);
        b.setSelBold(base.bold);
        b.setSelItalic(base.italic);
        b.setSelUnderline(base.underline);
        b.setSelStrikethru(base.strikethrough);
    });
    std::printf("base font over the whole page: %9.1f ms\n", reset_ms);
    std::printf("showing the editor again, caret near the end: %9.1f ms\n", best_ms(1, [&] {
                    // The caret is placed while the editor is still hidden, and the line is asked
                    // for after showing it, so the figure includes the layout needed up to that
                    // offset.
                    b.setSelStart(near_end);
                    b.setVisible(true);
                    line = b.GetLineFromChar(near_end);
                }));
    return 0;
}
