// Opening, searching, undoing and saving large pages through the real frame.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "app/main_window.h"
#include "bench_frame.h"
#include "documents/child.h"
#include "documents/document.h"
#include "documents/editing.h"
#include "editor/editor_buffer.h"
#include "timing.h"

namespace {

// Drives one Main through a chain of steps in which each works on what the step before it left: a
// generated page is written to a temporary directory, opened, searched, tagged 32 times, undone
// once, saved, then typed in. The needle text stands only after the last row, so a search from the
// start passes over the whole table. main builds a single frame and calls run once for each size,
// so run closes its document before it returns.
QByteArray make_page(qsizetype bytes) {
    const QByteArray row =
        "<tr><td class=\"c\">Caf\xc3\xa9 au lait</td><td><a "
        "href=\"page.htm\">link</a></td></tr>\r\n";
    QByteArray page = "<html>\r\n<body>\r\n<table>\r\n";
    // The loop can pass the asked size by at most one row less a byte, so this room spares it any
    // reallocation.
    page.reserve(bytes + row.size());
    while (page.size() < bytes) {
        page += row;
    }
    page += "</table>\r\n<p>needle at the end</p>\r\n</body>\r\n</html>\r\n";
    return page;
}

double ms(const QElapsedTimer& t) {
    return kalvane::elapsed_ms(t);
}

void run(kalvane::Main& m, const QTemporaryDir& dir, qsizetype size) {
    const QString path = dir.filePath(QStringLiteral("page%1.htm").arg(size));
    const QByteArray page = make_page(size);
    kalvane::write_file(path, page);
    QElapsedTimer t;
    t.start();
    m.open_document(path);
    const double open_ms = ms(t);
    std::printf("open %.1f ms\n", open_ms);
    // Flushed so that the figure shows at once, even if a later step takes long.
    std::fflush(stdout);
    kalvane::EditorBuffer& e = m.current_form()->editor();

    t.restart();
    const int found = e.Find(QStringLiteral("NEEDLE AT"), 0);
    const double find_ms = ms(t);

    t.restart();
    for (int i = 0; i < 32; ++i) {
        QElapsedTimer one;
        one.start();
        m.process_tag(QStringLiteral("<B>|</B>"));
        std::printf("tag %d: %.1f ms\n", i, ms(one));
        std::fflush(stdout);
    }
    // The total takes in printing and flushing the 32 lines as well as the commands.
    const double tags_ms = ms(t);
    qsizetype held = 0;
    for (const kalvane::Child* c : m.documents()) {
        // Counted before the undo; the report doubles the sum because a QChar takes two bytes.
        held += c->document().undo_store.stored_chars();
    }
    t.restart();
    m.editing().do_undo();
    const double undo_ms = ms(t);

    t.restart();
    const bool saved = m.do_save();
    const double save_ms = ms(t);

    // What a user does next on the page: to the end and back, and typing near the top; each
    // move updates the line shown in the status bar.
    t.restart();
    e.setSelStart(e.length());
    const double to_end_ms = ms(t);
    t.restart();
    e.setSelStart(0);
    const double to_top_ms = ms(t);
    double typing_ms = 1e300;
    for (int i = 0; i < 5; ++i) {
        // The caret goes back to 20 each time, so all five characters go in at the same offset.
        e.setSelStart(20);
        QElapsedTimer one;
        one.start();
        e.setSelText(QStringLiteral("x"));
        typing_ms = std::min(typing_ms, ms(one));
    }
    std::printf(
        "%6.1f MB page: open %8.1f ms | Find %7.2f ms (at %d) | 32 tag commands %8.1f ms, "
        "undo memory %.1f MB | one undo %8.1f ms | save %7.1f ms (%s)\n",
        size / 1e6, open_ms, find_ms, found, tags_ms, held * 2 / 1e6, undo_ms, save_ms,
        saved ? "ok" : "FAILED");
    std::printf(
        "%6.1f MB page: caret to the end %8.1f ms, back to the top %6.1f ms | typing a "
        "character near the top %6.2f ms\n",
        size / 1e6, to_end_ms, to_top_ms, typing_ms);
    // The typing came after the save, so the changed flag is cleared before the document is
    // closed.
    m.current_form()->document().set_datachanged(false);
    m.do_close();
}

}  // namespace

int main(int argc, char** argv) {
    // Registers resources that a linker may drop from a static library; the macro has to be used
    // outside any namespace.
    Q_INIT_RESOURCE(kalvane);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    kalvane::BenchFrame frame(dir);
    kalvane::Main& m = frame.m;
    m.show();
    // Text that is not a number converts to 0, which leads to the two standard sizes below.
    const qsizetype only = argc > 1 ? QByteArray(argv[1]).toLongLong() : 0;
    if (only > 0) {
        run(m, dir, only);
        return 0;
    }
    run(m, dir, 5'000'000);
    run(m, dir, 50'000'000);
    return 0;
}
