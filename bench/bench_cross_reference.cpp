// The cross-reference report of a large site folder (2,000 pages of 10 KB among 5,000 files),
// with a warm cache: the scan and the report's text, and the whole command through the real
// frame, each against `grep -c -F -f names` over the same pages in the same run.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

#include "app/main_window.h"
#include "documents/child.h"
#include "documents/document.h"
#include "editor/editor_buffer.h"
#include "platform/file_system.h"
#include "platform/qt_desktop.h"
#include "platform/settings_store.h"
#include "timing.h"
#include "tools/cross_reference_report.h"
#include "tools/site_tools.h"

using namespace kalvane;

namespace {

constexpr int kPages = 2000;
// Counts the pages too: 2,000 pages and 3,000 other files make up the 5,000.
constexpr int kFiles = 5000;
constexpr int kPageBytes = 10 * 1024;

// The number is padded to four digits and i % 6 picks the ending: 2000 gives Asset_2000.png, 2001
// gives Asset_2001.css. Upper and lower case are mixed on purpose of neither grep nor the names
// list, which holds the lower-case form.
QString file_name(int i) {
    static const char* const kinds[] = {"gif", "JPG", "png", "css", "js", "pdf"};
    return QStringLiteral("Asset_%1.%2").arg(i, 4, 10, QLatin1Char('0')).arg(kinds[i % 6]);
}

QString page_name(int i) {
    return QStringLiteral("page%1.htm").arg(i, 4, 10, QLatin1Char('0'));
}

// Pages of ordinary markup that mention a dozen files each, pages and pictures alike.
void make_site(const QString& folder, QStringList* names) {
    // The fixed seed yields the same sequence on each run, so the links and the page sizes are the
    // same and results can be compared.
    QRandomGenerator rng(7);
    // Starts at kPages, so the numbers of these files, 2000 to 4999, are the ones the picture
    // links below draw from.
    for (int i = kPages; i < kFiles; ++i) {
        const QString name = file_name(i);
        *names << name.toLower();
        QFile f(folder + QLatin1Char('/') + name);
        f.open(QIODevice::WriteOnly);
        f.write("x");
    }
    for (int i = 0; i < kPages; ++i) {
        *names << page_name(i);
        QByteArray page = "<HTML>\r\n<HEAD><TITLE>Page of the site</TITLE></HEAD>\r\n<BODY>\r\n";
        while (page.size() < kPageBytes) {
            // One of 40 values, 0 to 39: on average one row in 40 links a page, one in 40 shows a
            // file, and the rest is running text.
            const int r = int(rng.bounded(40));
            if (r == 0) {
                page += "<P><A HREF=\"" + page_name(int(rng.bounded(kPages))).toLatin1() +
                        "\">Next page</A></P>\r\n";
            } else if (r == 1) {
                // bounded excludes its limit, so the index runs from 2000 to 4999 and names a file
                // that was created. The file lies directly in the folder, so only the last part of
                // this path is its name.
                page += "<IMG SRC=\"images/" +
                        file_name(kPages + int(rng.bounded(kFiles - kPages))).toLatin1() +
                        "\" ALT=\"\">\r\n";
            } else {
                page +=
                    "<P class=\"body\">Some words of running text on the page, with "
                    "<B>bold</B> and <I>italic</I> parts.</P>\r\n";
            }
        }
        page += "</BODY>\r\n</HTML>\r\n";
        QFile f(folder + QLatin1Char('/') + page_name(i));
        f.open(QIODevice::WriteOnly);
        f.write(page);
    }
}

// Returns the best time of runs greps over the pages. With -c grep prints one line per file, so
// lines receives the number of pages searched, not of matches.
double grep_ms(const QString& folder, const QString& names_file, int runs, int* lines) {
    QStringList args{QStringLiteral("-c"), QStringLiteral("-F"), QStringLiteral("-f"), names_file};
    for (int i = 0; i < kPages; ++i)
        args << page_name(i);
    return best_ms(runs, [&] {
        QProcess p;
        // The page names in args are relative, so grep has to start in the site folder to find
        // them.
        p.setWorkingDirectory(folder);
        p.start(QStringLiteral("grep"), args);
        p.waitForFinished(-1);
        *lines = int(p.readAllStandardOutput().count('\n'));
    });
}

// Keeps nothing and gives defaults, except that NewDocAtStartup reads as False.
class NoStore : public SettingsStore {
  public:
    QString get(const QString& key, const QString& fallback) override {
        return key == QLatin1String("NewDocAtStartup") ? QStringLiteral("False") : fallback;
    }
    void set(const QString&, const QString&) override {}
    void flush() override {}
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(kalvane);
    if (QStandardPaths::findExecutable(QStringLiteral("grep")).isEmpty()) {
        std::printf("grep is not installed\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("site"));
    QDir().mkpath(folder);
    QStringList names;
    make_site(folder, &names);
    // Lies beside the site folder, not in it, so the listing of the site does not pick it up.
    const QString names_file = dir.filePath(QStringLiteral("names"));
    {
        // The braces end the life of f here, which closes it and writes out its buffer before grep
        // reads the names.
        QFile f(names_file);
        f.open(QIODevice::WriteOnly);
        // One name per line. An empty line would be a pattern that matches everything, so the list
        // must not hold empty names.
        f.write(names.join(QLatin1Char('\n')).toUtf8() + '\n');
    }
    LocalFileSystem fs;
    const int runs = 7;

    // Warm the cache, then time.
    int grep_lines = 0;
    // Its time is dropped: this pass reads the pages once, so that the timed ones find them in the
    // system's cache.
    grep_ms(folder, names_file, 1, &grep_lines);
    const double grep = grep_ms(folder, names_file, runs, &grep_lines);

    qsizetype report_size = 0;
    int referenced = 0;
    const double scan = best_ms(runs, [&] {
        const QString prefix = folder + QLatin1Char('/');
        // Listing the folder is part of the timed work, as are picking out the pages and reading
        // them.
        const QStringList files = fs.list_matching(folder, QStringLiteral("*.*"));
        QStringList pages;
        for (const QString& name : files) {
            if (wildcard_match(name, QStringLiteral("*.htm*")))
                pages << name;
        }
        // The scan asks for a page by its bare name through this callback, which puts the folder
        // in front and reads the file.
        const XrefResult r = cross_reference_scan(files, pages, [&](const QString& page) {
            return XrefPage{fs.read_file(prefix + page)};
        });
        report_size = xref_report(r, false).size();
        // Reset because this body runs several times; without it the count would add up over the
        // runs.
        referenced = 0;
        for (const XrefEntry& e : r.entries)
            referenced += e.pages.isEmpty() ? 0 : 1;
    });

    // The whole command: listing, reading, matching, the report into a new document.
    QtDesktop desktop;
    NoStore store;
    Main m(Services{desktop, fs, store});
    m.startup({});
    m.open_document(folder + QStringLiteral("/page0000.htm"));
    // Each run closes the report it made, so the documents do not pile up from one run to the
    // next; that closing is part of the time.
    const double command = best_ms(runs, [&] {
        m.site_tools().cross_reference(false);
        m.current_form()->document().set_datachanged(false);
        m.do_close();
    });

    std::printf("folder: %d pages of %d KB among %d files\n", kPages, kPageBytes / 1024, kFiles);
    std::printf("grep -c -F -f names:              %8.1f ms (%d lines)\n", grep, grep_lines);
    std::printf(
        "cross-reference scan and report:  %8.1f ms (%d of %d files referenced, %lld "
        "characters)  ratio %.2fx grep\n",
        scan, referenced, kFiles, static_cast<long long>(report_size), scan / grep);
    std::printf("cross-reference command (frame):  %8.1f ms  ratio %.2fx grep\n", command,
                command / grep);
    m.close();
    return 0;
}
