#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "documents/document.h"
#include "editor/editor_buffer.h"
#include "fake_tools_host.h"
#include "platform/qt_desktop.h"
#include "tools/site_tools.h"

using namespace kalvane;

namespace {

// An executable file at path (a shell script writing its arguments, when record is given).
void make_program(const QString& path, const QByteArray& script = "#!/bin/sh\nexit 0\n") {
    // QFile::open() creates a file but no folders, so the parent folder has to exist first.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // QVERIFY needs a function returning void and leaves only this helper: after a failure here
    // the test counts as failed, but its caller runs on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(script);
    f.close();
    // A newly written file carries no execute permission; without this line it would be one of the
    // unusable browsers tested below.
    QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// The site tools over their host with bare documents; slot 0 holds a program that runs.
struct PreviewFixture : FakeToolsHost {
    QString browser;
    PreviewFixture() {
        browser = path("programs/browser");
        make_program(browser);
        browsers[0] = browser;
    }
    Document* open(const QString& name, const QByteArray& bytes) {
        return &FakeToolsHost::open(name, bytes);
    }
};

// The real desktop, which starts programs for real.
struct RealDesktopHost : FakeToolsHost {
    Desktop& desktop() override { return real; }
    QtDesktop real;
};

// Sorted by character code, which puts names starting with "~" after those starting with a letter.
// Folders are left out.
QStringList names_in(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

}  // namespace

class TestBrowserPreview : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs this after each test function. One test makes its fixture's folder the working
    // folder; the next must not start in a folder that may be gone by then.
    void cleanup() { QDir::setCurrent(QDir::tempPath()); }

    // The copy takes the first free number, keeps the document's encoding and line ends and
    // is the browser's one argument; the document's folder is the browser's working folder.
    void preview_of_a_saved_document() {
        PreviewFixture f;
        f.put("site/~temp0.htm", "old");
        f.put("site/~temp1.htm", "old");
        Document* c = f.open("site/page.htm", "caf\xE9\r\n<P>x</P>\r\n");
        c->editor().setSelStart(0);
        c->editor().setSelText("<HTML>\n");

        f.tools.launch_browser();
        const QString copy = f.path("site/~temp2.htm");
        QCOMPARE(f.desk.launches.size(), std::size_t(1));
        QCOMPARE(f.desk.launches[0].program, f.browser);
        QCOMPARE(f.desk.launches[0].args, QStringList{copy});
        QCOMPARE(f.desk.launches[0].folder, f.path("site"));
        QCOMPARE(f.read("site/~temp2.htm"), QByteArray("<HTML>\r\ncaf\xE9\r\n<P>x</P>\r\n"));
        QCOMPARE(f.preview_file, copy);
        QCOMPARE(f.palettes_away, 1);
        QVERIFY(f.desk.messages.empty());

        // The next preview first deletes this one.
        f.tools.launch_browser();
        QCOMPARE(f.desk.launches.size(), std::size_t(2));
        QCOMPARE(f.desk.launches[1].args, QStringList{copy});
        QCOMPARE(names_in(f.path("site")),
                 (QStringList{"page.htm", "~temp0.htm", "~temp1.htm", "~temp2.htm"}));

        // A preview from another folder leaves only its own copy.
        f.open("other/b.htm", "b");
        f.tools.launch_browser();
        QCOMPARE(names_in(f.path("site")), (QStringList{"page.htm", "~temp0.htm", "~temp1.htm"}));
        QCOMPARE(f.read("other/~temp0.htm"), QByteArray("b"));
        QCOMPARE(f.preview_file, f.path("other/~temp0.htm"));
    }

    // A name held by a link to nowhere is taken too: the copy never goes through it.
    void dangling_link_is_passed_over() {
        PreviewFixture f;
        f.open("page.htm", "x");
        QVERIFY(QFile::link(f.path("nowhere.htm"), f.path("~temp0.htm")));
        f.tools.launch_browser();
        QCOMPARE(f.desk.launches.at(0).args, QStringList{f.path("~temp1.htm")});
        QVERIFY(!QFile::exists(f.path("nowhere.htm")));
        QCOMPARE(f.read("~temp1.htm"), QByteArray("x"));
    }

    void never_saved_document_previews_from_the_working_folder() {
        PreviewFixture f;
        QVERIFY(QDir::setCurrent(f.path("")));
        f.add_document();
        f.current->editor().setText("<P>new</P>\n");
        f.tools.launch_browser();
        QCOMPARE(f.desk.launches.size(), std::size_t(1));
        QCOMPARE(f.desk.launches[0].args, QStringList{QDir::currentPath() + "/~temp0.htm"});
        // The working folder is left as it is, for the browser and for the program.
        QCOMPARE(f.desk.launches[0].folder, QString());
        QCOMPARE(QDir::currentPath(), QDir(f.path("")).canonicalPath());
        QCOMPARE(f.read("~temp0.htm"), QByteArray("<P>new</P>\n"));
    }

    void unusable_browser_data() {
        QTest::addColumn<QString>("slot");  // relative to the fixture's folder; "" empty
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("picked");  // "" cancels the dialog; "-" no dialog
        QTest::addColumn<bool>("launched");
        QTest::addColumn<QStringList>("more_titles");
        QTest::newRow("empty slot, Cancel") << "" << int(kCancel) << "-" << false << QStringList{};
        QTest::newRow("deleted program, OK, nothing picked")
            << "programs/gone" << int(kOk) << "" << false << QStringList{"Preview Error"};
        QTest::newRow("not executable, OK, a program picked")
            << "programs/readme" << int(kOk) << "programs/browser" << true << QStringList{};
        QTest::newRow("OK, a file that cannot run picked")
            << "" << int(kOk) << "programs/readme" << false << QStringList{"Preview Error"};
    }
    void unusable_browser() {
        QFETCH(QString, slot);
        QFETCH(int, answer);
        QFETCH(QString, picked);
        QFETCH(bool, launched);
        QFETCH(QStringList, more_titles);
        PreviewFixture f;
        f.put("programs/readme", "not a program");
        f.browsers[0] = slot.isEmpty() ? QString() : f.path(slot);
        f.open("page.htm", "x");
        f.desk.answer_message(answer);
        if (picked != "-")
            f.desk.answer_open(picked.isEmpty() ? std::optional<QString>()
                                                : std::optional<QString>(f.path(picked)));
        for (int i = 0; i < more_titles.size(); ++i)
            f.desk.answer_message(kOk);
        f.tools.launch_browser();

        const Message& q = f.desk.messages.at(0);
        QCOMPARE(q.text, QStringLiteral("Kalvane has been unable to locate a browser.\r\n"
                                        "Please select a browser for previewing your Web page"));
        QCOMPARE(q.title, QStringLiteral("No Browser Selected"));
        QCOMPARE(q.icon, Icon::Exclamation);
        QCOMPARE(q.buttons, Buttons::OkCancel);
        QStringList titles;
        for (std::size_t i = 1; i < f.desk.messages.size(); ++i)
            titles << f.desk.messages[i].title;
        QCOMPARE(titles, more_titles);
        if (!more_titles.isEmpty()) {
            QCOMPARE(f.desk.messages[1].text, QStringLiteral("No Browser Selected"));
            QCOMPARE(f.desk.messages[1].icon, Icon::Stop);
        }
        if (picked != "-") {
            QCOMPARE(f.located.at(0).title, QStringLiteral("Select Browser 1"));
            // The dialog starts at the slot's program, or in the folder of the programs.
            QCOMPARE(f.located.at(0).start,
                     slot.isEmpty() ? QStringLiteral("/usr/bin/") : f.path(slot));
        }
        QCOMPARE(f.desk.launches.size(), std::size_t(launched ? 1 : 0));
        QCOMPARE(QFile::exists(f.path("~temp0.htm")), launched);
        QCOMPARE(f.preview_file.isEmpty(), !launched);
        f.desk.verify_all_used();
    }

    void browser_that_fails_to_start() {
        PreviewFixture f;
        f.open("page.htm", "x");
        f.desk.launch_result = {false, "Permission denied"};
        f.desk.answer_message(kOk);
        f.tools.launch_browser();
        QCOMPARE(f.desk.messages.at(0).text,
                 QStringLiteral("Browser Launch Error: Permission denied"));
        QCOMPARE(f.desk.messages.at(0).title, QStringLiteral("Kalvane"));
        QCOMPARE(f.desk.messages.at(0).buttons, Buttons::Ok);
        // The copy is remembered all the same, so that it is deleted later.
        QCOMPARE(f.preview_file, f.path("~temp0.htm"));
    }

    // A copy that cannot be written (here the document's folder is gone) says so with the
    // reason and starts nothing.
    void preview_file_that_cannot_be_written() {
        PreviewFixture f;
        f.open("gone/page.htm", "x");
        QVERIFY(QDir(f.path("gone")).removeRecursively());
        f.desk.answer_message(kOk);
        f.tools.launch_browser();
        QCOMPARE(f.desk.messages.size(), std::size_t(1));
        const Message& msg = f.desk.messages[0];
        const QString prefix = "Unable to write preview file " + f.path("gone/~temp0.htm") + "\r\n";
        QVERIFY2(msg.text.startsWith(prefix), qPrintable(msg.text));
        QVERIFY(msg.text.size() > prefix.size());
        QCOMPARE(msg.title, QStringLiteral("File Error"));
        QVERIFY(f.desk.launches.empty());
        QVERIFY(f.preview_file.isEmpty());
        QCOMPARE(f.palettes_away, 0);
    }

    // Select & Launch moves the check mark; an empty slot first asks for its program.
    void select_and_launch_an_empty_slot() {
        PreviewFixture f;
        f.open("page.htm", "x");
        const QString other = f.path("programs/other browser");
        make_program(other);
        f.desk.answer_open(other);
        f.tools.select_and_launch(2);
        QCOMPARE(f.located.size(), std::size_t(1));
        QCOMPARE(f.located[0].title, QStringLiteral("Select Browser 3"));
        QCOMPARE(f.located[0].filter, QStringLiteral("Executable Files|*.exe|All Files|*.*"));
        QCOMPARE(f.located[0].start, QStringLiteral("/usr/bin/"));
        QCOMPARE(f.browseridx, 2);
        QCOMPARE(f.browsers[2], other);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(f.checked_items[std::size_t(i)], i == 2);
        QCOMPARE(f.desk.launches.at(0).program, other);

        // Selecting the same slot again keeps its check mark and needs no dialog.
        f.tools.select_and_launch(2);
        QVERIFY(f.checked_items[2]);
        QCOMPARE(f.located.size(), std::size_t(1));
        QCOMPARE(f.desk.launches.size(), std::size_t(2));
        f.tools.select_and_launch(0);
        QVERIFY(f.checked_items[0]);
        QVERIFY(!f.checked_items[2]);
        QCOMPARE(f.browseridx, 0);
        QCOMPARE(f.desk.launches.at(2).program, f.browser);
    }

    void identify_browser_items() {
        PreviewFixture f;
        f.browsers[4] = "/opt/b/browser";
        f.desk.answer_open(std::nullopt);
        f.tools.setup_browser(4);
        QCOMPARE(f.located.at(0).title, QStringLiteral("Select Browser 5"));
        QCOMPARE(f.located.at(0).start, QStringLiteral("/opt/b/browser"));
        QCOMPARE(f.browsers[4], QStringLiteral("/opt/b/browser"));
        f.desk.answer_open(QStringLiteral("/usr/bin/sh"));
        f.tools.setup_browser(4);
        QCOMPARE(f.browsers[4], QStringLiteral("/usr/bin/sh"));
        // Identifying changes neither the selected slot nor starts anything.
        QCOMPARE(f.browseridx, 0);
        QVERIFY(f.desk.launches.empty());
    }

    // The real launch: a recording browser started with the page as its one argument, from an
    // argument list, in the document's folder, whatever characters the paths hold.
    void real_launch_with_a_recording_browser() {
        QTemporaryDir dir;
        const QString programs = dir.filePath("my browsers; $(touch HACKED)");
        const QString record = dir.filePath("record.txt");
        const QString browser = programs + "/rec 'o' \"rd\"";
        make_program(browser, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" \"$(pwd)\" > \"" +
                                  QFile::encodeName(record) + ".part\"\nmv \"" +
                                  QFile::encodeName(record) + ".part\" \"" +
                                  QFile::encodeName(record) + "\"\n");
        const QString site = dir.filePath("my site `id` & $HOME");
        QVERIFY(QDir().mkpath(site));
        const QString page = site + "/a page;rm -rf x.htm";
        {
            QFile p(page);
            QVERIFY(p.open(QIODevice::WriteOnly));
            p.write("<P>hello</P>\n");
        }
        const QString before = QDir::currentPath();
        {
            RealDesktopHost m;
            m.browsers[0] = browser;
            Document& d = m.add_document();
            d.set_file(page);
            d.fill(load_document_file(m.fs, page));
            m.tools.launch_browser();
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
            QFile r(record);
            QVERIFY(r.open(QIODevice::ReadOnly));
            const QStringList lines = QString::fromUtf8(r.readAll()).split('\n');
            QCOMPARE(lines.value(0), QStringLiteral("1"));
            QCOMPARE(lines.value(1), site + "/~temp0.htm");
            QCOMPARE(lines.value(2), site);
            QCOMPARE(m.preview_file, site + "/~temp0.htm");
            QCOMPARE(QDir::currentPath(), before);
        }
        QVERIFY(!QFile::exists(dir.filePath("HACKED")));
        QVERIFY(!QFile::exists(before + "/HACKED"));
        QVERIFY(!QFile::exists(programs + "/HACKED"));
    }
};

// The windows and palettes are widgets, which need the full application object this macro creates.
// The moc output is included below because the class is declared in a source file.
QTEST_MAIN(TestBrowserPreview)
#include "test_browser_preview.moc"
