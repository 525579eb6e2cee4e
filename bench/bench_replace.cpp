// Replace All through the real Replace dialog against sed on the same text: 100,000
// replacements in a 5 MB page, timed from the Replace All click to the message box; then the
// time and peak memory of 1,000,000 replacements in a 50 MB page (left out with --small).

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdio>

#include "bench_frame.h"
#include "documents/document.h"
#include "editor/editor_buffer.h"
#include "platform/desktop.h"
#include "platform/progress_window.h"
#include "process_memory.h"
#include "quiet_desktop.h"
#include "search/replace_dialog.h"
#include "search/search_host.h"
#include "timing.h"

using namespace kalvane;

namespace {

// Answers every message box at once and notes when it was asked.
class BenchDesktop : public QuietDesktop {
  public:
    // Null outside a timed run; a message box that comes then records -1 as its time. The timer
    // belongs to the caller, so the pointer must not outlive it.
    QElapsedTimer* clock = nullptr;
    double asked_ms = -1;
    QString last_text;

    // Reads the clock before anything else, so copying the text is not counted. If a run shows
    // several boxes, the last one's time and text remain.
    int message(const Message& m) override {
        asked_ms = clock ? elapsed_ms(*clock) : -1;
        last_text = m.text;
        return kOk;
    }
};

// One document in a bare frame.
class BenchHost : public SearchHost {
  public:
    // progress_ is built on frame_, which is therefore declared before it: members are constructed
    // in order of declaration and destroyed in reverse.
    BenchHost() : progress_(&frame_) {
        frame_.resize(900, 700);
        doc_ = new Document(&frame_, 96, 1);
        editor_ = &doc_->editor();
        editor_->widget()->place(QRect(4, 4, 800, 600));
        editor_->setRightMargin(1440 * 7);
        frame_.show();
    }
    Desktop& desktop() override { return desk; }
    QWidget* frame() override { return &frame_; }
    int files_open() const override { return 1; }
    Document* current_document() override { return doc_; }
    EditorBuffer* current_editor() { return editor_; }
    // Holds a whole copy of the page, which counts towards the memory figures for as long as it is
    // kept.
    void undo_push() override { snapshot = editor_->Text(); }
    void test_refocus() override {}
    void help_launch(int) override {}
    void hide_palettes() override {}
    void float_palettes() override {}
    Progress& progress_window() override { return progress_; }

    BenchDesktop desk;
    QString snapshot;

  private:
    QWidget frame_;
    Document* doc_ = nullptr;
    EditorBuffer* editor_ = nullptr;
    Progress progress_;
};

// A page of rows with one match in each.
QString page(int rows, int row_length) {
    QString text;
    text.reserve(qsizetype(rows) * row_length);
    for (int i = 0; i < rows; ++i) {
        QString row = QStringLiteral("<TR><TD class=\"c\">%1</TD><TD>oldterm</TD>").arg(i);
        // Pads a row to row_length but never cuts one. With a length of 50, rows numbered up to
        // 99999 come out at exactly 50 characters; from 100000 on the number has six digits, the
        // padding is zero and the row is 51 long.
        row += QString(std::max<qsizetype>(0, row_length - row.size() - 6), u'x');
        row += QStringLiteral("</TR>\n");
        text += row;
    }
    return text;
}

double sed_ms(const QString& in, const QString& out) {
    QProcess sed;
    sed.setStandardOutputFile(out);
    QElapsedTimer t;
    t.start();
    // The replacement is one character longer than the term, so each edit shifts the text after
    // it, and 100,000 of them grow the page from 5,000,000 to 5,100,000 characters.
    sed.start(QStringLiteral("sed"), {QStringLiteral("s/oldterm/newterm2/g"), in});
    // Waits without a limit, in place of QProcess's default of 30 seconds.
    sed.waitForFinished(-1);
    const double ms = elapsed_ms(t);
    return sed.exitStatus() == QProcess::NormalExit && sed.exitCode() == 0 ? ms : -1;
}

// Outcome of one click on Replace All: the time until the message box was asked for, and its text.
struct Run {
    double ms = -1;
    QString message;
};

// Loads the text and fills in both terms before starting the clock. The result is read as soon as
// click returns, so this relies on the dialog doing the whole job, message box included, inside
// the click.
Run replace_all(BenchHost& host, Replace_dialog& dialog, const QString& text) {
    EditorBuffer& ed = *host.current_editor();
    ed.setText(text);
    ed.setSelStart(0);
    QApplication::processEvents();
    dialog.combo1()->setEditText(QStringLiteral("oldterm"));
    dialog.combo2()->setEditText(QStringLiteral("newterm2"));
    QElapsedTimer clock;
    host.desk.clock = &clock;
    // Keeps the time of an earlier run from being returned as this one's.
    host.desk.asked_ms = -1;
    clock.start();
    dialog.button(QStringLiteral("ReplaceAll"))->click();
    // clock is local to this function, so the desktop must let go of it before returning.
    host.desk.clock = nullptr;
    return {host.desk.asked_ms, host.desk.last_text};
}

using kalvane::status_kb;

// Starts the peak of resident memory afresh, where the system allows it.
void reset_peak() {
    // On Linux, writing 5 to this file resets the VmHWM figure that main reads afterwards. If it
    // cannot be opened, the peak stays that of the whole life of the process.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) {
        refs.write("5");
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Qt chooses its platform plugin while QApplication is constructed, so the default has to be
    // set first. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QTemporaryDir dir;
    if (QStandardPaths::findExecutable(QStringLiteral("sed")).isEmpty() || !dir.isValid()) {
        std::printf("needs sed and a temporary folder\n");
        return 1;
    }
    BenchHost host;
    Replace_dialog dialog(host, host.frame());
    dialog.hello = -1;

    const QString five = page(100'000, 50);
    const QString in = dir.filePath(QStringLiteral("page.htm"));
    const QString out = dir.filePath(QStringLiteral("sed.htm"));
    {
        // f is closed at the end of this block, so the page is completely on disk before sed is
        // started on it.
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly) || f.write(five.toUtf8()) != five.toUtf8().size()) {
            std::printf("cannot write %s\n", qPrintable(in));
            return 1;
        }
    }
    std::printf("5 MB page: %lld characters, 100000 matches\n",
                static_cast<long long>(five.size()));

    // Larger than any real time, so the first round replaces both. Each side then keeps the best
    // of three.
    double ours = 1e300;
    double theirs = 1e300;
    QString message;
    for (int i = 0; i < 3; ++i) {
        theirs = std::min(theirs, sed_ms(in, out));
        const Run r = replace_all(host, dialog, five);
        ours = std::min(ours, r.ms);
        message = r.message;
    }
    // Has to come before the one-line run below, which puts another text in the editor.
    const bool same = same_as_file(host.current_editor()->Text(), out);
    std::printf("  Replace All, click to message box: %8.1f ms (\"%s\")\n", ours,
                qPrintable(message));
    std::printf("  sed s/oldterm/newterm2/g on the saved page: %8.1f ms\n", theirs);
    std::printf("  ratio %.2fx (at most 10x wanted); same text as sed: %s\n", ours / theirs,
                same ? "yes" : "NO");

    // A page written on one line (as generated pages often are): every edit lays the whole
    // line out again, so Replace All makes few, large ones.
    QString one_line = five;
    // Swaps each newline for a space, so the length and the 100,000 matches stay the same and only
    // the line structure differs. five itself is unchanged.
    one_line.replace(u'\n', u' ');
    const Run flat = replace_all(host, dialog, one_line);
    std::printf("  the same page on one line: %8.1f ms (\"%s\")\n", flat.ms,
                qPrintable(flat.message));

    // The exit code is decided by the 5 MB rounds alone; the one-line and 50 MB runs are only
    // reported.
    if (argc > 1 && qstrcmp(argv[1], "--small") == 0) {
        return ours / theirs <= 10 && same ? 0 : 1;
    }
    // Comes to 50,900,000 characters, since 900,000 of the rows are 51 long.
    const QString fifty = page(1'000'000, 50);
    std::printf("50 MB page: %lld characters, 1000000 matches\n",
                static_cast<long long>(fifty.size()));
    EditorBuffer& ed = *host.current_editor();
    // Drops the copy kept from the previous run, so that it is not held while the large page is
    // loaded and measured.
    host.snapshot.clear();
    ed.setText(fifty);
    ed.setSelStart(0);
    QApplication::processEvents();
    dialog.combo1()->setEditText(QStringLiteral("oldterm"));
    dialog.combo2()->setEditText(QStringLiteral("newterm2"));
    // The steps of replace_all are written out here because memory must be read between loading
    // and clicking. The figure includes fifty itself, about 102 MB at two bytes a character, as
    // well as what the editor holds.
    const long before_kb = status_kb("VmRSS:");
    reset_peak();
    QElapsedTimer clock;
    host.desk.clock = &clock;
    clock.start();
    dialog.button(QStringLiteral("ReplaceAll"))->click();
    // Read straight after the click, so the peak covers the replacing and not the printing that
    // follows.
    const long peak_kb = status_kb("VmHWM:");
    std::printf("  Replace All, click to message box: %8.1f ms (\"%s\")\n", host.desk.asked_ms,
                qPrintable(host.desk.last_text));
    std::printf("  resident memory with the page loaded %ld MB, peak during Replace All %ld MB\n",
                before_kb / 1024, peak_kb / 1024);
    return ours / theirs <= 10 && same ? 0 : 1;
}
