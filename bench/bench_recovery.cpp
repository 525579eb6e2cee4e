// Recovery writes while typing on a 50 MB page: what they add to a keystroke. Also the memory
// the editor takes per byte of page, the figure behind refusing files too large to load.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/main_window.h"
#include "bench_frame.h"
#include "documents/child.h"
#include "documents/document.h"
#include "documents/recovery.h"
#include "editor/editor_buffer.h"
#include "process_memory.h"
#include "timing.h"

namespace {

using kalvane::elapsed_ms;

// Peak resident memory of the process so far (VmHWM), in bytes.
qint64 peak_bytes() {
    return std::max<qint64>(0, kalvane::status_kb("VmHWM:")) * 1024;
}

qint64 resident_bytes() {
    return std::max<qint64>(0, kalvane::status_kb("VmRSS:")) * 1024;
}

QByteArray make_page(qsizetype bytes) {
    const QByteArray row =
        "<tr><td class=\"c\">Caf\xc3\xa9 au lait</td><td><a href=\"page.htm\">link</a></td></tr>\n";
    QByteArray page;
    page.reserve(bytes + row.size());
    while (page.size() < bytes) {
        page += row;
    }
    return page;
}

struct Round {
    double key_max = 0;
    double key_median = 0;
    double turn_max = 0;  // longest single pass of the event loop between keystrokes
};

// Types keys characters in the middle of the page, letting the event loop run for gap_ms after
// each, as a fast typist would.
Round type(kalvane::EditorBuffer& e, int keys, int gap_ms) {
    Round r;
    std::vector<double> times;
    e.setSelStart(e.length() / 2);
    for (int i = 0; i < keys; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QElapsedTimer t;
        t.start();
        QApplication::sendEvent(e.widget(), &press);
        QApplication::sendEvent(e.widget(), &release);
        times.push_back(elapsed_ms(t));
        QElapsedTimer gap;
        gap.start();
        while (gap.elapsed() < gap_ms) {
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            r.turn_max = std::max(r.turn_max, elapsed_ms(turn));
        }
    }
    std::sort(times.begin(), times.end());
    r.key_max = times.back();
    r.key_median = times[times.size() / 2];
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    Q_INIT_RESOURCE(kalvane);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("state"))));
    kalvane::BenchFrame frame(dir);
    kalvane::Main& m = frame.m;
    m.show();

    const qsizetype size = argc > 1 ? QByteArray(argv[1]).toLongLong() : 50'000'000;
    const QString path = dir.filePath(QStringLiteral("page.htm"));
    kalvane::write_file(path, make_page(size));
    const qint64 before = resident_bytes();
    const qint64 peak_before = peak_bytes();
    m.open_document(path);
    kalvane::EditorBuffer& e = m.current_form()->editor();
    e.GetLineFromChar(e.length());  // laid out, as after scrolling through it
    const qint64 after = resident_bytes();
    std::printf(
        "editor memory: %.1f bytes per byte of a %.0f MB page once open, %.1f at the "
        "peak of opening it\n",
        double(after - before) / double(size), size / 1e6,
        double(peak_bytes() - std::max(peak_before, before)) / double(size));

    // The first keystrokes after opening pay for one-time work of the editor.
    m.recovery().set_timing(3'600'000, 3'600'000);
    type(e, 5, 40);

    const int keys = 60;
    m.recovery().set_timing(3'600'000, 3'600'000);
    const Round quiet = type(e, keys, 40);
    // Every pause writes: the text is copied again after almost every keystroke.
    m.recovery().set_timing(1, 1);
    const Round busy = type(e, keys, 40);
    m.recovery().wait_for_writes();
    const QStringList files =
        QDir(m.recovery().folder()).entryList({QStringLiteral("*.rec")}, QDir::Files);
    const qint64 written =
        files.isEmpty() ? 0 : QFileInfo(m.recovery().folder() + QLatin1Char('/') + files[0]).size();

    // A keystroke waits at most for one pass of the event loop (the steps of taking the text run
    // there, with whatever else was due), and pays whatever recovery adds to its own handling.
    const double added = std::max(busy.turn_max, m.recovery().longest_step_ms()) +
                         std::max(0.0, busy.key_median - quiet.key_median);
    std::printf("keystroke without recovery writes: median %.2f ms, longest %.2f ms\n",
                quiet.key_median, quiet.key_max);
    std::printf("keystroke with recovery writes:    median %.2f ms, longest %.2f ms\n",
                busy.key_median, busy.key_max);
    std::printf("longest event-loop turn while writing: %.2f ms (without: %.2f ms)\n",
                busy.turn_max, quiet.turn_max);
    std::printf("texts taken while typing: %d, longest step of taking one: %.2f ms\n",
                m.recovery().texts_taken(), m.recovery().longest_step_ms());
    std::printf("recovery file: %.1f MB\n", written / 1e6);
    std::printf(
        "recovery writes add at most %.2f ms to a keystroke on a %.0f MB page (limit 16 ms)\n",
        added, size / 1e6);
    m.current_form()->document().set_datachanged(false);
    m.do_close();
    return added <= 16.0 && written > 0 ? 0 : 1;
}
