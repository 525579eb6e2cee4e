// The link check over a small site that holds every kind of link and problem: a page and the
// whole site, open documents in their current text, the report model's order and text, and
// the check run from the window thread with its batches and Cancel.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "linkcheck/link_check.h"
#include "linkcheck/link_check_host.h"
#include "linkcheck/link_checker.h"
#include "linkcheck/link_report.h"
#include "platform/site_files.h"

using namespace kalvane;
using namespace kalvane::links;

namespace {

// The real files, but one page refuses to be read, as a page without read permission does
// (the tests may run as root, whom no permission stops).
class GuardedFiles : public LocalSiteFiles {
  public:
    // The end of the path that read refuses. A leading slash makes it match a whole file name, and
    // an empty value refuses nothing.
    QByteArray refused;
    // Counts refused reads as well, so a test can tell how often the check went to the disk.
    // Atomic, so that reads made off the test's own thread are counted right too.
    std::atomic_int reads{0};
    FileSystem::ReadResult read(const QByteArray& path) override {
        ++reads;
        if (!refused.isEmpty() && path.endsWith(refused)) {
            FileSystem::ReadResult r;
            r.error = FileSystem::ReadError::PermissionDenied;
            return r;
        }
        return LocalSiteFiles::read(path);
    }
};

// name may hold bytes that are not UTF-8.
void put(const QByteArray& root, const QByteArray& name, const QByteArray& bytes) {
    // The file is made with open() on the raw bytes, because a trip through QString need not give
    // back a name that is not UTF-8. The parent folder is made first, and an existing file is
    // replaced. The function has to stay void: QVERIFY and QCOMPARE leave it with a plain return.
    const QByteArray path = root + '/' + name;
    const qsizetype slash = path.lastIndexOf('/');
    QDir().mkpath(QFile::decodeName(path.left(slash)));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fd);
}

// The expected problems name lines and columns of this page, so an added line shifts all the
// entries after it. The srcset image and its longdesc stand on one page line though they take two
// literals. The links in the title, the comment and the script must not be reported, while those
// in the style sheet, the style attribute and the template count: img/tpl-none.gif is expected as
// missing at 29:49.
const char* const kIndex =
    "<!DOCTYPE html>\n"
    "<html><head><title>Home <a href=\"title-no.html\"></title>\n"
    "<link rel=\"stylesheet\" href=\"css/site.css\">\n"
    "<meta http-equiv=\"refresh\" content=\"30; url=news.html\">\n"
    "<style>body { background: url(\"img/bg.gif\") } p { background: url(img/none.gif) }</style>\n"
    "</head>\n"
    "<body background=\"img/Bg.gif\">\n"
    "<a id=\"top-of-page\" name=\"start\"></a>\n"
    "<a href=\"about.html\">about</a>\n"
    "<a href=\"missing.html\">missing</a>\n"
    "<a href=\"About.html\">case</a>\n"
    "<a href=\"about.html#team\">anchor</a> <a href=\"about.html#nobody\">no anchor</a>\n"
    "<a href=\"#start\">self</a> <a href=\"#nowhere\">self missing</a> <a href=\"#top\">top</a>\n"
    "<a href=\"news.html?year=2024#item2\">query</a> <a href=\"news.html?x#item3\">query</a>\n"
    "<a href=\"sub/\">folder</a> <a href=\"empty/\">empty folder</a> <a href=\"sub#deep\">x</a>\n"
    "<a href=\"../outside.html\">outside</a> <a href=\"/etc/passwd\">root</a>\n"
    "<a href=\"javascript:alert(1)\">unsafe</a> <a href=\"https://example.com/\">web</a>\n"
    "<a href=\"mailto:me@example.com\">mail</a> <a href=\"tel:+4912345\">phone</a>\n"
    "<img src=\"img/logo.gif\" srcset=\"img/logo.gif 1x, img/logo3x.gif 3x\" usemap=\"#nav\" "
    "longdesc=\"desc.html\">\n"
    "<map name=\"nav\"></map><img src=\"data:image/gif;base64,R0lG\" usemap=\"#nomap\">\n"
    "<video poster=\"img/poster.gif\" src=\"media/clip.mp4\"></video>\n"
    "<object data=\"media/movie.swf\"></object><form action=\"cgi/form.cgi\"></form>\n"
    "<blockquote cite=\"quotes.html\"></blockquote>\n"
    "<p style=\"background-image: url('img/p.gif')\">styled</p>\n"
    "<a href=\"caf%C3%A9.html\">escaped</a> <a href=\"a%20b.html\">blank</a>\n"
    "<a href=\"img\\logo.gif\">backslash</a> <a href=\"images/logo.gif\">no folder</a>\n"
    "<!-- <a href=\"commented.html\"> -->\n"
    "<script>var s = '<a href=\"scripted.html\">';</script>\n"
    "<template><img src=\"img/template.gif\"><img src=\"img/tpl-none.gif\"></template>\n"
    "</body></html>\n";

// The site: index.html (above), pages in a subfolder with a <base>, a loop back through a
// symbolic link, style sheets linked and imported, a page in Windows-1252 that links
// non-ASCII names, a page with NUL characters and one that cannot be read.
QByteArray make_site(const QTemporaryDir& dir) {
    // The site sits one level below the temporary folder, so that "../outside.html" names a place
    // that is outside the site but still inside the folder removed afterwards.
    const QByteArray root = QFile::encodeName(dir.filePath(QStringLiteral("site")));
    put(root, "index.html", kIndex);
    put(root, "about.html",
        "<h2 id=\"team\">Team</h2>\n<a href=\"index.html#top-of-page\">home</a> "
        "<a href=\"index.html#Start\">case of anchor</a>\n<a href=\"sub/page.html\">deeper</a>\n");
    put(root, "news.html", "<p id=\"item2\">news</p>\n");
    put(root, "desc.html", "");
    put(root, "quotes.html", "");
    // The links of this page go by its base and not by its own folder: "logo.gif" means
    // img/logo.gif, which exists, and only nothere.gif is missing.
    put(root, "sub/index.html",
        "<base href=\"../img/\">\n<img src=\"logo.gif\"> <img src=\"nothere.gif\">\n"
        "<p id=\"deep\">\n");
    put(root, "sub/page.html",
        "<a href=\"../index.html#start\">up</a> <a href=\"../../x.html\">outside</a>\n");
    // The link's target counts from the folder the link is in, so sub/loop leads back to the site
    // folder. The pages in sub have to be written first, since that makes the folder. A failure
    // ends the program, because the check macros cannot return from a function that gives a value.
    if (::symlink("..", (root + "/sub/loop").constData()) != 0) {
        qFatal("cannot make the symbolic link");
    }
    put(root, "empty/readme.txt", "x");
    // Addresses in a sheet count from the sheet's own folder, so ../img/bg.gif is found. The
    // import leads to more.css, which no page links.
    put(root, "css/site.css",
        "@import url(\"more.css\");\nbody { background: url(../img/bg.gif) }\n"
        ".m { background: url(../img/gone.gif) }\n");
    // The import stands after a rule and is still expected to be checked: late.css is reported as
    // missing at 1:50.
    put(root, "css/more.css", ".a { background: url(../img/LOGO.gif) } @import 'late.css';\n");
    // Windows-1252: the page is no valid UTF-8, so it decodes as that code page.
    put(root, "latin.html",
        "<p>Caf\xE9 cr\xE8me \xE0 la carte</p>\n<a href=\"caf\xE9.html\">raw</a>\n"
        "<a href=\"%E9t%E9.html\">bytes</a> <a href=\"r\xE9sum\xE9.html\">missing</a>\n");
    put(root, "caf\xC3\xA9.html", "<p>caf\xC3\xA9</p>\n");
    // This name is the bare bytes that "%E9t%E9.html" in latin.html stands for. The raw link to
    // the same letters in caf\xE9.html decodes to text first and so has to find the UTF-8 name of
    // the line above.
    put(root, "\xE9t\xE9.html", "x");
    put(root, "a b.html", "x");
    // The size is given because a QByteArray made from the bare literal would end at the first
    // NUL.
    put(root, "nul.html", QByteArray("<p>a\0b</p>\n", 12));
    // The file can be read on disk; only GuardedFiles refuses it. Its link must then not show up
    // among the problems, just the page itself.
    put(root, "secret.html", "<a href=\"missing-from-secret.html\">x</a>\n");
    for (const char* name :
         {"img/bg.gif", "img/logo.gif", "img/poster.gif", "img/p.gif", "img/template.gif",
          "media/clip.mp4", "media/movie.swf", "cgi/form.cgi"}) {
        put(root, name, "x");
    }
    put(root, ".hidden/page.html", "<a href=\"never-checked.html\">x</a>");
    put(root, "~temp1.htm", "<a href=\"never-checked.html\">x</a>");
    return root;
}

// Link, problem and the warning mark go in through one arg call, which fills its markers in a
// single pass. With separate calls a "%20" inside a link would be taken for a marker by the next
// arg. An entry about a page as a whole has line and column 0 and an empty link, which leaves two
// spaces before the arrow.
QString entry_text(const LinkEntry& e) {
    return QStringLiteral("%1 %2:%3 %4 -> %5%6")
        .arg(e.page)
        .arg(e.line)
        .arg(e.column)
        .arg(e.link, e.problem, e.warning ? QStringLiteral(" (warning)") : QString());
}

struct Outcome {
    LinkCheckSummary summary;
    QStringList problems;  // in the report's first order
    QStringList external;
};

// Runs the check to its end on the calling thread, with a cancel flag that stays false, and
// gathers the batches in the order they come. Each model is handed all the entries and keeps those
// of its own part, so this also tests how the models divide them.
Outcome check(const LinkCheckRequest& request, SiteFiles& files) {
    std::vector<LinkEntry> all;
    LinkCheckSink sink;
    sink.entries = [&all](std::vector<LinkEntry> batch) {
        all.insert(all.end(), batch.begin(), batch.end());
    };
    const std::atomic_bool cancelled{false};
    Outcome out;
    out.summary = run_link_check(request, files, sink, cancelled);
    LinkReportModel problems(LinkReportModel::Part::Problems);
    LinkReportModel external(LinkReportModel::Part::External);
    problems.add(all);
    external.add(all);
    for (int i = 0; i < problems.rowCount(); ++i) {
        out.problems << entry_text(problems.entry(i));
    }
    for (int i = 0; i < external.rowCount(); ++i) {
        out.external << entry_text(external.entry(i));
    }
    return out;
}

// Stands in for the window: it gives LinkChecker the open pages a test has set and does nothing
// when asked to show a place.
class Host : public LinkCheckHost {
  public:
    std::vector<OpenPage> open;
    std::vector<OpenPage> link_check_open_pages() override { return open; }
    void link_check_show(const QString&, int, int) override {}
};

}  // namespace

// The first two tests call run_link_check directly, the third goes through LinkChecker and the
// event loop, and the last two feed the report model made-up entries without any site. Each test
// that needs files makes a site of its own, so its changes stay out of the others.
class LinkCheckTest : public QObject {
    Q_OBJECT
  private slots:
    void whole_site() {
        QTemporaryDir dir;
        const QByteArray root = make_site(dir);
        GuardedFiles files;
        files.refused = "/secret.html";
        LinkCheckRequest request;
        request.root = QFile::decodeName(root);
        request.whole_site = true;
        const Outcome out = check(request, files);
        // The toolkit cannot remove a name that is not UTF-8.
        ::unlink((root + "/\xE9t\xE9.html").constData());
        // Lines and columns count from 1, and the column is where the address starts: in <a
        // href="missing.html"> nine characters come before the m, which gives 10:10. Entries go by
        // page, then line, then column; a page that cannot be read has 0:0.
        const QStringList expected{
            "about.html 2:52 index.html#Start -> missing anchor #Start",
            "css/more.css 1:22 ../img/LOGO.gif -> letter case differs: img/logo.gif exists",
            "css/more.css 1:50 late.css -> missing file",
            "css/site.css 3:22 ../img/gone.gif -> missing file",
            "index.html 5:67 img/none.gif -> missing file",
            "index.html 7:19 img/Bg.gif -> letter case differs: img/bg.gif exists",
            "index.html 10:10 missing.html -> missing file",
            "index.html 11:10 About.html -> letter case differs: about.html exists",
            "index.html 12:47 about.html#nobody -> missing anchor #nobody",
            "index.html 13:36 #nowhere -> missing anchor #nowhere",
            "index.html 14:56 news.html?x#item3 -> missing anchor #item3",
            "index.html 15:36 empty/ -> folder without index",
            "index.html 16:10 ../outside.html -> outside the site",
            "index.html 16:48 /etc/passwd -> outside the site",
            "index.html 17:10 javascript:alert(1) -> unsafe scheme (warning)",
            "index.html 19:50 img/logo3x.gif -> missing file",
            "index.html 20:69 #nomap -> missing anchor #nomap",
            "index.html 26:47 images/logo.gif -> missing file",
            "index.html 29:49 img/tpl-none.gif -> missing file",
            QString::fromUtf8("latin.html 3:43 r\xC3\xA9sum\xC3\xA9.html -> missing file"),
            "nul.html 0:0  -> unreadable page: It holds NUL characters.",
            "secret.html 0:0  -> unreadable page: Permission denied.",
            "sub/index.html 2:32 nothere.gif -> missing file",
            "sub/page.html 1:47 ../../x.html -> outside the site",
        };
        // QCOMPARE tells only the first place where two lists differ, so the whole list is printed
        // before it fails.
        if (out.problems != expected) {
            qWarning().noquote() << out.problems.join(u'\n');
        }
        QCOMPARE(out.problems, expected);
        QCOMPARE(out.external,
                 (QStringList{"index.html 17:51 https://example.com/ -> https",
                              "index.html 18:10 mailto:me@example.com -> mailto",
                              "index.html 18:51 tel:+4912345 -> tel",
                              "index.html 20:33 data:image/gif;base64,R0lG -> data"}));
        // Every page once: the loop back to the site folder is not followed, the hidden
        // folder and the temporary page are left out; two sheets (a third is missing).
        QCOMPARE(out.summary.pages, 13);
        QCOMPARE(out.summary.sheets, 2);
        QCOMPARE(out.summary.folders_skipped, 1);
        QCOMPARE(out.summary.unreadable, 2);
        QCOMPARE(out.summary.external, 4);
        QCOMPARE(out.summary.problems, expected.size());
        // The one link that is neither local nor external is javascript:alert(1), which is
        // reported as a warning.
        QCOMPARE(out.summary.links, out.summary.local + out.summary.external + 1);
        QVERIFY(!out.summary.cancelled);
        // Read once each: 13 pages and 2 sheets; anchors come from the pages already read.
        QCOMPARE(files.reads.load(), 15);
    }
    // One page, read from the open documents where they are open: the anchors of a target
    // come from its document's present text, and only targets that need their anchors read.
    void one_page_with_open_documents() {
        QTemporaryDir dir;
        const QByteArray root = make_site(dir);
        ::unlink((root + "/\xE9t\xE9.html").constData());
        GuardedFiles files;
        const QString about = QFile::decodeName(root + "/about.html");
        const QString index = QFile::decodeName(root + "/index.html");
        // The open text stands in for about.html on disk, whose links are not checked. index.html
        // on disk has no "fresh", so that anchor is missing, while news.html does have "item2".
        const QString text = QStringLiteral(
            "<a href=\"index.html#fresh\">x</a> <a href=\"news.html#item2\">y</a>\n"
            "<a href=\"new.html\">z</a>\n");
        LinkCheckRequest request;
        request.root = QFile::decodeName(root);
        request.pages = QStringList{about};
        request.open = {OpenPage{about, text}};
        Outcome out = check(request, files);
        QCOMPARE(out.problems,
                 (QStringList{"about.html 1:10 index.html#fresh -> missing anchor #fresh",
                              "about.html 2:10 new.html -> missing file"}));
        QCOMPARE(out.summary.pages, 1);
        // about.html comes from its open document, and new.html is only looked for, so neither
        // adds a read.
        QCOMPARE(files.reads.load(), 2);  // index.html and news.html, for their anchors

        // The index open with the anchor added; a never-saved page given a name in the site.
        files.reads = 0;
        request.open.push_back(OpenPage{index, QStringLiteral("<p id=\"fresh\">")});
        // An open document under this name does not make the link good: new.html is still expected
        // to be a missing file, as nothing of that name is on disk.
        request.open.push_back(OpenPage{QFile::decodeName(root + "/new.html"), QString()});
        const QString unsaved = QFile::decodeName(root + "/sub/draft.html");
        // A page to check need not be on disk if it is open. Its path still sets the folder its
        // links count from, so ../img/p.gif is found in the site's img folder.
        request.pages << unsaved;
        request.open.push_back(OpenPage{unsaved, QStringLiteral("<img src=\"../img/p.gif\">")});
        out = check(request, files);
        QCOMPARE(out.problems, (QStringList{"about.html 2:10 new.html -> missing file"}));
        QCOMPARE(out.summary.pages, 2);
        QCOMPARE(files.reads.load(), 1);  // news.html
    }

    // The window thread's side: batches arrive, then finished; Cancel ends a check at once and
    // nothing of it arrives afterwards.
    void checker_batches_and_cancel() {
        QTemporaryDir dir;
        const QByteArray root = make_site(dir);
        ::unlink((root + "/\xE9t\xE9.html").constData());
        GuardedFiles files;
        Host host;
        host.open = {OpenPage{QFile::decodeName(root + "/news.html"),
                              QStringLiteral("<a href=\"gone.html\">")}};
        // The request carries no open pages here; the checker has to fetch them from the host.
        // That is proved below by gone.html, a link that only the open text of news.html holds.
        LinkChecker checker(files, &host);
        QSignalSpy batches(&checker, &LinkChecker::entries_found);
        QSignalSpy finished(&checker, &LinkChecker::finished);
        LinkCheckRequest request;
        request.root = QFile::decodeName(root);
        request.whole_site = true;
        checker.start(request);
        QVERIFY(checker.running());
        QVERIFY(finished.wait(10000));
        QVERIFY(!checker.running());
        std::vector<LinkEntry> all;
        for (const QList<QVariant>& b : batches) {
            const auto batch = b.at(0).value<std::vector<LinkEntry>>();
            all.insert(all.end(), batch.begin(), batch.end());
        }
        // The direct run has no host to ask, so it gets the same open pages by hand. Otherwise the
        // two runs would check different texts of news.html.
        request.open = host.open;
        std::vector<LinkEntry> direct;
        LinkCheckSink sink;
        sink.entries = [&direct](std::vector<LinkEntry> b) {
            direct.insert(direct.end(), b.begin(), b.end());
        };
        const std::atomic_bool no{false};
        run_link_check(request, files, sink, no);
        // The two runs are compared as sets of entries, whatever order they came in, so both lists
        // are put in the report's order by page first.
        const auto by_place = [](const LinkEntry& a, const LinkEntry& b) {
            return compare_entries(a, b, kPageColumn) < 0;
        };
        std::sort(all.begin(), all.end(), by_place);
        std::sort(direct.begin(), direct.end(), by_place);
        QVERIFY(all == direct);
        QVERIFY(std::any_of(all.begin(), all.end(),
                            [](const LinkEntry& e) { return e.link == "gone.html"; }));
        const auto summary = finished.at(0).at(0).value<LinkCheckSummary>();
        QVERIFY(!summary.cancelled);
        // One less than in whole_site, because the page with the name that is not UTF-8 was
        // removed at the start.
        QCOMPARE(summary.pages, 12);

        // A site large enough to be under way when Cancel comes.
        for (int i = 0; i < 400; ++i) {
            // 400 pages with 50 missing links each make 20000 problems, so plenty is left to
            // report when the cancel follows straight after the start.
            QByteArray page;
            for (int k = 0; k < 50; ++k) {
                page += "<a href=\"missing" + QByteArray::number(k) + ".html\">x</a>\n";
            }
            put(root, "many/p" + QByteArray::number(i) + ".html", page);
        }
        batches.clear();
        finished.clear();
        checker.start(request);
        checker.cancel();
        // No event loop has run since cancel was called, so finished must have been emitted from
        // within that call and not queued for later.
        QCOMPARE(finished.size(), 1);
        QVERIFY(finished.at(0).at(0).value<LinkCheckSummary>().cancelled);
        QVERIFY(!checker.running());
        // qWait runs the event loop for three batch intervals, which would let a late batch or a
        // second finished signal come through. Both counts have to stay as they are.
        QTest::qWait(3 * LinkChecker::kBatchMs);
        QCOMPARE(batches.size(), 0);
        QCOMPARE(finished.size(), 1);
    }

    void report_order_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("order");
        // Entries a to f, in the order found; ties keep that order both ways round.
        QTest::newRow("page") << int(kPageColumn) << false << "e a c b f d";
        QTest::newRow("page descending") << int(kPageColumn) << true << "d b f c a e";
        QTest::newRow("line") << int(kLineColumn) << false << "e a c b f d";
        QTest::newRow("column") << int(kColumnColumn) << false << "e b f d c a";
        QTest::newRow("link") << int(kLinkColumn) << false << "e b c f d a";
        QTest::newRow("problem") << int(kProblemColumn) << false << "a c b f d e";
        QTest::newRow("problem descending") << int(kProblemColumn) << true << "e d b f c a";
    }

    void report_order() {
        QFETCH(int, column);
        QFETCH(bool, descending);
        QFETCH(QString, order);
        const std::vector<LinkEntry> found{
            {"a.html", "/s/a.html", 3, 5, "z.gif", "missing file", false, false},
            {"b.html", "/s/b.html", 9, 1, "B.gif", "missing file", false, false},
            {"b.html", "/s/b.html", 4, 2, "c.gif", "missing file", false, false},
            {"C.html", "/s/C.html", 9, 1, "d.gif", "outside the site", false, false},
            {"A.html", "/s/A.html", 0, 0, "", "unreadable page: Permission denied.", false, false},
            {"b.html", "/s/b.html", 9, 1, "c.gif", "missing file", false, false},
        };
        LinkReportModel model(LinkReportModel::Part::Problems);
        // Sorted before and after the entries arrive, in two batches.
        model.sort(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        model.add({found.begin(), found.begin() + 3});
        model.add({found.begin() + 3, found.end()});
        QStringList names;
        for (int i = 0; i < model.rowCount(); ++i) {
            const LinkEntry& e = model.entry(i);
            // An entry's letter is its index in found. The search goes by equality, so all six
            // entries have to differ; b and f do so in their link alone.
            names << QString(
                QChar(u'a' + int(std::find(found.begin(), found.end(), e) - found.begin())));
        }
        QCOMPARE(names.join(u' '), order);
    }

    void report_text_and_parts() {
        const std::vector<LinkEntry> found{
            {"b.html", "/s/b.html", 2, 7, "x\ty.gif", "missing file", false, false},
            {"a.html", "/s/a.html", 1, 9, "https://e.org/", "https", false, true},
            {"a.html", "/s/a.html", 0, 0, "", "unreadable page: It holds NUL characters.", false,
             false},
            {"a.html", "/s/a.html", 3, 1, "javascript:x()", "unsafe scheme", true, false},
        };
        LinkReportModel problems(LinkReportModel::Part::Problems);
        LinkReportModel external(LinkReportModel::Part::External);
        problems.add(found);
        external.add(found);
        QCOMPARE(problems.rowCount(), 3);
        QCOMPARE(external.rowCount(), 1);
        QCOMPARE(problems.headerData(kProblemColumn, Qt::Horizontal).toString(), "Problem");
        QCOMPARE(external.headerData(kProblemColumn, Qt::Horizontal).toString(), "Scheme");
        // Row 0 is the unreadable page, whose line is 0. The model shows that as an empty cell,
        // and the text below has empty fields in its place.
        QCOMPARE(problems.data(problems.index(0, kLineColumn)).toString(), QString());
        // The tab inside "x\ty.gif" comes out as a space, since a tab would start a new column.
        // The entries were added with b.html first and still come out with a.html ahead, by page
        // and line. The warning stands among the problems without a mark of its own.
        QCOMPARE(report_text(problems, external),
                 QStringLiteral("Page\tLine\tColumn\tLink\tProblem\n"
                                "a.html\t\t\t\tunreadable page: It holds NUL characters.\n"
                                "a.html\t3\t1\tjavascript:x()\tunsafe scheme\n"
                                "b.html\t2\t7\tx y.gif\tmissing file\n"
                                "\nExternal links: 1\n"
                                "Page\tLine\tColumn\tLink\tScheme\n"
                                "a.html\t1\t9\thttps://e.org/\thttps\n"));
    }
};

// Makes an application object, whose event loop the signal spy's wait and qWait need for the
// checker's signals to arrive.
QTEST_MAIN(LinkCheckTest)
#include "test_link_check.moc"
