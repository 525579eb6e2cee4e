// Replace in Files: the plan, the rewrite of closed files through the save path with copies
// kept, open documents through the host, files changed in between, Cancel while writing, and
// Undo Replace in Files.

#include <sys/stat.h>
#include <QtTest>

#include "site_fixture.h"
#include "sitesearch/replace_copies.h"
#include "sitesearch/replace_in_files.h"

using namespace kalvane;

namespace {

// Takes replaces from search to undo and compares the bytes on disk after each step. A query from
// replace_query() goes into a search first, so that the results carry the planned changes, and the
// same query then goes with that plan into run_replace(). run_undo() puts back what the last
// replace did. The copies that Undo needs lie in a state folder shared by all tests of the class,
// and copies_in_state() lists it to show when copies are made and dropped.
SiteQuery replace_query(const QString& search, const QString& replacement, bool regex = false) {
    SiteQuery q;
    q.search = search;
    q.regex = regex;
    q.replacing = true;
    q.replacement = replacement;
    return q;
}

// The spy's wait() counts only a signal that arrives while it waits, so finished has to come
// through the event loop after start() has returned. False means that start() refused or that 20
// seconds passed.
bool run_replace(ReplaceInFiles& engine, const SiteQuery& q, const std::vector<FileResult>& plan) {
    QSignalSpy finished(&engine, &ReplaceInFiles::finished);
    return engine.start(q, plan) && finished.wait(20000);
}

bool run_undo(ReplaceInFiles& engine) {
    QSignalSpy finished(&engine, &ReplaceInFiles::finished);
    return engine.start_undo() && finished.wait(20000);
}

// Returns the sorted names in the copies folder. After a replace that is one copy for each
// rewritten file and one list, so three rewritten files give 4 names.
QStringList copies_in_state(FileSystem& fs) {
    ReplaceCopies copies(fs);
    QStringList out = fs.list_matching(copies.folder(), QStringLiteral("*"));
    out.sort();
    return out;
}

FileResult* find(std::vector<FileResult>& plan, const QString& path) {
    for (FileResult& r : plan) {
        if (r.path == path) {
            return &r;
        }
    }
    return nullptr;
}

}  // namespace

// Qt Test runs the slots in the order declared. replaces_then_undoes() checks that no copies exist
// before its replace, so it relies on the state folder being empty, as it is for the first test.
class TestReplaceInFiles : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY(state_.isValid());
        // Set before any test makes a ReplaceCopies, so the copies go to a temporary folder and
        // not to the state folder of whoever runs the tests.
        qputenv("XDG_STATE_HOME", QFile::encodeName(state_.path()));
    }

    void replaces_then_undoes();
    void the_next_replace_drops_the_copies_before();
    void old_copies_go_after_seven_days();
    void cancel_while_writing_leaves_each_file_old_or_new();
    void an_encoding_that_cannot_hold_the_replacement();

  private:
    QTemporaryDir state_;
};

void TestReplaceInFiles::replaces_then_undoes() {
    Site site;
    site.build();
    const QByteArray index_before = read_bytes(site.path("index.htm"));
    const QByteArray utf16_before = read_bytes(site.path("utf16.htm"));
    const QByteArray page_before = read_bytes(site.path("a/page.html"));
    FindInFiles finder(test_files(), &site.host);
    SiteSearchRequest r = site.request(QStringLiteral("footer 2023"));
    r.query = replace_query(QStringLiteral("footer 2023"), QStringLiteral("footer 2024"));
    std::vector<FileResult> plan = run_search(finder, r);
    QCOMPARE(int(plan.size()), 6);

    // The plan lists each change; nothing is written yet.
    const FileResult* win = find(plan, site.path("win.htm"));
    QVERIFY(win && win->changes.size() == 1);
    QCOMPARE(win->changes[0].line, 1);
    QCOMPARE(win->changes[0].before.text, QString::fromUtf8("<P>Caf\xC3\xA9 footer 2023</P>"));
    QCOMPARE(win->changes[0].after.text, QString::fromUtf8("<P>Caf\xC3\xA9 footer 2024</P>"));
    QCOMPARE(read_bytes(site.path("index.htm")), index_before);
    QVERIFY(copies_in_state(*test_files()()).isEmpty());

    // Between the search and the confirmation: one page changes on disk, one is unticked.
    write_bytes(site.path("a/b/deep.shtml"), "<!-- footer 2023, edited -->\n");
    // The unticked page is left alone and, unlike the page changed on disk, is not reported as
    // skipped.
    find(plan, site.path("a/page.html"))->ticked = false;

    ReplaceInFiles replacer(test_files(), &site.host);
    QVERIFY(replacer.can_undo() == false);
    QVERIFY(run_replace(replacer, r.query, plan));
    const ReplaceReport& report = replacer.report();
    // Of the six planned files, index.htm, utf16.htm and win.htm give one occurrence each and the
    // open document two, which makes 5 in 4 files.
    QCOMPARE(replaced_message(report),
             QStringLiteral("Replaced 5 occurrence(s) in 4 file(s).\n\nSkipped:\n") +
                 site.path("a/b/deep.shtml") +
                 QStringLiteral(": It was changed since the search."));
    QVERIFY(!report.cancelled);

    // Each file as Save writes it: its encoding, mark and line ends as read.
    QCOMPARE(read_bytes(site.path("index.htm")),
             QByteArray("<HTML>\n<P>footer 2024</P>\n</HTML>\n"));
    QCOMPARE(read_bytes(site.path("win.htm")),
             QByteArray("<P>Caf\xE9 footer 2024</P>\r\n<P>\xA9 2023</P>\r\n"));
    QCOMPARE(read_bytes(site.path("utf16.htm")),
             utf16le(QString::fromUtf8("<P>footer 2024 \xC3\xA9t\xC3\xA9</P>\r\n")));
    // The hard link was rewritten in place: both names still share the new file.
    QCOMPARE(read_bytes(site.path("twin.htm")), read_bytes(site.path("index.htm")));
    struct stat a {
    }, b{};
    QCOMPARE(::stat(QFile::encodeName(site.path("index.htm")).constData(), &a), 0);
    QCOMPARE(::stat(QFile::encodeName(site.path("twin.htm")).constData(), &b), 0);
    // Equal inode numbers show one file under two names. Replacing index.htm by renaming a new
    // file over it would leave twin.htm with the old one.
    QCOMPARE(a.st_ino, b.st_ino);
    QCOMPARE(read_bytes(site.path("a/page.html")), page_before);
    QCOMPARE(read_bytes(site.path("a/b/deep.shtml")), QByteArray("<!-- footer 2023, edited -->\n"));
    // The open page changed in its document, one step; its file did not.
    QCOMPARE(site.host.replace_calls, 1);
    QCOMPARE(site.host.docs[7].text, QStringLiteral("footer 2024 edited, footer 2024\n"));
    QCOMPARE(read_bytes(site.path("open.htm")), QByteArray("footer 2023\n"));
    // A copy of each rewritten file, and their list.
    QCOMPARE(copies_in_state(*test_files()()).size(), 4);

    // After the replace someone edits win.htm: Undo leaves it as it is.
    write_bytes(site.path("win.htm"), "<P>mine now</P>\r\n");
    QVERIFY(replacer.can_undo());
    QVERIFY(run_undo(replacer));
    // The 3 are index.htm, utf16.htm and the open document. twin.htm comes back with index.htm,
    // being the same file.
    QCOMPARE(undo_message(replacer.undo_report()),
             QStringLiteral("Put back 3 file(s).\n\nLeft as they are:\n") + site.path("win.htm") +
                 QStringLiteral(": It was changed since the replace."));
    QCOMPARE(read_bytes(site.path("index.htm")), index_before);
    QCOMPARE(read_bytes(site.path("twin.htm")), index_before);
    QCOMPARE(read_bytes(site.path("utf16.htm")), utf16_before);
    QCOMPARE(read_bytes(site.path("win.htm")), QByteArray("<P>mine now</P>\r\n"));
    QCOMPARE(site.host.docs[7].text, QStringLiteral("footer 2023 edited, footer 2023\n"));
    // Undone once: the copies are gone.
    QVERIFY(copies_in_state(*test_files()()).isEmpty());
    QVERIFY(!replacer.can_undo());
}

void TestReplaceInFiles::the_next_replace_drops_the_copies_before() {
    Site site;
    write_bytes(site.path("a.htm"), "x 1\n");
    write_bytes(site.path("b.htm"), "x 1\n");
    FindInFiles finder(test_files(), nullptr);
    ReplaceInFiles replacer(test_files(), nullptr);
    SiteSearchRequest r = site.request(QString());
    r.query = replace_query(QStringLiteral("x 1"), QStringLiteral("x 2"));
    QVERIFY(run_replace(replacer, r.query, run_search(finder, r)));
    QCOMPARE(copies_in_state(*test_files()()).size(), 3);
    r.query = replace_query(QStringLiteral("x 2"), QStringLiteral("x 3"));
    std::vector<FileResult> plan = run_search(finder, r);
    plan[1].ticked = false;
    QVERIFY(run_replace(replacer, r.query, plan));
    // Only the second replace's copy is kept, and Undo takes back only that one.
    QCOMPARE(copies_in_state(*test_files()()),
             (QStringList{QStringLiteral("list"), QStringLiteral("old-0")}));
    QVERIFY(run_undo(replacer));
    QCOMPARE(read_bytes(site.path("a.htm")), QByteArray("x 2\n"));
    // b.htm stays at x 2: its way back to x 1 was a copy of the first replace, which the second
    // dropped.
    QCOMPARE(read_bytes(site.path("b.htm")), QByteArray("x 2\n"));
}

void TestReplaceInFiles::old_copies_go_after_seven_days() {
    Site site;
    write_bytes(site.path("a.htm"), "x 1\n");
    FindInFiles finder(test_files(), nullptr);
    ReplaceInFiles replacer(test_files(), nullptr);
    SiteSearchRequest r = site.request(QString());
    r.query = replace_query(QStringLiteral("x (\\d)"), QStringLiteral("y \\1"), true);
    QVERIFY(run_replace(replacer, r.query, run_search(finder, r)));
    QCOMPARE(read_bytes(site.path("a.htm")), QByteArray("y 1\n"));
    const std::unique_ptr<FileSystem> fs = test_files()();
    const qint64 made = ReplaceCopies(*fs).load().made_ms;
    QVERIFY(made > 0);
    const qint64 day = 24LL * 60 * 60 * 1000;
    // The time is passed in, so the test need not wait. After 6 days the copies stay; one
    // millisecond over 7 days they go. The case of exactly 7 days is not checked.
    ReplaceCopies::remove_stale(*fs, made + 6 * day);
    QCOMPARE(copies_in_state(*fs).size(), 2);
    QVERIFY(replacer.can_undo());
    ReplaceCopies::remove_stale(*fs, made + 7 * day + 1);
    QVERIFY(copies_in_state(*fs).isEmpty());
    // The copies were removed through another file system object, yet the replacer notices:
    // can_undo() cannot rest on a flag set when the replace ended.
    QVERIFY(!replacer.can_undo());
}

void TestReplaceInFiles::cancel_while_writing_leaves_each_file_old_or_new() {
    Site site;
    const int n = 12;
    for (int i = 0; i < n; ++i) {
        write_bytes(site.path(QStringLiteral("p%1.htm").arg(i, 2, 10, QLatin1Char('0'))),
                    "<P>footer 2023</P>\n");
    }
    FindInFiles finder(test_files(), nullptr);
    SiteSearchRequest r = site.request(QString());
    r.query = replace_query(QStringLiteral("2023"), QStringLiteral("2024"));
    const std::vector<FileResult> plan = run_search(finder, r);
    QCOMPARE(int(plan.size()), n);

    const auto gate = std::make_shared<Gate>();
    // The gate holds each write_file() of the replacer. The finder has a file system without a
    // gate and write_bytes() uses none, so the setup above is not held up.
    ReplaceInFiles replacer(test_files(gate), nullptr);
    QSignalSpy finished(&replacer, &ReplaceInFiles::finished);
    QVERIFY(replacer.start(r.query, plan));
    // Cancel while writes are under way, then let them finish.
    QTRY_VERIFY(gate->waiting_now() > 0);
    // cancel() has to return while writers still wait at the gate, because this same thread opens
    // it afterwards; if it waited for them, the test would hang.
    replacer.cancel();
    gate->release();
    QVERIFY(finished.wait(20000));
    const ReplaceReport& report = replacer.report();
    QVERIFY(report.cancelled);
    // Files under way when cancel() came are finished and the others are not begun, so both lists
    // hold something and together make up the 12.
    QVERIFY(!report.done.empty());
    QVERIFY(!report.left.empty());
    QCOMPARE(int(report.done.size() + report.left.size()), n);
    for (const FileResult& f : plan) {
        const QByteArray now = read_bytes(f.path);
        const bool done =
            std::find(report.done.begin(), report.done.end(), f.path) != report.done.end();
        QCOMPARE(now,
                 done ? QByteArray("<P>footer 2024</P>\n") : QByteArray("<P>footer 2023</P>\n"));
    }
    QVERIFY(replaced_message(report).contains(QStringLiteral("Cancelled while writing. Done:")));
    QVERIFY(replaced_message(report).contains(report.left.front()));
    // Undo puts back exactly those that were done.
    QVERIFY(run_undo(replacer));
    QCOMPARE(replacer.undo_report().restored.size(), report.done.size());
    for (const FileResult& f : plan) {
        QCOMPARE(read_bytes(f.path), QByteArray("<P>footer 2023</P>\n"));
    }
}

void TestReplaceInFiles::an_encoding_that_cannot_hold_the_replacement() {
    Site site;
    write_bytes(site.path("w.htm"), "<P>Caf\xE9 2023</P>\r\n");
    FindInFiles finder(test_files(), nullptr);
    ReplaceInFiles replacer(test_files(), nullptr);
    SiteSearchRequest r = site.request(QString());
    r.query = replace_query(QStringLiteral("2023"), QString::fromUtf8("\xE2\x82\xAC 5"));  // euro
    QVERIFY(run_replace(replacer, r.query, run_search(finder, r)));
    // Windows-1252 holds the euro sign; a CJK character it cannot.
    QCOMPARE(read_bytes(site.path("w.htm")), QByteArray("<P>Caf\xE9 \x80 5</P>\r\n"));
    r.query = replace_query(QStringLiteral("5"), QString::fromUtf8("\xE4\xB8\x80"));
    // The file is searched afresh, since the first replace changed it. A skipped file is no
    // failure of the run: finished still comes and the reason stands in the report.
    QVERIFY(run_replace(replacer, r.query, run_search(finder, r)));
    QCOMPARE(read_bytes(site.path("w.htm")), QByteArray("<P>Caf\xE9 \x80 5</P>\r\n"));
    QCOMPARE(replacer.report().skipped.size(), std::size_t(1));
    QCOMPARE(replacer.report().skipped[0].reason,
             QStringLiteral("It was read as Windows-1252, which cannot hold the replacement."));
}

QTEST_MAIN(TestReplaceInFiles)
#include "test_replace_in_files.moc"
