// Large pages of two shapes, ordinary lines and one long line, through the real frame and the
// editor's own key handling: open, keystrokes at the start, middle and end (key event to the end
// of the repaint it causes), caret moves, selection, scrolling, Find, tag insertion, Undo, Save and
// peak resident memory. Without arguments it runs every case in a process of its own (so that the
// peak memory is the case's) and prints the long-line / ordinary ratios.
//
//   bench_big_pages                  every case: 5 MB and 50 MB, both shapes
//   bench_big_pages SHAPE BYTES      one case; SHAPE is "lines" or "long"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "app/main_window.h"
#include "bench_frame.h"
#include "documents/child.h"
#include "documents/document.h"
#include "documents/editing.h"
#include "editor/editor_buffer.h"
#include "process_memory.h"
#include "timing.h"

namespace {

QByteArray make_page(qsizetype bytes, bool one_line) {
    const QByteArray row =
        "<tr><td class=\"c\">Caf\xc3\xa9 au lait</td><td><a href=\"page.htm\">link</a></td></tr>";
    const QByteArray end = one_line ? QByteArray() : QByteArray("\r\n");
    QByteArray page = "<html>" + end + "<body>" + end + "<table>" + end;
    page.reserve(bytes + row.size() + 64);
    while (page.size() < bytes) {
        page += row;
        page += end;
    }
    page += "</table>" + end + "<p>needle at the end</p>" + end + "</body>" + end + "</html>\r\n";
    return page;
}

// Peak (VmHWM) or present (VmRSS) resident memory in MB.
double rss_mb(const char* key = "VmHWM:") {
    const long kb = kalvane::status_kb(key);
    return kb < 0 ? -1 : kb / 1024.0;
}

struct Samples {
    std::vector<double> ms;       // to the end of the repaint
    std::vector<double> settled;  // to the end of the idle work run right after it
    int repainted = 0;            // presses whose repaint fell inside their time
    double median() const {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    double worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
    double worst_settled() const {
        return settled.empty() ? 0 : *std::max_element(settled.begin(), settled.end());
    }
};

// Times the end of the editor's repaints: the window's update request, in which the viewport
// paints, is handled here and its end noted.
class RepaintClock : public QObject {
  public:
    RepaintClock(QPlainTextEdit* w, const QElapsedTimer& since) : w_(w), since_(since) {
        w_->window()->installEventFilter(this);
        w_->viewport()->installEventFilter(this);
    }
    ~RepaintClock() override {
        w_->window()->removeEventFilter(this);
        w_->viewport()->removeEventFilter(this);
    }
    // Nanoseconds from since to the end of the last repaint that painted the viewport; -1:
    // none yet.
    qint64 last_end = -1;

    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == w_->viewport()) {
            viewport_painted_ |= e->type() == QEvent::Paint;
            return false;
        }
        if (e->type() != QEvent::UpdateRequest || handling_) {
            return false;
        }
        viewport_painted_ = false;
        handling_ = true;
        QApplication::sendEvent(o, e);
        handling_ = false;
        if (viewport_painted_) {
            last_end = since_.nsecsElapsed();
        }
        return true;
    }

  private:
    QPlainTextEdit* w_;
    const QElapsedTimer& since_;
    bool viewport_painted_ = false;
    bool handling_ = false;
};

// One key press and release on the editor, until the end of the repaint it causes (only what
// the key changed, or the whole viewport after a scroll). Work the key left for idle time
// that runs after that repaint is not counted: it delays no one until the next key, and the
// line label it may update lags by design. Adds the time to s.
void press_key(Samples& s, QPlainTextEdit* w, int key, Qt::KeyboardModifiers mods,
               const QString& text) {
    QElapsedTimer t;
    t.start();
    RepaintClock clock(w, t);
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
    QApplication::processEvents();
    // What the first round posted (a scroll's repaint) runs in this one.
    QApplication::processEvents();
    const bool repainted = clock.last_end >= 0;
    s.ms.push_back((repainted ? clock.last_end : t.nsecsElapsed()) / 1e6);
    s.settled.push_back(t.nsecsElapsed() / 1e6);
    s.repainted += repainted;
}

// Lets the work left for idle time run (the line label catching up, buffers made ready for
// the next edit), as a user's pause does; returns how long it took.
double settle(double* longest_turn_ms = nullptr) {
    QElapsedTimer t;
    t.start();
    int quiet = 0;
    double longest = 0;
    while (quiet < 3 && t.elapsed() < 60'000) {
        QElapsedTimer one;
        one.start();
        QApplication::processEvents();
        quiet = one.nsecsElapsed() < 200'000 ? quiet + 1 : 0;
        longest = std::max(longest, kalvane::elapsed_ms(one));
    }
    if (longest_turn_ms != nullptr) {
        *longest_turn_ms = longest;
    }
    return kalvane::elapsed_ms(t);
}

// Up to count presses, fewer once budget_ms is spent.
Samples keys(QPlainTextEdit* w, int count, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
             const QString& text = QString(), double budget_ms = 4000) {
    Samples s;
    double spent = 0;
    for (int i = 0; i < count && spent < budget_ms; ++i) {
        press_key(s, w, key, mods, text);
        spent += s.ms.back();
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE") && s.ms.back() > 16) {
            std::printf("  slow press %d: %.2f ms\n", i, s.ms.back());
        }
    }
    return s;
}

void print_row(const char* what, double ms) {
    std::printf("%-28s %10.2f ms\n", what, ms);
}

void print_keys(const char* what, const Samples& s) {
    std::printf(
        "%-28s %10.2f ms median %10.2f ms worst (%zu, %d repainted; %.2f ms worst with "
        "the idle work after it)\n",
        what, s.median(), s.worst(), s.ms.size(), s.repainted, s.worst_settled());
}

int run_case(bool one_line, qsizetype size) {
    QTemporaryDir dir;
    kalvane::BenchFrame frame(dir);
    kalvane::Main& m = frame.m;
    m.resize(1000, 750);
    // BENCH_STARTUP: the page opens before the frame shows, as a file named on the command
    // line does; otherwise it opens in the frame already on screen, as File > Open does.
    const bool at_startup = qEnvironmentVariableIsSet("BENCH_STARTUP");
    if (!at_startup) {
        m.show();
        QApplication::processEvents();
    }

    const QString path = dir.filePath(QStringLiteral("page.htm"));
    kalvane::write_file(path, make_page(size, one_line));
    QElapsedTimer t;
    t.start();
    m.open_document(path);
    if (at_startup) {
        m.show();
    }
    QApplication::processEvents();
    kalvane::Child* c = m.current_form();
    kalvane::EditorBuffer& e = c->editor();
    e.widget()->viewport()->repaint();
    print_row("open", kalvane::elapsed_ms(t));
    // What is left for idle time after the page shows (colouring, the mirror readied for the
    // first edit) also keeps the program from being at rest.
    // Its longest turn is how long a key pressed meanwhile could wait.
    double longest_turn = 0;
    print_row("idle work after open", settle(&longest_turn));
    print_row("longest idle turn", longest_turn);
    QPlainTextEdit* w = e.widget();
    std::printf("%-28s %10.1f MB (%.2f bytes per page byte)\n", "resident after open",
                rss_mb("VmRSS:"), rss_mb("VmRSS:") * 1e6 / double(size));
    if (qEnvironmentVariableIsSet("BENCH_OPEN_ONLY")) {
        c->document().set_datachanged(false);
        return 0;
    }

    // The first far jump on a fresh page: the line label must not lay the page out first.
    print_keys("first ctrl+end", keys(w, 1, Qt::Key_End, Qt::ControlModifier));
    print_row("line label known after", settle(&longest_turn));
    print_row("longest line label turn", longest_turn);
    std::printf("%-28s %10d\n", "line label", c->linenum);
    print_keys("first ctrl+home", keys(w, 1, Qt::Key_Home, Qt::ControlModifier));

    const int length = e.length();
    const std::pair<const char*, int> places[] = {{"keystroke at the start", 10},
                                                  {"keystroke in the middle", length / 2},
                                                  {"keystroke at the end", length - 10}};
    for (const auto& [what, at] : places) {
        e.setSelStart(at);
        settle();
        print_keys(what, keys(w, 40, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
    }
    e.setSelStart(length / 2);
    settle();
    print_keys("caret right", keys(w, 40, Qt::Key_Right));
    print_keys("selection shift+right", keys(w, 40, Qt::Key_Right, Qt::ShiftModifier));
    print_keys("backspace", keys(w, 20, Qt::Key_Backspace));
    e.setSelStart(0);
    settle();
    print_keys("page down", keys(w, 20, Qt::Key_PageDown));
    print_keys("ctrl+end", keys(w, 1, Qt::Key_End, Qt::ControlModifier));
    print_keys("ctrl+home", keys(w, 1, Qt::Key_Home, Qt::ControlModifier));

    t.restart();
    const int found = e.Find(QStringLiteral("NEEDLE AT"), 0);
    QApplication::processEvents();
    w->viewport()->repaint();
    print_row(found >= 0 ? "Find" : "Find (not found!)", kalvane::elapsed_ms(t));

    e.setSelStart(length / 2);
    e.setSelLength(20);
    t.restart();
    m.process_tag(QStringLiteral("<B>|</B>"));
    QApplication::processEvents();
    w->viewport()->repaint();
    print_row("tag insertion", kalvane::elapsed_ms(t));
    settle();
    print_keys("keystroke after the tag", keys(w, 10, Qt::Key_X, Qt::NoModifier, "x"));

    t.restart();
    m.editing().do_undo();
    QApplication::processEvents();
    w->viewport()->repaint();
    print_row("undo", kalvane::elapsed_ms(t));

    t.restart();
    const bool saved = m.do_save();
    print_row(saved ? "save" : "save (FAILED)", kalvane::elapsed_ms(t));
    std::printf("%-28s %10.1f MB (%.2f bytes per page byte)\n", "peak resident", rss_mb(),
                rss_mb() * 1e6 / double(size));
    c->document().set_datachanged(false);
    return saved && found >= 0 ? 0 : 1;
}

// Runs one case in a child process and reads back its rows.
std::map<QString, double> run_child(const QString& self, const QString& shape, qsizetype size) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(self, {shape, QString::number(size)});
    p.waitForFinished(-1);
    std::map<QString, double> rows;
    const QByteArray out = p.readAllStandardOutput();
    std::printf("== %s, %.0f MB\n%s", qPrintable(shape), size / 1e6, out.constData());
    for (const QByteArray& line : out.split('\n')) {
        const QString l = QString::fromUtf8(line);
        const qsizetype numbers = l.indexOf(QRegularExpression(QStringLiteral("\\s-?[0-9]")), 28);
        if (numbers < 0) {
            continue;
        }
        rows[l.left(28).trimmed()] = l.mid(numbers).trimmed().split(u' ').value(0).toDouble();
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    Q_INIT_RESOURCE(kalvane);
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc > 2) {
        return run_case(QByteArray(argv[1]) == "long", QByteArray(argv[2]).toLongLong());
    }
    const QString self = QCoreApplication::applicationFilePath();
    for (const qsizetype size : {qsizetype(5'000'000), qsizetype(50'000'000)}) {
        const auto lines = run_child(self, QStringLiteral("lines"), size);
        const auto one = run_child(self, QStringLiteral("long"), size);
        std::printf("== ratio one long line / ordinary lines, %.0f MB\n", size / 1e6);
        for (const auto& [what, ms] : lines) {
            const auto other = one.find(what);
            if (other != one.end() && ms > 0) {
                std::printf("%-28s %8.2fx\n", qPrintable(what), other->second / ms);
            }
        }
    }
    return 0;
}
