// Replace All with a regular expression against `sed -E` on the same text: 100,000
// replacements with a group in a 5 MB page, the one-pass job run in the Replace dialog's slices
// with window events let through between them, from finding the matches to the last edit.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdio>

#include "bench_frame.h"
#include "editor/editor_buffer.h"
#include "search/pattern_search.h"
#include "search/search_steps.h"
#include "timing.h"

using namespace kalvane;

namespace {

// A page of rows with one match in each.
QString page(int rows, int row_length) {
    QString text;
    text.reserve(qsizetype(rows) * row_length);
    for (int i = 0; i < rows; ++i) {
        QString row = QStringLiteral("<TR><TD class=\"c\">%1</TD><TD>oldterm</TD>").arg(i);
        // The 6 is the length of the closing tag and newline appended next, so padding brings a
        // row up to row_length. At 50, row 0 has 40 characters here and gets 4 x, while row 99999
        // has 44 and gets none.
        row += QString(std::max<qsizetype>(0, row_length - row.size() - 6), u'x');
        row += QStringLiteral("</TR>\n");
        text += row;
    }
    return text;
}

// The group captures "te" and the escaped dollar stands for a plain one, so "oldterm" becomes
// "newte$" in every row.
const QString kPattern = QStringLiteral("<TD>old(te)rm</TD>");
const QString kReplacement = QStringLiteral("<TD>new\\1\\$</TD>");
// Has to produce the same text as the pattern and replacement above, or the comparison in main
// fails. The slash is escaped because it delimits the sed command.
const QString kSed = QStringLiteral("s/<TD>old(te)rm<\\/TD>/<TD>new\\1$<\\/TD>/g");

// The time runs from starting the process to its exit, so it includes reading the page and writing
// the result. Each call overwrites out.
double sed_ms(const QString& in, const QString& out) {
    QProcess sed;
    sed.setStandardOutputFile(out);
    QElapsedTimer t;
    t.start();
    sed.start(QStringLiteral("sed"), {QStringLiteral("-E"), kSed, in});
    sed.waitForFinished(-1);
    const double ms = elapsed_ms(t);
    return sed.exitStatus() == QProcess::NormalExit && sed.exitCode() == 0 ? ms : -1;
}

// Loading the text and handling the events that follow stay outside the clock. Compiling the
// pattern, the slices and the events let through between them are all counted.
double replace_ms(EditorBuffer& ed, const QString& text, int* count) {
    ed.setText(text);
    ed.setSelStart(0);
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    const QRegularExpression re = compile_pattern(kPattern, true);
    ReplaceAll job(ed, re, ReplacementTemplate(kReplacement), false, 0, -1);
    while (!job.finished()) {
        job.run(40);
        QApplication::processEvents();
    }
    *count = job.replaced();
    return elapsed_ms(clock);
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication is constructed, which is when Qt picks its platform plugin.
    // A platform set by the caller is kept.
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
    QWidget frame;
    frame.resize(900, 700);
    auto* ed = new EditorBuffer(&frame, 96);
    ed->widget()->place(QRect(ed->twips_to_px(60), ed->twips_to_px(60), ed->twips_to_px(12000),
                              ed->twips_to_px(9000)));
    frame.show();

    const QString five = page(100'000, 50);
    const QString in = dir.filePath(QStringLiteral("page.htm"));
    const QString out = dir.filePath(QStringLiteral("sed.htm"));
    {
        // The block ends the life of f, which flushes and closes the page before sed reads it.
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly) || f.write(five.toUtf8()) != five.toUtf8().size()) {
            std::printf("cannot write %s\n", qPrintable(in));
            return 1;
        }
    }
    std::printf("5 MB page: %lld characters, pattern %s\n", static_cast<long long>(five.size()),
                qPrintable(kPattern));
    double ours = 1e300;
    double theirs = 1e300;
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        theirs = std::min(theirs, sed_ms(in, out));
        ours = std::min(ours, replace_ms(*ed, five, &count));
    }
    // Compares the text left by the last round; each round starts again from five.
    const bool same = same_as_file(ed->Text(), out);
    std::printf("  Replace All with the pattern: %8.1f ms, %d replacements\n", ours, count);
    std::printf("  sed -E %s: %8.1f ms\n", qPrintable(kSed), theirs);
    std::printf("  ratio %.2fx (at most 10x wanted); same text as sed: %s\n", ours / theirs,
                same ? "yes" : "NO");
    // Success needs the speed, the same text and exactly one replacement per row.
    return ours / theirs <= 10 && same && count == 100'000 ? 0 : 1;
}
