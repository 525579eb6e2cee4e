// The link check of a site of 2,000 pages of 10 KB with 50 links each (and an index that links
// every page), warm cache: the check itself, the check as the window thread runs it (batches,
// finished), how soon Cancel stops the workers; against linkchecker (the Debian package) on
// the same site in the same run, with its anchor check on. The findings for missing files and
// missing anchors are compared, and every difference is explained.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <cstdio>
#include <thread>

#include "linkcheck/link_check.h"
#include "linkcheck/link_checker.h"
#include "linkcheck/link_resolve.h"
#include "platform/site_files.h"
#include "timing.h"

using namespace kalvane;
using namespace kalvane::links;

namespace {

// Builds the same site on every run from a seeded generator, then times run_link_check over it
// with the default workers, with two and with one, through a LinkChecker under an event loop, and
// with a cancel flag raised midway. The entries of the first timing are reduced to sets of target
// URLs in one Findings and linkchecker's CSV rows to sets in another. Both sides take their keys
// from key_of, so the sets can be compared in both directions. In a full run the exit code is 0
// only if the time, the ratio, the number of reads and the comparison all hold.
constexpr int kPages = 2000;
// Has to divide kPages evenly, since the folder of a page is its number divided by kPages /
// kFolders, here 100.
constexpr int kFolders = 20;
constexpr int kPageBytes = 10 * 1024;
// The stylesheet link of a page counts as one of these.
constexpr int kLinks = 50;
constexpr int kImages = 300;

// Page 1234 is in folder 1234 / 100 = 12 and gets the name s12/p1234.html; the zeros keep all
// names the same length.
QString page_name(int i) {
    return QStringLiteral("s%1/p%2.html")
        .arg(i / (kPages / kFolders), 2, 10, QLatin1Char('0'))
        .arg(i, 4, 10, QLatin1Char('0'));
}

// The link from page from to page to, relative.
QString page_link(int from, int to) {
    // From page 105 to page 130 both folders are 1 and the link is p0130.html; from 105 to 1234
    // they differ and it is ../s12/p1234.html.
    const int a = from / (kPages / kFolders);
    const int b = to / (kPages / kFolders);
    const QString name = page_name(to);
    return a == b ? name.mid(name.indexOf(u'/') + 1) : QStringLiteral("../") + name;
}

void write(const QString& path, const QByteArray& bytes) {
    // QFile does not create folders, so the path has to exist before the file is opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// Pages with ten sections each; among their links a few faults: pages linked at a section
// they lack, missing pictures, and one of each of the findings that the two checkers name
// differently (a letter-case slip, a link to #top).
void make_site(const QString& root) {
    // The fixed seed gives the same links and the same faults each time, so figures from different
    // runs can be compared.
    QRandomGenerator rng(28);
    for (int i = 0; i < kImages; ++i) {
        write(root + QStringLiteral("/img/i%1.gif").arg(i, 3, 10, QLatin1Char('0')), "GIF89a");
    }
    write(root + QStringLiteral("/img/bg.gif"), "GIF89a");
    // The second picture is never written, which gives the site a missing file that is named only
    // in a stylesheet.
    write(root + QStringLiteral("/style.css"),
          "body { background: url(img/bg.gif) }\n.old { background: url(img/old-bg.gif) }\n");
    QByteArray index = "<!DOCTYPE html>\n<html><head><title>Index</title></head><body>\n";
    // linkchecker starts from the index and follows links, so it reaches every page for certain
    // only because all of them are listed here.
    for (int i = 0; i < kPages; ++i) {
        index += "<p><a href=\"" + page_name(i).toUtf8() + "\">Page " + QByteArray::number(i) +
                 "</a></p>\n";
    }
    index += "</body></html>\n";
    write(root + QStringLiteral("/index.html"), index);

    for (int i = 0; i < kPages; ++i) {
        QByteArray page =
            "<!DOCTYPE html>\n<html><head><title>Page</title>\n"
            "<link rel=\"stylesheet\" href=\"../style.css\"></head>\n<body>\n";
        // Starts at 1 for the stylesheet link above, so the loop adds 49 more.
        int links = 1;
        int section = 0;
        while (links < kLinks) {
            // True when links is 1, 6, 11 and so on to 46, which is ten times, so every page gets
            // sec0 to sec9.
            if (links % 5 == 1 && section < 10) {
                page += "<h2 id=\"sec" + QByteArray::number(section++) + "\">Section</h2>\n";
            }
            // Out of a hundred links about 55 go to pages, 20 to pictures, 15 to external
            // addresses, 7 to a section of the same page and 3 to mail addresses.
            const int r = int(rng.bounded(100));
            QByteArray url;
            if (r < 55) {
                const int to = int(rng.bounded(kPages));
                url = page_link(i, to).toUtf8();
                // Values 0 to 39 add one of the ten sections that every page has, and 41 alone
                // adds sec51, which no page has. So one page link in five has a good anchor and
                // about one in 200 a bad one.
                const int s = int(rng.bounded(200));
                if (s < 40) {
                    url += "#sec" + QByteArray::number(s % 10);
                } else if (s == 41) {
                    url += "#sec" + QByteArray::number(10 + s);  // no such section
                }
            } else if (r < 75) {
                // Numbers 300 to 302 have no file. Padding to three digits matches the names
                // written above, as in i007.gif.
                const int n = int(rng.bounded(kImages + 3));  // a few past the last picture
                url = "../img/i" + QByteArray::number(n).rightJustified(3, '0') + ".gif";
            } else if (r < 90) {
                url = "https://example.com/ref/" + QByteArray::number(rng.bounded(500));
            } else if (r < 97) {
                // Never a fault, since all ten sections are in the page by its end, even where the
                // link stands before its section.
                url = "#sec" + QByteArray::number(rng.bounded(10));
            } else {
                url = "mailto:author" + QByteArray::number(i) + "@example.com";
            }
            page += "<p>Some running text of the page <a href=\"" + url +
                    "\">with a link</a> and more words after it.</p>\n";
            ++links;
        }
        // These two come on top of the usual fifty links, and in one page only, so each kind of
        // difference has a single known target.
        if (i == 7) {
            page += "<p><img src=\"../IMG/i001.gif\" alt=\"\"> <a href=\"#top\">top</a></p>\n";
        }
        // The 40 bytes left over allow for the closing tags and part of a filler line, so a page
        // ends within 50 bytes of 10 KB.
        while (page.size() < kPageBytes - 40) {
            page += "<p>Filler text of the page, words and words, to reach its size.</p>\n";
        }
        page += "</body></html>\n";
        write(root + QLatin1Char('/') + page_name(i), page);
    }
}

// Counts the reads, to show that each page is read once.
class CountingFiles : public LocalSiteFiles {
  public:
    // Atomic because the workers read files from several threads at once.
    std::atomic_int reads{0};
    FileSystem::ReadResult read(const QByteArray& path) override {
        ++reads;
        return LocalSiteFiles::read(path);
    }
};

// One line of linkchecker's CSV (";" between fields, fields in double quotes when needed).
QStringList csv_fields(const QString& line) {
    QStringList out;
    QString field;
    // Inside quotes a semicolon is text and a doubled quote stands for one quote: a;"b;""c""";d
    // gives the three fields a, b;"c" and d.
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u';') {
            out << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // No semicolon follows the last field, so it is added here; an empty line would give one empty
    // field.
    out << field;
    return out;
}

// A target as both sides name it: the file URL without query, and the fragment for anchors.
QString key_of(const QUrl& url, bool with_fragment) {
    // Dot segments are resolved and the result is compared in its encoded form, so
    // s00/../img/i300.gif and img/i300.gif below the same root give one key.
    QUrl u = url.adjusted(QUrl::RemoveQuery | QUrl::NormalizePathSegments);
    if (!with_fragment) {
        u = u.adjusted(QUrl::RemoveFragment);
    }
    return QString::fromLatin1(u.toEncoded());
}

// The sets hold each target once, however many links lead to it, while the two counters go up at
// every place. For linkchecker only the two sets of missing targets are filled.
struct Findings {
    QSet<QString> missing_files;    // targets
    QSet<QString> missing_anchors;  // targets with fragment
    QSet<QString> case_differs;     // targets whose name differs only in letter case
    int file_places = 0;
    int anchor_places = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString root = QDir(dir.path()).filePath(QStringLiteral("site"));
    make_site(root);
    // linkchecker, run as root, reads the site as "nobody".
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                          QFileDevice::ExeGroup);

    LinkCheckRequest request;
    request.root = root;
    request.whole_site = true;
    // The cancel flag for the runs that go to their end; it is never raised.
    const std::atomic_bool no{false};

    // The check itself, warm.
    CountingFiles files;
    std::vector<LinkEntry> entries;
    LinkCheckSummary summary;
    const int runs = 5;
    const double ours = best_ms(runs, [&] {
        // Cleared inside the timed lambda, because it runs several times and the entries of all
        // runs would otherwise pile up.
        entries.clear();
        files.reads = 0;
        LinkCheckSink sink;
        // The vector has no lock, so this sink needs its batches handed over one at a time.
        sink.entries = [&entries](std::vector<LinkEntry> batch) {
            entries.insert(entries.end(), std::make_move_iterator(batch.begin()),
                           std::make_move_iterator(batch.end()));
        };
        summary = run_link_check(request, files, sink, no);
    });
    // Taken before the runs below, which use the same files object and go on counting without a
    // reset.
    const int reads = files.reads.load();
    // The same with two workers, as on a two-core machine.
    LinkCheckRequest two = request;
    two.threads = 2;
    // The empty sink collects nothing, so these two figures are for the check without storing its
    // entries.
    const double ours_two = best_ms(3, [&] { run_link_check(two, files, LinkCheckSink{}, no); });
    two.threads = 1;
    const double ours_one = best_ms(3, [&] { run_link_check(two, files, LinkCheckSink{}, no); });

    // As the window thread runs it: from start to the finished signal, all batches handed over.
    double through_window = 1e300;
    int batches = 0;
    for (int r = 0; r < 3; ++r) {
        LinkChecker checker(files, nullptr);
        int got = 0;
        bool done = false;
        QObject::connect(&checker, &LinkChecker::entries_found, [&](const auto&) { ++got; });
        QObject::connect(&checker, &LinkChecker::finished, [&](const auto&) { done = true; });
        QElapsedTimer t;
        t.start();
        checker.start(request);
        // Signals queued from another thread are delivered only while this thread processes
        // events, so the loop keeps doing that until finished has set done.
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        through_window = std::min(through_window, elapsed_ms(t));
        batches = got;
    }

    // Cancel: how long after it the workers have stopped, with all of them and with two.
    const auto cancel_worst = [&](int threads) {
        LinkCheckRequest r = request;
        r.threads = threads;
        double worst = 0;
        for (int k = 0; k < 6; ++k) {
            // A new flag for each round, as the last one stays raised. The worker holds a
            // reference to it, so the join has to come before the flag goes out of scope.
            std::atomic_bool cancelled{false};
            QElapsedTimer since_cancel;
            std::thread worker([&] { run_link_check(r, files, LinkCheckSink{}, cancelled); });
            // The six rounds cancel after 10, 25, 40, 55, 70 and 85 ms, to meet the check at
            // different stages; the worst of them is reported.
            std::this_thread::sleep_for(std::chrono::milliseconds(10 + 15 * k));
            // The clock starts just before the flag is raised, so the figure cannot come out too
            // short.
            since_cancel.start();
            cancelled = true;
            worker.join();
            worst = std::max(worst, elapsed_ms(since_cancel));
        }
        return worst;
    };
    const double cancel_all = cancel_worst(0);
    const double cancel_two = cancel_worst(2);

    std::printf("site: %d pages of %d KB with %d links each, an index linking every page\n", kPages,
                kPageBytes / 1024, kLinks);
    std::printf(
        "link check:                  %8.1f ms  (%d pages, %d sheets, %d links: %d local, "
        "%d external; %d entries; %d reads)\n",
        ours, summary.pages, summary.sheets, summary.links, summary.local, summary.external,
        summary.problems, reads);
    std::printf("with two workers:            %8.1f ms; with one: %.1f ms\n", ours_two, ours_one);
    std::printf("through the window thread:   %8.1f ms  (%d batches)\n", through_window, batches);
    std::printf(
        "Cancel stops the workers in  %8.1f ms at most (two workers: %.1f ms); the "
        "window thread hears finished at once\n",
        cancel_all, cancel_two);

    // Our findings, as targets.
    Findings mine;
    for (const LinkEntry& e : entries) {
        // linkchecker is told below to ignore http and https links, so external entries would have
        // nothing to be compared with.
        if (e.external || e.line == 0) {
            continue;
        }
        const QUrl page = file_url(QFile::encodeName(e.page_path));
        const Target t = resolve_link(e.link, page);
        const QString file = key_of(t.url, false);
        // This problem text is compared whole, the other two by their beginning only.
        if (e.problem == QLatin1StringView(kMissingFile)) {
            mine.missing_files.insert(file);
            ++mine.file_places;
        } else if (e.problem.startsWith(QStringLiteral("letter case differs"))) {
            mine.case_differs.insert(file);
            ++mine.file_places;
        } else if (e.problem.startsWith(QStringLiteral("missing anchor"))) {
            // The fragment stays in the key, since one page can lack several anchors and each is a
            // target of its own.
            mine.missing_anchors.insert(key_of(t.url, true));
            ++mine.anchor_places;
        }
    }

    // Being set is enough, even to an empty value; the exit code is then 0 whatever the figures
    // are.
    if (qEnvironmentVariableIsSet("BENCH_NO_PEER")) {
        return 0;  // a quick run while working on the check
    }
    if (QStandardPaths::findExecutable(QStringLiteral("linkchecker")).isEmpty()) {
        std::printf("linkchecker is not installed (scripts/bench installs it)\n");
        // With nothing to compare against, the run passes if the check found problems and took no
        // more than a second.
        return summary.problems > 0 && ours <= 1000 ? 0 : 1;
    }
    const QString config = dir.filePath(QStringLiteral("linkcheckerrc"));
    // The section name alone switches on linkchecker's anchor plugin; it needs no settings below
    // it.
    write(config, "[AnchorCheck]\n");
    // setPermissions replaces the whole set of rights, so the owner's are listed along with those
    // of the other users.
    QFile::setPermissions(config, QFileDevice::ReadOwner | QFileDevice::ReadOther |
                                      QFileDevice::ReadGroup | QFileDevice::WriteOwner);
    QProcess lc;
    // Keeps messages on standard error out of the CSV, which is read from standard output.
    lc.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer t;
    t.start();
    lc.start(QStringLiteral("linkchecker"),
             {QStringLiteral("-f"), config, QStringLiteral("--ignore-url=^https?:"),
              QStringLiteral("-o"), QStringLiteral("csv"), QStringLiteral("--no-status"),
              QString::fromLatin1(
                  QUrl::fromLocalFile(root + QStringLiteral("/index.html")).toEncoded())});
    // The -1 lifts QProcess's default limit of 30 seconds. The clock was started before the
    // process, so its start-up is part of the time.
    lc.waitForFinished(-1);
    const double theirs = elapsed_ms(t);
    const QStringList lines = QString::fromUtf8(lc.readAllStandardOutput()).split(u'\n');

    Findings their;
    int rows = 0;
    int anchor_warnings = 0;
    QStringList header;
    for (const QString& line : lines) {
        if (line.isEmpty() || line.startsWith(QStringLiteral("# "))) {
            continue;  // comments begin "# "; a row may begin with "#" (a URL like "#sec1")
        }
        const QStringList f = csv_fields(line);
        // The first line that is neither empty nor a comment names the columns, and col finds
        // fields by these names, so their order does not matter.
        if (header.isEmpty()) {
            header = f;
            continue;
        }
        const auto col = [&](const char* name) {
            const qsizetype i = header.indexOf(QString::fromLatin1(name));
            // An unknown column or a short row gives an empty string, which passes none of the
            // tests below.
            return i >= 0 && i < f.size() ? f[i] : QString();
        };
        ++rows;
        const QUrl url(col("url"));
        // The warning and the validity are tested separately, as a row may report an anchor that
        // was not found in a file that exists.
        if (col("warningstring").contains(QStringLiteral("not found"))) {
            ++anchor_warnings;
            their.missing_anchors.insert(key_of(url, true));
        }
        // Rows that are invalid for some other cause are left out, so the set holds only files
        // that do not exist.
        if (col("valid") == QStringLiteral("False") &&
            col("result").contains(QStringLiteral("No such file"))) {
            their.missing_files.insert(key_of(url, false));
        }
    }

    // Below 1 the check here is the faster one; the bound of 0.1 asks for ten times the speed.
    const double ratio = ours / theirs;
    std::printf(
        "linkchecker (-f [AnchorCheck], --ignore-url='^https?:'): %8.1f ms  (%d rows, %d "
        "anchor warnings)\n",
        theirs, rows, anchor_warnings);
    std::printf("ratio: %.4f of linkchecker's time (%.0fx faster)\n", ratio, theirs / ours);

    // The comparison, target by target.
    int unexplained = 0;
    std::printf("missing files: %lld targets here (%d places), %lld at linkchecker\n",
                static_cast<long long>(mine.missing_files.size() + mine.case_differs.size()),
                mine.file_places, static_cast<long long>(their.missing_files.size()));
    for (const QString& k : their.missing_files) {
        if (mine.missing_files.contains(k)) {
            continue;
        }
        if (mine.case_differs.contains(k)) {
            std::printf(
                "  %s: linkchecker says missing; here \"letter case differs\": the name "
                "exists in another letter case, which only a case-blind file system "
                "serves\n",
                qPrintable(k));
        } else {
            std::printf("  UNEXPLAINED: %s missing only for linkchecker\n", qPrintable(k));
            ++unexplained;
        }
    }
    for (const QString& k : mine.missing_files) {
        if (!their.missing_files.contains(k)) {
            std::printf("  UNEXPLAINED: %s missing only here\n", qPrintable(k));
            ++unexplained;
        }
    }
    std::printf("missing anchors: %lld targets here (%d places), %lld at linkchecker\n",
                static_cast<long long>(mine.missing_anchors.size()), mine.anchor_places,
                static_cast<long long>(their.missing_anchors.size()));
    for (const QString& k : their.missing_anchors) {
        if (mine.missing_anchors.contains(k)) {
            continue;
        }
        // The page 7 link to #top ends up here; the ending is compared without regard to case.
        if (k.endsWith(QStringLiteral("#top"), Qt::CaseInsensitive)) {
            std::printf(
                "  %s: linkchecker warns; here no problem: a browser scrolls a page to "
                "its top for #top when no anchor has that name\n",
                qPrintable(k));
        } else {
            std::printf("  UNEXPLAINED: %s a missing anchor only for linkchecker\n", qPrintable(k));
            ++unexplained;
        }
    }
    for (const QString& k : mine.missing_anchors) {
        if (!their.missing_anchors.contains(k)) {
            std::printf("  UNEXPLAINED: %s a missing anchor only here\n", qPrintable(k));
            ++unexplained;
        }
    }
    std::printf(
        "(linkchecker checks each distinct URL once and reports it at the first page "
        "that links it; here every place is listed, hence more places than targets)\n");
    std::printf("differences not explained: %d\n", unexplained);
    // The read count has to equal pages plus stylesheets: a higher one would mean that some file
    // was read twice, or that pictures were read too.
    const bool ok =
        ours <= 1000 && ratio <= 0.1 && unexplained == 0 && reads == summary.pages + summary.sheets;
    std::printf("%s\n", ok ? "within bounds (1 s, 1/10 of linkchecker's time, same findings)"
                           : "OUT OF BOUNDS");
    return ok ? 0 : 1;
}
