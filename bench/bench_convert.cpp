// RTF import converted to HTML text, timed from the file dialog's answer to the replaced text,
// against pandoc reading the same file into HTML. The RTF comes from pandoc itself when it is
// installed (markdown of a long formatted text written as RTF); otherwise a file in the same
// shape is written here and the comparison is skipped.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

#include "app/main_window.h"
#include "documents/child.h"
#include "documents/document.h"
#include "editor/editor_buffer.h"
#include "platform/desktop.h"
#include "platform/file_system.h"
#include "platform/settings_store.h"
#include "quiet_desktop.h"
#include "timing.h"

using namespace kalvane;

namespace {

// A desktop whose open-file dialog answers at once with the file under test.
class AnsweringDesktop : public QuietDesktop {
  public:
    QString answer;
    // Answers at once, so an unexpected dialog cannot hold up the run; the line on stderr shows
    // that the import did not go as planned.
    int message(const Message& m) override {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(m.text));
        return kOk;
    }
    // An empty optional would stand for no answer; this one holds the path set by import_ms.
    std::optional<QString> open_file(const FileRequest&) override { return answer; }
};

// Hands back the caller's fallback for every key and drops what is written, so a run neither
// depends on the settings of the machine nor changes them.
class NoStore : public SettingsStore {
  public:
    QString get(const QString&, const QString& fallback) override { return fallback; }
    void set(const QString&, const QString&) override {}
    void flush() override {}
};

// A long formatted text: headings, paragraphs with bold, italic, code and links, lists and
// quotes.
QByteArray markdown(qsizetype size) {
    static const char* const kWords[] = {"report", "figures", "office", "growth", "market",
                                         "sales",  "quarter", "region", "budget", "plan"};
    QByteArray md;
    int n = 0;
    while (md.size() < size) {
        ++n;
        // Headings come before blocks 1, 26, 51 and so on, numbered by n / 25 + 1: block 26 gives
        // section 2. There is no continue here, so the block itself still follows its heading.
        if (n % 25 == 1) {
            md += "\n## Section " + QByteArray::number(n / 25 + 1) + "\n\n";
        }
        // Tested before the quotes, so a block number divisible by both 9 and 13, such as 117,
        // becomes a list.
        if (n % 9 == 0) {
            for (int i = 0; i < 3; ++i) {
                md += "- item " + QByteArray::number(i) + " about the " + kWords[(n + i) % 10] +
                      " and *more*\n";
            }
            md += "\n";
            continue;
        }
        if (n % 13 == 0) {
            md += "> A quoted remark on the " + QByteArray(kWords[n % 10]) + ".\n\n";
            continue;
        }
        // Fourteen pieces are two rounds of the seven cases: a paragraph gets two each of bold,
        // italic, code and link, and six plain pieces from the default case.
        for (int s = 0; s < 14; ++s) {
            // The factor 7 shifts the first word from one paragraph to the next: n = 1 starts at
            // index 7, "region", and n = 2 at index 4, "market".
            const char* w = kWords[(n * 7 + s) % 10];
            switch (s % 7) {
                case 0:
                    // The QByteArray is needed for the concatenation: a literal and w are both
                    // plain char pointers, which + cannot join.
                    md += QByteArray("**") + w + "** ";
                    break;
                case 1:
                    md += QByteArray("*") + w + " caf\xc3\xa9* ";
                    break;
                case 2:
                    md += QByteArray("`") + w + "` ";
                    break;
                case 3:
                    md += QByteArray("[") + w + "](http://example.com/" + w + ") ";
                    break;
                default:
                    md += QByteArray(w) + " and some plain words ";
                    break;
            }
        }
        md += "\n\n";
    }
    return md;
}

// The same content in the shape pandoc writes RTF, for machines without pandoc.
QByteArray rtf_like_pandoc(qsizetype size) {
    static const char* const kWords[] = {"report", "figures", "office", "growth", "market",
                                         "sales",  "quarter", "region", "budget", "plan"};
    // Opens the outer group that the last line of this function closes. The colour table begins
    // with an empty entry, number 0, which makes red number 1 and blue number 2, the one \cf2
    // selects below.
    QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 \\fswiss Helvetica;}{\\f1 \\fmodern Courier;}}\n"
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\n"
        "\\widowctrl\\hyphauto\n";
    int n = 0;
    while (rtf.size() < size) {
        ++n;
        rtf += "{\\pard \\ql \\f0 \\sa180 \\li0 \\fi0 ";
        for (int s = 0; s < 14; ++s) {
            const char* w = kWords[(n * 7 + s) % 10];
            switch (s % 7) {
                case 0:
                    rtf += QByteArray("{\\b ") + w + "} ";
                    break;
                case 1:
                    rtf += QByteArray("{\\i ") + w + " caf\\u233?} ";
                    break;
                case 2:
                    rtf += QByteArray("{\\f1 ") + w + "} ";
                    break;
                case 3:
                    rtf += QByteArray("{\\cf2 ") + w + "} ";
                    break;
                default:
                    rtf += QByteArray(w) + " and some plain words ";
                    break;
            }
        }
        rtf += "\\par}\n";
    }
    // The brace ends the group begun with "{\rtf1"; without it the document would be left open.
    return rtf + "}\n";
}

bool have_pandoc() {
    return !QStandardPaths::findExecutable(QStringLiteral("pandoc")).isEmpty();
}

// Runs pandoc with args on input; the output's bytes, empty on failure.
QByteArray pandoc(const QStringList& args, const QByteArray& input, double* ms) {
    // The time in ms covers starting the process, feeding it and waiting for its end. ms may be
    // null when only the output is wanted.
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("pandoc"), args);
    p.write(input);
    // pandoc reads its standard input to the end, so without this it would go on waiting for more
    // and waitForFinished(-1), which has no time limit, would not return.
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (ms != nullptr) {
        *ms = elapsed_ms(t);
    }
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

// Imports path as text into a fresh document; milliseconds from the dialog's answer to the
// replaced text, and the length of that text.
double import_ms(const QString& path, int* length) {
    // The desktop, file system and store are declared before the frame, so they are destroyed
    // after it and outlive its use of them.
    AnsweringDesktop desktop;
    desktop.answer = path;
    LocalFileSystem fs;
    NoStore store;
    Main frame(Services{desktop, fs, store});
    frame.startup({});
    frame.show();
    frame.new_document(true);
    // Lets the new frame and document finish their pending events before the timer starts.
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    frame.action(QStringLiteral("ImportText"))->trigger();
    const double ms = elapsed_ms(t);
    *length = frame.current_form()->editor().length();
    frame.current_form()->document().set_datachanged(false);
    return ms;
}

void measure(qsizetype size, bool compare, const QTemporaryDir& dir) {
    QByteArray rtf;
    if (have_pandoc()) {
        // The markdown is made to 11/17 of the RTF size asked for: 776,470 bytes for 1,200,000.
        // What pandoc writes from it decides the real size, which is the one printed.
        rtf = pandoc({QStringLiteral("-f"), QStringLiteral("markdown"), QStringLiteral("-t"),
                      QStringLiteral("rtf"), QStringLiteral("-s")},
                     markdown(size * 11 / 17), nullptr);
    }
    // An empty result means that pandoc is not installed or that it failed; both lead to the RTF
    // written here.
    const bool from_pandoc = !rtf.isEmpty();
    if (!from_pandoc) {
        rtf = rtf_like_pandoc(size);
    }
    const QString path = dir.filePath(QStringLiteral("bench_%1.rtf").arg(size));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(rtf);
    // Closing writes out what is still buffered, so the import below reads the complete file.
    f.close();
    std::printf("-- %.2f MB of RTF %s\n", rtf.size() / 1e6,
                from_pandoc ? "written by pandoc" : "in pandoc's shape (no pandoc)");

    int length = 0;
    const double ours = best_ms(3, [&] { import_ms(path, &length); });
    std::printf("import and convert to HTML text  %9.1f ms  (%d characters of HTML)\n", ours,
                length);
    if (!compare) {
        return;
    }
    if (!have_pandoc()) {
        std::printf("pandoc not installed: comparison skipped\n");
        return;
    }
    double theirs = 1e300;
    for (int i = 0; i < 3; ++i) {
        double ms = 0;
        // Gets the same bytes as the import, through standard input; the HTML is dropped and only
        // the time kept.
        pandoc({QStringLiteral("-f"), QStringLiteral("rtf"), QStringLiteral("-t"),
                QStringLiteral("html")},
               rtf, &ms);
        theirs = std::min(theirs, ms);
    }
    std::printf("pandoc -f rtf -t html            %9.1f ms\n", theirs);
    // The first number is theirs / ours: 50 ms against 1000 ms prints 1/20.0 and is just within
    // the limit, while 60 ms prints 1/16.7 and counts as slower.
    std::printf("ours takes 1/%.1f of pandoc's time: %s\n", theirs / ours,
                ours * 20 <= theirs ? "within 1/20" : "SLOWER than 1/20");
}

}  // namespace

// Q_INIT_RESOURCE declares the function it calls and so has to be used outside any namespace,
// which is why this stands after the unnamed one.
static void init_resources() {
    Q_INIT_RESOURCE(kalvane);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    init_resources();
    QTemporaryDir dir;
    measure(1'200'000, true, dir);
    measure(10'000'000, false, dir);
    return 0;
}
