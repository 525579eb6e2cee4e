// Find in Files over a site folder on worker threads: what is searched, skipped and listed,
// open documents in their current text, the order and content of the results, Cancel.

#include <QtTest>

#include "site_fixture.h"

using namespace kalvane;

namespace {

// Runs real searches over temporary folders and compares the results with what was written there.
// A test fills a Site, makes an engine over test_files() with the fake host, or with null for no
// open documents, and starts a search, mostly through run_search(), which turns the event loop
// until the engine has finished. The batches give the matches, engine.summary() the counts and the
// skipped files. The Site is declared before the engine, so its host outlives the engine that uses
// it.
QString names(const std::vector<FileResult>& results, const QString& root) {
    QStringList out;
    for (const FileResult& r : results) {
        // The root and the slash after it are cut off, so a/page.html under the root with two
        // matches becomes a/page.html:2.
        out << QStringLiteral("%1:%2").arg(r.path.mid(root.size() + 1)).arg(r.occurrences);
    }
    return out.join(u' ');
}

// The pointer goes into the caller's vector, so it holds only while that vector is left unchanged.
// It is null when the path had no match, so callers check it, or compare names() beforehand,
// before using it.
const FileResult* result_for(const std::vector<FileResult>& results, const QString& path) {
    for (const FileResult& r : results) {
        if (r.path == path) {
            return &r;
        }
    }
    return nullptr;
}

}  // namespace

class TestFindInFiles : public QObject {
    Q_OBJECT
  private slots:
    void searches_the_site_as_open_would_read_it();
    void without_subfolders();
    void with_a_pattern();
    void an_invalid_pattern_searches_nothing();
    void cancel_ends_at_once();
    void an_unreadable_folder_is_listed();
};

void TestFindInFiles::searches_the_site_as_open_would_read_it() {
    Site site;
    site.build();
    FindInFiles engine(test_files(), &site.host);
    QList<int> counts;
    connect(&engine, &FindInFiles::progress, this, [&](int files, qint64) { counts << files; });
    const std::vector<FileResult> results =
        run_search(engine, site.request(QStringLiteral("footer 2023")));

    // In the walk's order, a folder's files before its subfolders; the open page in its
    // document's text; twin.htm is index.htm again; notes.txt is not of the types; the hidden
    // folder is left out.
    QCOMPARE(names(results, site.root),
             QStringLiteral("index.htm:1 open.htm:2 utf16.htm:1 win.htm:1 a/page.html:2 "
                            "a/b/deep.shtml:1"));
    const SearchSummary& s = engine.summary();
    QVERIFY(!s.cancelled);
    // The seventh file is style.css: it is of the searched types but holds only 2023, so it counts
    // as searched and not as matched. The 8 matches are 1+2+1+1+2+1 in the order listed above.
    QCOMPARE(s.files, 7);
    QCOMPARE(s.files_matched, 6);
    QCOMPARE(s.matches, qint64(8));
    QCOMPARE(s.binary, 1);
    QCOMPARE(s.too_large, 1);
    QCOMPARE(s.special, 1);
    QCOMPARE(s.links_to_folders, 1);
    QCOMPARE(s.same_file, 1);
    QStringList unreadable;
    for (const auto& u : s.unreadable) {
        unreadable << u.path.mid(site.root.size() + 1) + QStringLiteral(": ") + u.reason;
    }
    QCOMPARE(unreadable, (QStringList{"gone.htm: It is a link to something that does not exist.",
                                      "loop.htm: Too many levels of symbolic links.",
                                      "secret.htm: Permission denied."}));
    QVERIFY(!counts.isEmpty());
    QCOMPARE(counts.last(), 7);
    QCOMPARE(summary_text(s),
             QStringLiteral("8 match(es) in 6 of 7 file(s) searched. Skipped: 1 binary file(s), 1 "
                            "file(s) over 64 MB, 1 special file(s), 1 file(s) already searched "
                            "under another name. Not followed: 1 link(s) to folders.\n") +
                 site.path("gone.htm") +
                 QStringLiteral(": It is a link to something that does not exist.\n") +
                 site.path("loop.htm") + QStringLiteral(": Too many levels of symbolic links.\n") +
                 site.path("secret.htm") + QStringLiteral(": Permission denied."));

    const FileResult* index = result_for(results, site.path("index.htm"));
    QVERIFY(index && index->document == 0 && index->stamp.exists);
    // Lines and columns count from 1, offsets and marks from 0. The first line with its line end
    // takes seven characters and the paragraph tag three, which gives offset 10, column 4 and mark
    // start 3. The mark is 11 long, the length of footer 2023.
    QCOMPARE(index->matches[0].line, 2);
    QCOMPARE(index->matches[0].column, 4);
    QCOMPARE(index->matches[0].offset, qsizetype(10));
    QCOMPARE(index->matches[0].shown.text, QStringLiteral("<P>footer 2023</P>"));
    QCOMPARE(index->matches[0].shown.marks[0].start, 3);
    QCOMPARE(index->matches[0].shown.marks[0].length, 11);

    const FileResult* open = result_for(results, site.path("open.htm"));
    QVERIFY(open);
    QCOMPARE(open->document, quint64(7));
    QCOMPARE(open->searched_text, site.host.docs[7].text);
    QCOMPARE(open->matches[1].column, 21);

    // Decoded as Open decodes them: Windows-1252 with CR LF, UTF-16 with its mark.
    const FileResult* win = result_for(results, site.path("win.htm"));
    QVERIFY(win);
    QCOMPARE(win->matches[0].shown.text, QString::fromUtf8("<P>Caf\xC3\xA9 footer 2023</P>"));
    const FileResult* utf16 = result_for(results, site.path("utf16.htm"));
    QVERIFY(utf16);
    QCOMPARE(utf16->matches[0].shown.text,
             QString::fromUtf8("<P>footer 2023 \xC3\xA9t\xC3\xA9</P>"));
    // Ignoring case unless told: FOOTER matches too.
    const FileResult* page = result_for(results, site.path("a/page.html"));
    QVERIFY(page);
    QCOMPARE(page->matches[1].column, 21);
}

void TestFindInFiles::without_subfolders() {
    Site site;
    site.build();
    FindInFiles engine(test_files(), nullptr);
    SiteSearchRequest r = site.request(QStringLiteral("FOOTER 2023"));
    r.subfolders = false;
    r.query.match_case = true;
    r.file_types = QStringLiteral("*.htm; *.txt");
    // The added slash must not reach the paths: with it doubled, index.htm would come out of
    // names() as /index.htm.
    r.folder += u'/';  // as a folder dialog may give it
    const std::vector<FileResult> results = run_search(engine, r);
    // No document is open: open.htm is read from its file. No case matches at the top.
    QCOMPARE(names(results, site.root), QString());
    // The link a/up is met only by walking into a, which this search does not do.
    QCOMPARE(engine.summary().links_to_folders, 0);
    r.query.match_case = false;
    const std::vector<FileResult> any_case = run_search(engine, r);
    QCOMPARE(names(any_case, site.root),
             QStringLiteral("index.htm:1 notes.txt:1 open.htm:1 utf16.htm:1 win.htm:1"));
}

void TestFindInFiles::with_a_pattern() {
    Site site;
    site.build();
    FindInFiles engine(test_files(), &site.host);
    // The pattern wants four digits right before the closing tag, which drops utf16.htm, where
    // another word follows the year. open.htm drops out too, having no tags.
    SiteSearchRequest r = site.request(QStringLiteral("^<P>.*(\\d{4})</P>$"), true);
    const std::vector<FileResult> results = run_search(engine, r);
    // Line by line: win.htm has two such lines, read without their CR.
    QCOMPARE(names(results, site.root), QStringLiteral("index.htm:1 win.htm:2"));
    const FileResult* win = result_for(results, site.path("win.htm"));
    QCOMPARE(win->matches[1].line, 2);
    QCOMPARE(win->matches[1].shown.text, QString::fromUtf8("<P>\xC2\xA9 2023</P>"));
}

void TestFindInFiles::an_invalid_pattern_searches_nothing() {
    Site site;
    site.build();
    FindInFiles engine(test_files(), &site.host);
    QSignalSpy finished(&engine, &FindInFiles::finished);
    QString error;
    QVERIFY(!engine.start(site.request(QStringLiteral("(\\d+"), true), &error));
    // The pattern has four characters, and the missing parenthesis is noticed at its end, one past
    // the last: character 5.
    QCOMPARE(error, QStringLiteral(
                        "The pattern is not valid: missing closing parenthesis (at character 5)."));
    QVERIFY(!engine.running());
    // An empty search is refused without a message. The variable still held the text from the call
    // before, so the next check also shows that start() clears it.
    QVERIFY(!engine.start(site.request(QString()), &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(finished.count(), 0);
}

void TestFindInFiles::cancel_ends_at_once() {
    Site site;
    for (int i = 0; i < 400; ++i) {
        // File 45 becomes d5/p45.htm: 400 files of about 20 KB in 20 folders, enough work that
        // cancel() comes before the search is done.
        write_bytes(site.path(QStringLiteral("d%1/p%2.htm").arg(i % 20).arg(i)),
                    QByteArray(20'000, 'x') + "footer 2023\n");
    }
    FindInFiles engine(test_files(), nullptr);
    QSignalSpy finished(&engine, &FindInFiles::finished);
    QVERIFY(engine.start(site.request(QStringLiteral("footer"))));
    QVERIFY(engine.running());
    engine.cancel();
    // Finished already, before any event was let through.
    QCOMPARE(finished.count(), 1);
    QVERIFY(!engine.running());
    QVERIFY(engine.summary().cancelled);
    QVERIFY(engine.summary().files < 400);
    QVERIFY(summary_text(engine.summary()).contains(QStringLiteral(" Cancelled.")));
    // Nothing more arrives, and the next search runs to its end.
    QTest::qWait(100);
    // The wait let queued events in; a late one from a worker could have shown as a second
    // finished.
    QCOMPARE(finished.count(), 1);
    const std::vector<FileResult> all = run_search(engine, site.request(QStringLiteral("footer")));
    QCOMPARE(int(all.size()), 400);
    QVERIFY(!engine.summary().cancelled);
}

void TestFindInFiles::an_unreadable_folder_is_listed() {
    if (::geteuid() == 0) {
        QSKIP("permissions do not stop root");
    }
    Site site;
    write_bytes(site.path("locked/x.htm"), "footer\n");
    write_bytes(site.path("y.htm"), "footer\n");
    // With neither read nor execute permission the folder cannot be listed or entered. x.htm has
    // to be written before this.
    QVERIFY(QFile::setPermissions(site.path("locked"), QFile::WriteOwner));
    FindInFiles engine(test_files(), nullptr);
    const std::vector<FileResult> results =
        run_search(engine, site.request(QStringLiteral("footer")));
    // The permissions come back before the first check, since a failing QCOMPARE returns from the
    // test at once and the temporary folder could then not be removed.
    QFile::setPermissions(site.path("locked"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(names(results, site.root), QStringLiteral("y.htm:1"));
    QCOMPARE(engine.summary().unreadable.size(), std::size_t(1));
    QCOMPARE(engine.summary().unreadable[0].path, site.path("locked"));
    QCOMPARE(engine.summary().unreadable[0].reason, QStringLiteral("Permission denied."));
}

QTEST_MAIN(TestFindInFiles)
#include "test_find_in_files.moc"
