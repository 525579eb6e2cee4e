/*
 * Runs two tools that work on a whole site folder, the cross-reference report and the conversion
 * of file names to lower case, against real files in the test's folder. A test lays out files,
 * opens documents, queues the answers to the message boxes it expects, calls the tool and then
 * looks at the messages, the documents and the folder. The order matters: the answers must be
 * queued before the call, because the tool asks while it runs. The document opened last is the
 * active one, and its folder is the one the tool works on.
 */
#include <fcntl.h>
#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <tuple>

#include "documents/document.h"
#include "editor/editor_buffer.h"
#include "fake_tools_host.h"

using namespace kalvane;

namespace {

// The site tools over their host with bare documents read from the test's folder.
struct FolderFixture : FakeToolsHost {
    // Hides the base class's open and returns a pointer, so that documents can be compared with
    // f.current and with nullptr.
    Document* open(const QString& name) { return &FakeToolsHost::open(name); }
    // Lists plain files only, so a subfolder never shows up in the result. The sort is
    // case-sensitive, which puts capitals before small letters in the expected lists.
    QStringList names(const QString& folder = QString()) const {
        return QDir(path(folder)).entryList(QDir::Files, QDir::Name);
    }
    // A file whose name, given as bytes, need not be valid UTF-8.
    bool put_raw(const QByteArray& name) const {
        const QByteArray native = QFile::encodeName(dir.path()) + '/' + name;
        // The leading :: is needed: inside this struct a plain open would find the member function
        // above.
        const int fd = ::open(native.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        return fd >= 0 && ::close(fd) == 0;
    }
    // Asks the system for the exact bytes, since names() does not show such a file.
    bool raw_exists(const QByteArray& name) const {
        const QByteArray native = QFile::encodeName(dir.path()) + '/' + name;
        return ::access(native.constData(), F_OK) == 0;
    }
};

// The line break is CR LF and sits in the middle of a sentence; the comparison is exact, so it has
// to stay there.
const QString kNotSaved = QStringLiteral(
    "The current document is not saved and therefore has no directory associated"
    "\r\nwith it.  Please open an existing document, or save this one, and try "
    "again.");

const QString kQuestion = QStringLiteral(
    "Internet Servers care about the CASE of file names.\r\n"
    "Windows 95 doesn't care, not even a little bit.\r\n"
    "You can save yourself from mysterious bugs by\r\n"
    "converting all your file names to lowercase before\r\n"
    "trying to upload your page(s) onto the server.\r\n"
    "You must also use lowercase references in your pages.\r\n"
    "Do you want to do this now?");

}  // namespace

class TestSiteFolderTools : public QObject {
    Q_OBJECT
  private slots:
    void cross_reference_needs_a_saved_document() {
        FolderFixture f;
        f.put("a.htm", "x");
        f.open("a.htm");
        // The new document has no file and becomes the active one. That a.htm is open and saved
        // does not help, as the tool goes by the active document.
        f.add_document();
        f.desk.answer_message(kOk);
        f.tools.cross_reference(true);
        QCOMPARE(f.desk.messages.size(), std::size_t(1));
        QCOMPARE(f.desk.messages[0].text, kNotSaved);
        QCOMPARE(f.desk.messages[0].title, QStringLiteral("Cross-Reference Generator"));
        QCOMPARE(f.desk.messages[0].icon, Icon::Information);
        // Still the two documents opened above: no report was made.
        QCOMPARE(f.files_open(), 2);
    }

    void cross_reference_data() {
        QTest::addColumn<bool>("only_unreferenced");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("lines");
        const QString head = QStringLiteral("Resource File                 |  References");
        // The names are padded to 30 characters before the bar, while the rule below the heading
        // is 61 characters long whatever the rows hold.
        const QString rule(61, QLatin1Char('_'));
        QTest::newRow("all") << false << "~Table - All Files.txt"
                             << QStringList{head,
                                            rule,
                                            "images.htm                    |  *** None ***",
                                            "index.htm                     |  Index.htm",
                                            "logo.gif                      |  Index.htm",
                                            "spare.gif                     |  *** None ***"};
        // Same folder and same pages; only the rows marked None remain, so index.htm and logo.gif
        // drop out.
        QTest::newRow("unused") << true << "~Table - Unused Files.txt"
                                << QStringList{head, rule,
                                               "images.htm                    |  *** None ***",
                                               "spare.gif                     |  *** None ***"};
    }
    // The Part's example, with a page in mixed case and the preview copies left out.
    void cross_reference() {
        QFETCH(bool, only_unreferenced);
        QFETCH(QString, name);
        QFETCH(QStringList, lines);
        FolderFixture f;
        // References match without regard to case or path: images/LOGO.GIF counts for logo.gif
        // although that file lies beside the page. The folder name "images" in it must not count
        // as a reference to images.htm.
        f.put("site/Index.htm", "<A HREF=\"index.htm\"><IMG SRC=\"images/LOGO.GIF\"></A>");
        f.put("site/images.htm", "<P>no pictures</P>");
        f.put("site/logo.gif", "GIF89a");
        f.put("site/spare.gif", "GIF89a");
        // This preview copy names spare.gif and images.htm. If it were read, both would lose their
        // None, and if it were listed, it would have a row of its own.
        f.put("site/~temp0.htm", "spare.gif images.htm");
        // Files in subfolders are not listed, so inner.gif has no row.
        f.put("site/sub/inner.gif", "GIF89a");
        Document* page = f.open("site/Index.htm");
        f.tools.cross_reference(only_unreferenced);

        Document* report = f.current;
        QVERIFY(report != page);
        // The page and the report: images.htm is read for its references without being opened as a
        // document.
        QCOMPARE(f.files_open(), 2);
        QCOMPARE(report->filename(), name);
        QCOMPARE(f.current->caption(), name + " (Changed)");
        // The report carries a suggested file name but has not been saved yet, so it still counts
        // as having no name.
        QVERIFY(report->noname());
        QCOMPARE(report->editor().Text(), lines.join('\n') + '\n');
        // A fixed-pitch face, so that the columns line up.
        const QString face = report->editor().Font().name;
        // The name is accepted as it stands because QFontInfo describes the font actually found,
        // which may be a substitute where Courier New is not installed.
        QVERIFY2(face == "Courier New" || QFontInfo(QFont(face)).fixedPitch(), qPrintable(face));
        QVERIFY(f.desk.messages.empty());

        // Saved, the report has CR LF line ends.
        QVERIFY(report->save_to(f.fs, f.path("report.txt")));
        QCOMPARE(f.read("report.txt"), (lines.join("\r\n") + "\r\n").toUtf8());
    }

    // The window stays live while the pages are read; the report still goes into the
    // document made for it when the user turns to another one meanwhile.
    void report_goes_into_its_document_whatever_becomes_active() {
        FolderFixture f;
        f.put("site/a.htm", "<IMG SRC=\"b.gif\">");
        f.put("site/b.gif", "GIF89a");
        Document* page = f.open("site/a.htm");
        bool switched = false;
        // A timer of 0 fires only once events are processed. Nothing else here runs an event loop,
        // so switched turns true only if cross_reference does so itself while it works.
        QTimer::singleShot(0, [&] {
            switched = true;
            f.current = page;
            f.test_refocus();
        });
        f.tools.cross_reference(false);
        QVERIFY(switched);
        QCOMPARE(f.files_open(), 2);
        // The report has to be taken from the list, since f.current was set back to the page by
        // the timer.
        Document* report = f.docs.back();
        QVERIFY(report != page);
        QCOMPARE(report->caption(), QStringLiteral("~Table - All Files.txt (Changed)"));
        QVERIFY(report->editor().Text().endsWith("b.gif                         |  a.htm\n"));
        // The page must be neither overwritten by the report nor marked as changed, and it stays
        // the active document.
        QCOMPARE(page->editor().Text(), QStringLiteral("<IMG SRC=\"b.gif\">"));
        QVERIFY(!page->datachanged());
        QCOMPARE(f.current, page);
    }

    // A page far larger than memory (sparse: it takes no room on the disk) is not read: the
    // report names it "too large" and goes on with the others.
    void cross_reference_lists_a_page_over_the_size_limit() {
        FolderFixture f;
        f.put("site/a.htm", "<IMG SRC=\"b.gif\">");
        f.put("site/b.gif", "GIF89a");
        {
            QFile huge(f.path("site/huge.htm"));
            QVERIFY(huge.open(QIODevice::WriteOnly));
            // 64 GiB by size alone; no data is written.
            QVERIFY(huge.resize(qint64(64) << 30));
        }
        f.open("site/a.htm");
        f.tools.cross_reference(false);
        QCOMPARE(f.files_open(), 2);
        const QString head = QStringLiteral("Resource File                 |  References");
        // The huge page still has its row as a resource, with None because a.htm does not mention
        // it. The list of unread pages follows after an empty line, and no message box appears.
        const QStringList lines{head,
                                QString(61, QLatin1Char('_')),
                                "a.htm                         |  *** None ***",
                                "b.gif                         |  a.htm",
                                "huge.htm                      |  *** None ***",
                                "",
                                "Pages that could not be read:",
                                "huge.htm (too large)"};
        QCOMPARE(f.current->editor().Text(), lines.join('\n') + '\n');
        QVERIFY(f.desk.messages.empty());
    }

    void lower_case_needs_a_saved_active_document() {
        FolderFixture f;
        f.desk.answer_message(kOk);
        f.put("A.HTM", "x");
        f.open("A.HTM");
        f.add_document();
        f.tools.lower_case_names();
        QCOMPARE(f.desk.messages.size(), std::size_t(1));
        QCOMPARE(f.desk.messages[0].text,
                 QStringLiteral("You must have an open, saved document to use this feature."));
        QCOMPARE(f.desk.messages[0].title, QStringLiteral("Document not Saved"));
        QCOMPARE(f.desk.messages[0].icon, Icon::Information);
        // The name in capitals is still there, so nothing was renamed before the check.
        QCOMPARE(f.names(), QStringList{"A.HTM"});
    }

    void lower_case_declined_data() {
        QTest::addColumn<int>("answer");
        // Cancel has to act just like No: the question is asked and no file is touched.
        QTest::newRow("No") << int(kNo);
        QTest::newRow("Cancel") << int(kCancel);
    }
    void lower_case_declined() {
        QFETCH(int, answer);
        FolderFixture f;
        f.put("Page.HTM", "x");
        f.put("Logo.GIF", "x");
        f.open("Page.HTM");
        f.desk.answer_message(answer);
        f.tools.lower_case_names();
        const Message& q = f.desk.messages.at(0);
        QCOMPARE(q.text, kQuestion);
        QCOMPARE(q.title, QStringLiteral("Convert File Names to lowercase"));
        QCOMPARE(q.icon, Icon::Question);
        QCOMPARE(q.buttons, Buttons::YesNoCancel);
        QCOMPARE(f.names(), (QStringList{"Logo.GIF", "Page.HTM"}));
    }

    // Every name becomes lower case except where that name is taken; the frame hears of every
    // rename, with the open document of the file.
    void lower_case_renames_and_tells_the_frame() {
        FolderFixture f;
        f.put("site/Index.HTM", "index");
        f.put("site/Logo.GIF", "big logo");
        // Needs a file system that tells Logo.GIF from logo.gif. The contents differ so that a
        // rename over the existing file would show.
        f.put("site/logo.gif", "small logo");
        f.put("site/plain.htm", "plain");
        f.put("site/~Table - All Files.txt", "report");
        f.put("other/Other.htm", "other");
        // Taken by a folder; and a name that is not UTF-8, which the listing does not show.
        f.put("site/IMAGES", "images");
        QVERIFY(QDir(f.path("site")).mkdir("images"));
        QVERIFY(f.put_raw("site/B\xE9.GIF"));
        Document* other = f.open("other/Other.htm");
        // Opened after Other.htm, so site is the folder converted and other must stay as it is.
        Document* index = f.open("site/Index.HTM");
        // Unsaved changes do not keep a file from being renamed.
        index->editor().setText("changed index");
        QVERIFY(index->datachanged());
        // The first answer goes to the question, the second to the list of files that kept their
        // names.
        f.desk.answer_message(kYes);
        f.desk.answer_message(kOk);
        f.tools.lower_case_names();

        QCOMPARE(f.names("site"), (QStringList{"IMAGES", "Logo.GIF", "index.htm", "logo.gif",
                                               "plain.htm", "~table - all files.txt"}));
        QVERIFY(f.raw_exists("site/B\xE9.GIF"));
        QCOMPARE(f.read("site/logo.gif"), QByteArray("small logo"));
        QCOMPARE(f.names("other"), QStringList{"Other.htm"});
        const Message& kept = f.desk.messages.at(1);
        // Each kept file is given with its own reason. The byte 0xE9 is not valid UTF-8 by itself
        // and is shown as U+FFFD.
        QCOMPARE(kept.text, QStringLiteral("These files kept their names:\r\n"
                                           "Logo.GIF: a file named logo.gif already exists\r\n"
                                           "B\uFFFD.GIF: the name is not valid UTF-8\r\n"
                                           "IMAGES: a folder named images already exists"));
        QCOMPARE(kept.title, QStringLiteral("Convert File Names to lowercase"));
        QCOMPARE(kept.icon, Icon::Exclamation);
        QCOMPARE(kept.buttons, Buttons::Ok);

        // Only real renames are reported: plain.htm was lower case already and the three kept
        // files did not change. The old report file is not open, so it comes with a null document.
        const std::vector<std::tuple<QString, QString, Document*>> expected{
            {f.path("site/Index.HTM"), f.path("site/index.htm"), index},
            {f.path("site/~Table - All Files.txt"), f.path("site/~table - all files.txt"),
             nullptr}};
        std::vector<std::tuple<QString, QString, Document*>> got;
        for (const FakeToolsHost::Renamed& r : f.renamed) {
            got.emplace_back(r.from, r.to, r.document);
        }
        // The order of the renames is not part of what is tested, so they are sorted to match the
        // expected list, which is already in order.
        std::sort(got.begin(), got.end());
        QVERIFY(got == expected);
        QVERIFY(other != nullptr);
    }

    void lower_case_of_a_folder_already_lower_case_says_nothing() {
        FolderFixture f;
        f.put("a.htm", "x");
        f.put("b.gif", "x");
        QVERIFY(f.put_raw("caf\xE9.gif"));  // not UTF-8, but lower case all the same
        f.open("a.htm");
        f.desk.answer_message(kYes);
        f.tools.lower_case_names();
        // Only the question was shown. A name that is not UTF-8 is reported only if it would have
        // needed a change, so there is no second message.
        QCOMPARE(f.desk.messages.size(), std::size_t(1));
        QCOMPARE(f.names(), (QStringList{"a.htm", "b.gif"}));
    }
};

QTEST_MAIN(TestSiteFolderTools)
#include "test_site_folder_tools.moc"
