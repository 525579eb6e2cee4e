// Source colouring on a 50 MB page, with colouring off and on in the same run: opening the
// page, typing near the top, typing inside an open comment, and opening and closing a comment
// that runs to the end of the page. Every edit is followed by a repaint of the editor, as on
// screen.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/main_window.h"
#include "bench_frame.h"
#include "documents/child.h"
#include "documents/document.h"
#include "editor/editor_buffer.h"
#include "highlight/html_scan.h"
#include "highlight/source_coloring.h"
#include "timing.h"

namespace {

// A page of ordinary markup: tables, links, entities, a script and a style element now and
// then, and no comment, so that a comment opened near the top runs to the end.
QByteArray make_page(qsizetype bytes) {
    // The order matters to the index picked in the loop below: 0 to 2 are the plain rows used in
    // turn, 3 is the script and 4 the style element. None holds "<!--" or "-->", which the comment
    // edits in run depend on.
    const QByteArray rows[] = {
        "<tr><td class=\"c\">Caf\xc3\xa9 au lait &amp; cr&egrave;me</td><td><a "
        "href=\"page.htm\" title='A page'>link</a></td></tr>\n",
        "<p align=center>Some text with <b>bold</b>, <i>italic</i> and &#169; 2024.</p>\n",
        "<img src=\"pictures/photo.jpg\" width=120 height=80 alt=\"A photo\">\n",
        "<script type=\"text/javascript\">\nif (a < b && c > d) { document.write(\"<p>\"); }\n"
        "</script>\n",
        "<style>\np.note { color: #336699; font-weight: bold }\n</style>\n",
    };
    QByteArray page = "<!DOCTYPE html>\n<html>\n<head>\n<title>Big page</title>\n</head>\n<body>\n";
    // The loop passes bytes by less than one row and the closing tags add 16 bytes, so 256 extra
    // bytes are enough to keep the page from being reallocated.
    page.reserve(bytes + 256);
    int i = 0;
    while (page.size() < bytes) {
        // In a cycle of 40 rows, row 19 is the style element and row 39 the script; the other 38
        // take rows 0 to 2 by i % 3. For i = 20 that is 20 % 3 = 2, the image row.
        page += rows[(i % 40 == 39) ? 3 : (i % 40 == 19) ? 4 : i % 3];
        ++i;
    }
    page += "</body>\n</html>\n";
    return page;
}

// The same markup with no line breaks at all: a few lines of a megabyte each, as minified
// pages come.
QByteArray long_lines(int lines, qsizetype line_bytes) {
    QByteArray page;
    for (int l = 0; l < lines; ++l) {
        // Each line is a complete page, head and closing tags included. Replacing one byte by one
        // keeps its length, and the newline added after it is then the only line break it has.
        QByteArray line = make_page(line_bytes);
        line.replace('\n', ' ');
        page += line + '\n';
    }
    return page;
}

// Lets the window system show what was opened, so that repaints really paint.
void settle_windows() {
    // processEvents returns once nothing is waiting, so it is the clock that ends this loop, not
    // an empty queue: events that arrive late within the 200 ms are still handled.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 200) {
        QCoreApplication::processEvents();
    }
}

// Counts the paints of the editor, to make sure the figures include them.
struct PaintCount : QObject {
    int paints = 0;
    // Returning false lets the event go on to the widget, so counting a paint does not suppress
    // it.
    bool eventFilter(QObject*, QEvent* e) override {
        paints += e->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// Works on a copy, so the caller's samples keep their order. v must not be empty. Nine samples
// give v[4], three give v[1]; an even count would give the upper of the two middle values.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// What one call of run measured, in milliseconds except for paints. The times for opening and
// closing the comment stop after the edit's repaint; the settled ones go on until no line states
// are pending.
struct Figures {
    double open_ms = 0;
    double type_top_ms = 0;
    double type_comment_ms = 0;
    double open_comment_ms = 0;
    double close_comment_ms = 0;
    // From the edit until the idle rescan has brought every line start up to date.
    double open_settled_ms = 0;
    double close_settled_ms = 0;
    // Concerns the opening of the page, not of the comment as open_settled_ms does. It contains
    // open_ms, since both are read from the same running timer.
    double open_page_settled_ms = 0;
    double repaint_ms = 0;
    int paints = 0;
};

// Opens path with colouring on or off, times the edits and closes the page unsaved. The steps
// depend on their order: the positions used later hold only because the earlier edits leave the
// text before them at the same length.
Figures run(kalvane::Main& m, const QString& path, bool coloring) {
    Figures out;
    m.prefs.syntaxcolor = coloring;
    QElapsedTimer t;
    t.start();
    m.open_document(path);
    kalvane::EditorBuffer& e = m.current_form()->editor();
    QWidget* view = e.widget()->viewport();
    // repaint() paints at once instead of queuing an update, so the first painting falls inside
    // open_ms.
    view->repaint();
    out.open_ms = kalvane::elapsed_ms(t);
    // Installed after the first repaint, so that the painting timed in open_ms is not counted.
    PaintCount count;
    view->installEventFilter(&count);
    // Scanning still pending from the opening would otherwise run on into the settled times of the
    // comment edits.
    while (m.current_form()->coloring().states().pending()) {
        QCoreApplication::processEvents();
    }
    out.open_page_settled_ms = kalvane::elapsed_ms(t);
    settle_windows();

    // Replaces remove characters at position at by text and repaints, all in one timing; remove =
    // 0 is a pure insertion. It does not process events itself, so rescanning left to the event
    // loop has to be waited for with settle.
    const auto edit = [&](int at, int remove, const QString& text) {
        QElapsedTimer one;
        one.start();
        e.setSelStart(at);
        e.setSelLength(remove);
        e.setSelText(text);
        view->repaint();
        return kalvane::elapsed_ms(one);
    };
    std::vector<double> times;
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer one;
        one.start();
        view->repaint();
        times.push_back(kalvane::elapsed_ms(one));
    }
    out.repaint_ms = median(times);
    times.clear();
    for (int i = 0; i < 9; ++i) {
        // The position moves on by one each time, as in typing: the first x goes in at 200, the
        // ninth at 208. The rows of the body start at 69, so these edits do not shift the "<body>"
        // line looked up next.
        times.push_back(edit(200 + i, 0, QStringLiteral("x")));
    }
    out.type_top_ms = median(times);

    // "<!--" at the start of the body's first row: no "-->" follows anywhere.
    const int body = int(e.Text().indexOf(QStringLiteral("<body>\n"))) + 7;
    std::vector<double> opening;
    std::vector<double> typing;
    std::vector<double> closing;
    std::vector<double> opening_settled;
    std::vector<double> closing_settled;
    const kalvane::SourceColoring& colouring = m.current_form()->coloring();
    // Handles events until no line states are pending and adds the edit's own time, so the result
    // runs from the start of the edit. With nothing pending it returns practically edit_ms.
    const auto settle = [&](double edit_ms) {
        QElapsedTimer wait;
        wait.start();
        while (colouring.states().pending()) {
            QCoreApplication::processEvents();
        }
        return edit_ms + kalvane::elapsed_ms(wait);
    };
    // Each round ends with the comment removed, so the next one opens it afresh. The typed y's
    // stay in the text, but behind body, which therefore remains the right place for "<!--".
    for (int round = 0; round < 3; ++round) {
        opening.push_back(edit(body, 0, QStringLiteral("<!--")));
        opening_settled.push_back(settle(opening.back()));
        times.clear();
        for (int i = 0; i < 9; ++i) {
            times.push_back(edit(body + 300 + i, 0, QStringLiteral("y")));
        }
        typing.push_back(median(times));
        // Takes out the 4 characters of "<!--" inserted at body in this round.
        closing.push_back(edit(body, 4, QString()));
        closing_settled.push_back(settle(closing.back()));
    }
    out.open_settled_ms = median(opening_settled);
    out.close_settled_ms = median(closing_settled);
    out.open_comment_ms = median(opening);
    out.type_comment_ms = median(typing);
    out.close_comment_ms = median(closing);

    view->removeEventFilter(&count);
    out.paints = count.paints;
    // Nothing here saves the page, so the file keeps its contents and the next run opens the same
    // text.
    m.current_form()->document().set_datachanged(false);
    m.do_close();
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    Q_INIT_RESOURCE(kalvane);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    kalvane::BenchFrame frame(dir);
    kalvane::Main& m = frame.m;
    m.resize(1000, 800);
    m.show();
    settle_windows();

    const qsizetype size = argc > 1 ? QByteArray(argv[1]).toLongLong() : 50'000'000;
    const QString path = dir.filePath(QStringLiteral("page.htm"));
    const QByteArray page = make_page(size);
    kalvane::write_file(path, page);
    // Positions from here on count UTF-16 units of text, not bytes of page: the accented letter in
    // the table row is two bytes in UTF-8 but one unit here.
    const QString text = QString::fromUtf8(page);
    const double pass_ms = kalvane::best_ms(3, [&] {
        kalvane::html::LineStates states;
        states.reset(text);
    });

    // The line states' own share of each edit, on the text alone.
    const auto states_ms = [&](qsizetype at, qsizetype remove, const QString& insert,
                               const QString& before) {
        // Built once, outside the timing, so that copying a 50 MB page is not charged to the line
        // states.
        QString after = before;
        after.replace(at, remove, insert);
        double best = 1e300;
        for (int i = 0; i < 5; ++i) {
            // update changes the states, so each try starts from new ones brought up to before.
            // The timer starts only after reset, whose full pass over the text would otherwise
            // drown the figure.
            kalvane::html::LineStates states;
            states.reset(before);
            QElapsedTimer t;
            t.start();
            states.update(after, int(at), int(remove), int(insert.size()),
                          kalvane::SourceColoring::kScanSlice);
            best = std::min(best, kalvane::elapsed_ms(t));
        }
        return best;
    };
    // 7 is the length of "<body>\n", so body is the first character of the first row.
    const qsizetype body = text.indexOf(QStringLiteral("<body>\n")) + 7;
    QString commented = text;
    // The text with the comment already open: the starting point for both typing inside the
    // comment and closing it.
    commented.insert(body, QStringLiteral("<!--"));
    const double top_states = states_ms(200, 0, QStringLiteral("x"), text);
    const double comment_states = states_ms(body + 300, 0, QStringLiteral("y"), commented);
    const double open_states = states_ms(body, 0, QStringLiteral("<!--"), text);
    const double close_states = states_ms(body, 4, QString(), commented);

    // Off first, then on, then off and on again: the better of each pair counts.
    Figures off = run(m, path, false);
    Figures on = run(m, path, true);
    const Figures off2 = run(m, path, false);
    const Figures on2 = run(m, path, true);
    // Only the two figures for opening the page are merged; the edit times and the paint counts
    // printed below are those of the first pair.
    off.open_ms = std::min(off.open_ms, off2.open_ms);
    on.open_ms = std::min(on.open_ms, on2.open_ms);
    off.open_page_settled_ms = std::min(off.open_page_settled_ms, off2.open_page_settled_ms);
    on.open_page_settled_ms = std::min(on.open_page_settled_ms, on2.open_page_settled_ms);

    std::printf("%.1f MB page, %d lines; one pass over it for the line states: %.1f ms\n",
                size / 1e6, int(text.count(u'\n')), pass_ms);
    std::printf("%-44s %10s %10s\n", "", "off", "on");
    // The ratio is on divided by off, so 1.15 means 15 % slower with colouring: 200 ms off and 230
    // ms on just meet it.
    std::printf("%-44s %10.1f %10.1f  ratio %.3f (target <= 1.15)\n", "open the page (ms)",
                off.open_ms, on.open_ms, on.open_ms / off.open_ms);
    std::printf("%-44s %10.1f %10.1f  ratio %.3f\n", "  until every line is up to date (ms)",
                off.open_page_settled_ms, on.open_page_settled_ms,
                on.open_page_settled_ms / off.open_page_settled_ms);
    std::printf("%-44s %10d %10d\n", "paints of the editor in the edits below", off.paints,
                on.paints);
    std::printf("%-44s %10.2f %10.2f\n", "repaint the view, nothing changed (ms)", off.repaint_ms,
                on.repaint_ms);
    std::printf("%-44s %10.2f %10.2f  (target <= 16)\n", "type a character near the top (ms)",
                off.type_top_ms, on.type_top_ms);
    std::printf("%-44s %10.2f %10.2f  (target <= 16)\n", "type a character in an open comment (ms)",
                off.type_comment_ms, on.type_comment_ms);
    std::printf("%-44s %10.2f %10.2f  (target <= 100)\n", "open a comment running to the end (ms)",
                off.open_comment_ms, on.open_comment_ms);
    std::printf("%-44s %10.2f %10.2f  (target <= 100)\n", "close that comment again (ms)",
                off.close_comment_ms, on.close_comment_ms);
    std::printf(
        "line states alone, per edit (ms): typing near the top %.3f, in the open comment "
        "%.3f, opening the comment %.2f, closing it %.2f\n",
        top_states, comment_states, open_states, close_states);
    std::printf("%-44s %10.2f %10.2f\n", "  opening, until every line is up to date (ms)",
                off.open_settled_ms, on.open_settled_ms);
    std::printf("%-44s %10.2f %10.2f\n", "  closing, until every line is up to date (ms)",
                off.close_settled_ms, on.close_settled_ms);

    // Long lines: colouring must not make typing in them slower.
    const QString long_path = dir.filePath(QStringLiteral("long.htm"));
    kalvane::write_file(long_path, long_lines(4, 1'000'000));
    double long_typing[2] = {0, 0};
    // The value also picks the column, 0 for off and 1 for on. The file is opened anew for each
    // setting, and since nothing is saved both start from the same text.
    for (const bool coloring : {false, true}) {
        m.prefs.syntaxcolor = coloring;
        m.open_document(long_path);
        kalvane::EditorBuffer& e = m.current_form()->editor();
        while (m.current_form()->coloring().states().pending()) {
            QCoreApplication::processEvents();
        }
        settle_windows();
        std::vector<double> times;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer one;
            one.start();
            // The first line is about a million characters long, so these positions lie near its
            // middle, with long stretches of the same line on both sides.
            e.setSelStart(500'000 + i);
            e.setSelText(QStringLiteral("x"));
            e.widget()->viewport()->repaint();
            times.push_back(kalvane::elapsed_ms(one));
        }
        long_typing[coloring ? 1 : 0] = median(times);
        m.current_form()->document().set_datachanged(false);
        m.do_close();
    }
    std::printf("%-44s %10.2f %10.2f\n", "type a character in a 1 MB line (ms)", long_typing[0],
                long_typing[1]);
    return 0;
}
