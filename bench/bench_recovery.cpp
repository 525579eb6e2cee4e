// Recovery while typing steadily on a 50 MB page: how soon a copy is written (the first key to
// the copy handed to the writer, with the program's own timing), and what copying adds to a
// keystroke (recovery copying all the time against recovery off). Also the memory the editor
// takes per byte of page, the figure behind refusing files too large to load.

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

    // The first keystrokes after opening pay for one-time work of the editor, and the line
    // label's count goes on between events for a while.
    m.recovery().set_timing(3'600'000, 3'600'000);
    type(e, 5, 30);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    // One copy with nothing else going on.
    {
        m.recovery().set_timing(1, 1);
        type(e, 1, 0);
        const int before = m.recovery().texts_taken();
        QElapsedTimer t;
        t.start();
        while (m.recovery().texts_taken() == before && t.elapsed() < 20'000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        std::printf("a copy with nothing else going on: %.0f ms from start to writer\n",
                    m.recovery().last_copy_ms());
        m.recovery().set_timing(3'600'000, 3'600'000);
        m.recovery().wait_for_writes();
    }

    // A key every 30 ms, recovery off, then copying again as soon as a copy is written.
    const int keys = 200;
    const Round quiet = type(e, keys, 30);
    m.recovery().set_timing(1, 1);
    const int taken_before = m.recovery().texts_taken();
    m.recovery().record_steps();
    const Round busy = type(e, keys, 30);
    std::vector<double> steps = m.recovery().step_ms();
    std::sort(steps.begin(), steps.end());
    const auto step_at = [&](double q) {
        return steps.empty() ? 0.0 : steps[std::min(steps.size() - 1, size_t(q * steps.size()))];
    };
    const int taken_busy = m.recovery().texts_taken() - taken_before;
    const double copy_ms = m.recovery().last_copy_ms();
    m.recovery().wait_for_writes();
    const QStringList files =
        QDir(m.recovery().folder()).entryList({QStringLiteral("*.rec")}, QDir::Files);
    const qint64 written =
        files.isEmpty() ? 0 : QFileInfo(m.recovery().folder() + QLatin1Char('/') + files[0]).size();

    // The program's own timing: never idle for 2 s, so only the longest delay writes.
    m.recovery().set_timing(2000, 30'000);
    m.current_form()->datachanged = false;
    m.recovery().document_clean(m.current_form());
    m.recovery().wait_for_writes();
    const int taken_steady = m.recovery().texts_taken();
    QElapsedTimer steady;
    steady.start();
    while (m.recovery().texts_taken() == taken_steady && steady.elapsed() < 45'000) {
        type(e, 1, 30);
    }
    const double first_copy_s =
        m.recovery().texts_taken() > taken_steady ? steady.elapsed() / 1000.0 : -1;

    // What copying adds to a keystroke: its own handling (patching what it changed into the
    // copy), and at most one step of the copy that it may have to wait for.
    const double added = std::max(0.0, busy.key_median - quiet.key_median);
    const double wait = step_at(0.99);
    std::printf("keystroke, recovery off:      median %.3f ms, longest %.2f ms\n", quiet.key_median,
                quiet.key_max);
    std::printf("keystroke, recovery copying:  median %.3f ms, longest %.2f ms\n", busy.key_median,
                busy.key_max);
    std::printf("longest event-loop turn: %.2f ms copying, %.2f ms off\n", busy.turn_max,
                quiet.turn_max);
    std::printf("copies taken while typing %d keys: %d, the last %.0f ms from start to writer\n",
                keys, taken_busy, copy_ms);
    std::printf("recovery file: %.1f MB\n", written / 1e6);
    std::printf(
        "steps of the copy: %zu, median %.3f ms, 99th percentile %.3f ms, longest %.3f ms\n",
        steps.size(), step_at(0.5), wait, step_at(1.0));
    std::printf(
        "per-keystroke cost of recovery: %.3f ms median, and a key waits for a step of the "
        "copy at most %.3f ms in 99 of 100 (limit 0.2 ms)\n",
        added, wait);
    std::printf(
        "steady typing, a key every 30 ms: first copy written %.1f s after the first key "
        "(limit 30 s)\n",
        first_copy_s);
    m.current_form()->datachanged = false;
    m.do_close();
    const bool ok =
        added <= 0.2 && wait <= 0.2 && written > 0 && first_copy_s > 0 && first_copy_s <= 30;
    return ok ? 0 : 1;
}
