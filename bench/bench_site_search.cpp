// Find in Files over 2,000 pages of 10 KB in nested folders against `grep -rn` with the same
// pattern (literal and regular expression), and Replace in Files, after the list, against
// `sed -i` followed by `sync` on copies of the same files. Each in the same run on the same
// input, warm cache, best of three; the ratios are printed. While our search runs, a timer on
// the interface thread notes its longest wait, which is how long a repaint or Cancel waits.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "platform/file_system.h"
#include "sitesearch/find_in_files.h"
#include "sitesearch/replace_in_files.h"
#include "timing.h"

using namespace kalvane;

namespace {

// Generates a site in a temporary directory, then sets the search and replace engines against
// command-line tools on it. The engines report through signals, so run_find and the replace rounds
// start them and spin a local event loop until finished arrives. The file results that run_find
// collects are the plan handed to ReplaceInFiles, and they also supply the file list for sed. The
// exit status is 0 when the match counts agree and the time ratios stay within their limits, so
// the program can serve as a check.
constexpr int kPages = 2000;
constexpr int kPageBytes = 10 * 1024;

// Each call of the factory makes a new LocalFileSystem that belongs to the caller.
FileSystemFactory local_files() {
    return [] { return std::make_unique<LocalFileSystem>(); };
}

// 20 folders of 10 subfolders of 10 pages, each page ending in the site's footer.
QStringList make_site(const QString& root) {
    // The fixed seed makes the pages the same in each run of the program, so match counts can be
    // compared between runs.
    QRandomGenerator rng(11);
    QStringList pages;
    for (int i = 0; i < kPages; ++i) {
        // Page 1234 goes to part12/sub3: 1234 / 100 is 12, and 123 % 10 is 3.
        const QString folder =
            QStringLiteral("%1/part%2/sub%3").arg(root).arg(i / 100).arg((i / 10) % 10);
        QDir().mkpath(folder);
        QByteArray page =
            "<HTML>\n<HEAD><TITLE>Page " + QByteArray::number(i) + "</TITLE></HEAD>\n<BODY>\n";
        // Stops up to 200 bytes early to leave room for the last body line and the footer, so a
        // page ends a little under 10 KB.
        while (page.size() < kPageBytes - 200) {
            // About one line in twelve carries a year from 2000 to 2023, which is what the regular
            // expression case finds. Each such line holds one match, and the footer does not match
            // that pattern.
            if (rng.bounded(12) == 0) {
                page += "<P>Updated in " + QByteArray::number(2000 + rng.bounded(24)) + "</P>\n";
            } else {
                page +=
                    "<P class=\"body\">Some words of running text on the page, with "
                    "<B>bold</B> and <I>italic</I> parts.</P>\n";
            }
        }
        page += "<P class=\"footer\">Copyright footer 2023 by the site</P>\n</BODY>\n</HTML>\n";
        const QString path = QStringLiteral("%1/page%2.htm").arg(folder).arg(i);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(page);
        pages << path;
    }
    return pages;
}

// A negative ms marks a run that did not end normally; main passes over it.
struct Peer {
    double ms = -1;
    int lines = 0;
};

Peer run_peer(const QString& program, const QStringList& args) {
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    // Waits without a time limit. The measured span covers starting the program and collecting its
    // output, but not counting the lines.
    p.waitForFinished(-1);
    Peer out;
    out.ms = elapsed_ms(t);
    out.lines = int(p.readAllStandardOutput().count('\n'));
    // This looks at how the process ended, not at its exit code, so grep finding nothing still
    // counts as a run.
    return p.exitStatus() == QProcess::NormalExit ? out : Peer{};
}

struct Ours {
    double ms = -1;
    qint64 matches = 0;
    double longest_wait_ms = 0;
    std::vector<FileResult> plan;
};

Ours run_find(const QString& root, const SiteQuery& query) {
    FindInFiles engine(local_files(), nullptr);
    SiteSearchRequest r;
    r.folder = root;
    r.query = query;
    Ours out;
    // Results arrive in batches while the loop runs; joined together they form the whole plan.
    QObject::connect(&engine, &FindInFiles::found, [&](const std::vector<FileResult>& batch) {
        out.plan.insert(out.plan.end(), batch.begin(), batch.end());
    });
    QElapsedTimer since_tick;
    QTimer ticker;
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // The gap between two ticks includes the 2 ms interval itself, so an idle thread already
        // shows about 2 ms. Anything well above that is time in which the event loop could not
        // run.
        out.longest_wait_ms = std::max(out.longest_wait_ms, elapsed_ms(since_tick));
        since_tick.restart();
    });
    engine.batch_ms = 5;
    QElapsedTimer t;
    t.start();
    since_tick.start();
    ticker.start();
    QEventLoop loop;
    // Connected before the start so the signal is not missed. quit does nothing to a loop that is
    // not running yet, so finished has to come after exec has begun.
    QObject::connect(&engine, &FindInFiles::finished, &loop, &QEventLoop::quit);
    if (engine.start(r)) {
        loop.exec();
    }
    out.ms = elapsed_ms(t);
    out.matches = engine.summary().matches;
    return out;
}

// The target must not exist yet: cp would otherwise put the copy inside it. The sync writes the
// copy out now, so that a later timed step does not pay for it.
void copy_tree(const QString& from, const QString& to) {
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), from, to});
    QProcess::execute(QStringLiteral("sync"), {});
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Unbuffered, so each result shows as soon as it is measured, even through a pipe.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QTemporaryDir dir;
    for (const char* tool : {"grep", "sed", "sync", "cp"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::printf("needs %s\n", tool);
            return 1;
        }
    }
    if (!dir.isValid()) {
        return 1;
    }
    // Keeps state files written under this variable inside the temporary directory, which is
    // removed at exit. Set before the first engine is created.
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("state"))));
    const QString site = dir.filePath(QStringLiteral("site"));
    make_site(site);
    std::printf("%d pages of %d KB in 200 folders\n", kPages, kPageBytes / 1024);
    bool ok = true;

    // The grep arguments must express the same pattern and case rule as the three fields before
    // them, or the counts cannot agree.
    struct Case {
        const char* title;
        QString search;
        bool regex;
        bool match_case;
        QStringList grep;
    };
    const Case cases[] = {
        {"literal, matching case",
         QStringLiteral("footer 2023"),
         false,
         true,
         {QStringLiteral("-rn"), QStringLiteral("-F"), QStringLiteral("footer 2023")}},
        {"literal, ignoring case",
         QStringLiteral("Footer 2023"),
         false,
         false,
         {QStringLiteral("-rni"), QStringLiteral("-F"), QStringLiteral("Footer 2023")}},
        {"regular expression",
         QStringLiteral("in 20[0-9]{2}</P>"),
         true,
         true,
         {QStringLiteral("-rn"), QStringLiteral("-E"), QStringLiteral("in 20[0-9]{2}</P>")}},
    };
    for (const Case& c : cases) {
        SiteQuery q;
        q.search = c.search;
        q.regex = c.regex;
        q.match_case = c.match_case;
        Ours best;
        Peer peer;
        peer.ms = 1e300;
        best.ms = 1e300;
        // The two sides take turns within each round, so both meet similar conditions.
        for (int i = 0; i < 3; ++i) {
            // The list is copied because << would change it, and the folder goes last, after the
            // pattern.
            const Peer p = run_peer(QStringLiteral("grep"), QStringList(c.grep) << site);
            if (p.ms >= 0 && p.ms < peer.ms) {
                peer = p;
            }
            Ours o = run_find(site, q);
            if (o.ms < best.ms) {
                // The whole result moves over, so the longest wait printed is that of the fastest
                // run, not the worst of the three.
                best = std::move(o);
            }
        }
        // Matches are compared with lines, which works because the generated pages never put two
        // matches on one line.
        const bool same = best.matches == peer.lines;
        std::printf("Find in Files, %s (%s):\n", c.title, qPrintable(c.search));
        std::printf("  ours %8.1f ms, %lld matches; longest wait of the interface thread %.1f ms\n",
                    best.ms, static_cast<long long>(best.matches), best.longest_wait_ms);
        std::printf("  grep %s: %8.1f ms, %d lines\n", qPrintable(c.grep.join(u' ')), peer.ms,
                    peer.lines);
        std::printf("  ratio %.2fx (at most 2x wanted); same count: %s\n", best.ms / peer.ms,
                    same ? "yes" : "NO");
        // With grep at 50 ms, 90 ms passes and 110 ms fails. One failed case keeps ok false to the
        // end.
        ok = ok && same && best.ms <= 2 * peer.ms;
    }

    // Replace in Files after the list, against sed -i and sync, each on fresh copies.
    SiteQuery q;
    q.search = QStringLiteral("footer 2023");
    q.match_case = true;
    q.replacing = true;
    q.replacement = QStringLiteral("footer 2024");
    double ours = 1e300;
    double theirs = 1e300;
    QString message;
    for (int i = 0; i < 3; ++i) {
        // New copies in each round, since a replaced one has no footer 2023 left to find.
        const QString mine = dir.filePath(QStringLiteral("mine%1").arg(i));
        const QString sed_copy = dir.filePath(QStringLiteral("sed%1").arg(i));
        copy_tree(site, mine);
        copy_tree(site, sed_copy);
        // Searched before the timer starts, with the same query the replacer gets. sed receives a
        // ready list of files too, so neither side is timed finding them.
        const Ours plan = run_find(mine, q);
        ReplaceInFiles replacer(local_files(), nullptr);
        replacer.batch_ms = 5;
        QEventLoop loop;
        QObject::connect(&replacer, &ReplaceInFiles::finished, &loop, &QEventLoop::quit);
        QElapsedTimer t;
        t.start();
        if (replacer.start(q, plan.plan)) {
            loop.exec();
        }
        ours = std::min(ours, elapsed_ms(t));
        message = replaced_message(replacer.report());

        QStringList files;
        for (const FileResult& f : plan.plan) {
            // Maps a path such as mine0/part1/sub2 to sed0/part1/sub2. This relies on the paths
            // beginning with the folder given to run_find.
            files << QString(f.path).replace(mine, sed_copy);
        }
        QElapsedTimer s;
        s.start();
        QProcess::execute(
            QStringLiteral("sed"),
            QStringList{QStringLiteral("-i"), QStringLiteral("s/footer 2023/footer 2024/g")}
                << files);
        // Inside the timed span, so that sed's figure includes getting the data to disk and not
        // just into the cache.
        QProcess::execute(QStringLiteral("sync"), {});
        theirs = std::min(theirs, elapsed_ms(s));
    }
    std::printf("Replace in Files after the list (%s):\n", qPrintable(message));
    std::printf("  ours %8.1f ms\n", ours);
    std::printf("  sed -i s/footer 2023/footer 2024/g + sync: %8.1f ms\n", theirs);
    std::printf("  ratio %.2fx (at most 3x wanted)\n", ours / theirs);
    ok = ok && ours <= 3 * theirs;
    return ok ? 0 : 1;
}
