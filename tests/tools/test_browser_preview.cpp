#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "app/main_window.h"
#include "documents/child.h"
#include "documents/document.h"
#include "editor/editor_buffer.h"
#include "platform/qt_desktop.h"
#include "support/main_fixture.h"
#include "tags/palette_window.h"
#include "tags/palettes.h"
#include "tags/tab_dialog.h"
#include "tools/site_tools.h"

using namespace kalvane;

namespace {

// An executable file at path (a shell script writing its arguments, when record is given).
void make_program(const QString& path, const QByteArray& script = "#!/bin/sh\nexit 0\n") {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(script);
    f.close();
    QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

struct PreviewFixture : MainFixture {
    // Writes a file of the fixture's folder, making its folder first.
    void put(const QString& name, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path(name)).path());
        write(name, bytes);
    }
    QString browser;
    PreviewFixture() {
        store.values["NewDocAtStartup"] = "False";
        browser = path("programs/browser");
        make_program(browser);
        store.values["browser0"] = browser;
    }
    // Opens name (written with bytes first) as the active document.
    Child* open(const QString& name, const QByteArray& bytes) {
        put(name, bytes);
        main().open_document(path(name));
        return current();
    }
};

QStringList names_in(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

}  // namespace

class TestBrowserPreview : public QObject {
    Q_OBJECT
  private slots:
    void cleanup() { QDir::setCurrent(QDir::tempPath()); }

    // The copy takes the first free number, keeps the document's encoding and line ends and
    // is the browser's one argument; the document's folder is the browser's working folder.
    void preview_of_a_saved_document() {
        PreviewFixture f;
        Main& m = f.start();
        f.put("site/~temp0.htm", "old");
        f.put("site/~temp1.htm", "old");
        Child* c = f.open("site/page.htm", "caf\xE9\r\n<P>x</P>\r\n");
        c->editor().setSelStart(0);
        c->editor().setSelText("<HTML>\n");
        m.palettes().show_palette(1);
        QVERIFY(m.palettes().palette(1)->isVisible());

        f.trigger("LaunchBrowser");
        const QString copy = f.path("site/~temp2.htm");
        QCOMPARE(f.desktop.launches.size(), std::size_t(1));
        QCOMPARE(f.desktop.launches[0].program, f.browser);
        QCOMPARE(f.desktop.launches[0].args, QStringList{copy});
        QCOMPARE(f.desktop.launches[0].folder, f.path("site"));
        QCOMPARE(f.read("site/~temp2.htm"), QByteArray("<HTML>\r\ncaf\xE9\r\n<P>x</P>\r\n"));
        QCOMPARE(m.preview_file, copy);
        QVERIFY(m.restore_me);
        QVERIFY(!m.palettes().palette(1)->isVisible());
        QVERIFY(f.desktop.messages.empty());

        // The next preview, from the toolbar, first deletes this one.
        m.toolbar_click("Preview");
        QCOMPARE(f.desktop.launches.size(), std::size_t(2));
        QCOMPARE(f.desktop.launches[1].args, QStringList{copy});
        QCOMPARE(names_in(f.path("site")),
                 (QStringList{"page.htm", "~temp0.htm", "~temp1.htm", "~temp2.htm"}));

        // A preview from another folder leaves only its own copy.
        f.open("other/b.htm", "b");
        f.trigger("LaunchBrowser");
        QCOMPARE(names_in(f.path("site")), (QStringList{"page.htm", "~temp0.htm", "~temp1.htm"}));
        QCOMPARE(f.read("other/~temp0.htm"), QByteArray("b"));
        // Shut-down deletes the last one.
        c->document().set_datachanged(false);
        QVERIFY(f.shut_down());
        QVERIFY(!QFile::exists(f.path("other/~temp0.htm")));
    }

    // A name held by a link to nowhere is taken too: the copy never goes through it.
    void dangling_link_is_passed_over() {
        PreviewFixture f;
        f.start();
        f.open("page.htm", "x");
        QVERIFY(QFile::link(f.path("nowhere.htm"), f.path("~temp0.htm")));
        f.trigger("LaunchBrowser");
        QCOMPARE(f.desktop.launches.at(0).args, QStringList{f.path("~temp1.htm")});
        QVERIFY(!QFile::exists(f.path("nowhere.htm")));
        QCOMPARE(f.read("~temp1.htm"), QByteArray("x"));
    }

    void never_saved_document_previews_from_the_working_folder() {
        PreviewFixture f;
        Main& m = f.start();
        QVERIFY(QDir::setCurrent(f.path("")));
        f.trigger("New");
        m.current_form()->editor().setText("<P>new</P>\n");
        f.trigger("LaunchBrowser");
        QCOMPARE(f.desktop.launches.size(), std::size_t(1));
        QCOMPARE(f.desktop.launches[0].args, QStringList{QDir::currentPath() + "/~temp0.htm"});
        // The working folder is left as it is, for the browser and for the program.
        QCOMPARE(f.desktop.launches[0].folder, QString());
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
        f.store.values["browser0"] = slot.isEmpty() ? QString() : f.path(slot);
        f.store.values["browser1"] = "/elsewhere";  // keeps the desktop's default out
        Main& m = f.start();
        f.open("page.htm", "x");
        f.desktop.answer_message(answer);
        if (picked != "-")
            f.desktop.answer_open(picked.isEmpty() ? std::optional<QString>()
                                                   : std::optional<QString>(f.path(picked)));
        for (int i = 0; i < more_titles.size(); ++i)
            f.desktop.answer_message(kOk);
        f.trigger("LaunchBrowser");

        const Message& q = f.desktop.messages.at(0);
        QCOMPARE(q.text, QStringLiteral("Kalvane has been unable to locate a browser.\r\n"
                                        "Please select a browser for previewing your Web page"));
        QCOMPARE(q.title, QStringLiteral("No Browser Selected"));
        QCOMPARE(q.icon, Icon::Exclamation);
        QCOMPARE(q.buttons, Buttons::OkCancel);
        QStringList titles;
        for (std::size_t i = 1; i < f.desktop.messages.size(); ++i)
            titles << f.desktop.messages[i].title;
        QCOMPARE(titles, more_titles);
        if (!more_titles.isEmpty()) {
            QCOMPARE(f.desktop.messages[1].text, QStringLiteral("No Browser Selected"));
            QCOMPARE(f.desktop.messages[1].icon, Icon::Stop);
        }
        if (picked != "-") {
            QCOMPARE(f.desktop.open_requests.at(0).title, QStringLiteral("Select Browser 1"));
            QCOMPARE(f.desktop.open_requests.at(0).start_folder,
                     slot.isEmpty() ? QStringLiteral("/usr/bin") : f.path("programs"));
        }
        QCOMPARE(f.desktop.launches.size(), std::size_t(launched ? 1 : 0));
        QCOMPARE(QFile::exists(f.path("~temp0.htm")), launched);
        QCOMPARE(m.preview_file.isEmpty(), !launched);
        f.desktop.verify_all_used();
    }

    void browser_that_fails_to_start() {
        PreviewFixture f;
        Main& m = f.start();
        f.open("page.htm", "x");
        f.desktop.launch_result = {false, "Permission denied"};
        f.desktop.answer_message(kOk);
        f.trigger("LaunchBrowser");
        QCOMPARE(f.desktop.messages.at(0).text,
                 QStringLiteral("Browser Launch Error: Permission denied"));
        QCOMPARE(f.desktop.messages.at(0).title, QStringLiteral("Kalvane"));
        QCOMPARE(f.desktop.messages.at(0).buttons, Buttons::Ok);
        // The copy is remembered all the same, so that it is deleted later.
        QCOMPARE(m.preview_file, f.path("~temp0.htm"));
    }

    // A copy that cannot be written (here the document's folder is gone) says so with the
    // reason and starts nothing.
    void preview_file_that_cannot_be_written() {
        PreviewFixture f;
        Main& m = f.start();
        f.open("gone/page.htm", "x");
        QVERIFY(QDir(f.path("gone")).removeRecursively());
        f.desktop.answer_message(kOk);
        f.trigger("LaunchBrowser");
        QCOMPARE(f.desktop.messages.size(), std::size_t(1));
        const Message& msg = f.desktop.messages[0];
        const QString prefix = "Unable to write preview file " + f.path("gone/~temp0.htm") + "\r\n";
        QVERIFY2(msg.text.startsWith(prefix), qPrintable(msg.text));
        QVERIFY(msg.text.size() > prefix.size());
        QCOMPARE(msg.title, QStringLiteral("File Error"));
        QVERIFY(f.desktop.launches.empty());
        QVERIFY(m.preview_file.isEmpty());
        QVERIFY(!m.restore_me);
    }

    // Select & Launch moves the check mark; an empty slot first asks for its program.
    void select_and_launch_an_empty_slot() {
        PreviewFixture f;
        Main& m = f.start();
        QVERIFY(f.action("Sel_browser(0)")->isChecked());
        f.open("page.htm", "x");
        const QString other = f.path("programs/other browser");
        make_program(other);
        f.desktop.answer_open(other);
        f.trigger("Sel_browser(2)");
        const FileRequest& r = f.desktop.open_requests.at(0);
        QCOMPARE(r.title, QStringLiteral("Select Browser 3"));
        QCOMPARE(r.filter, QStringLiteral("Executable Files|*.exe|All Files|*.*"));
        QCOMPARE(r.start_folder, QStringLiteral("/usr/bin"));
        QCOMPARE(r.preset_name, QString());
        QCOMPARE(m.prefs.browseridx, 2);
        QCOMPARE(m.prefs.browsers[2], other);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(f.action(QStringLiteral("Sel_browser(%1)").arg(i))->isChecked(), i == 2);
        QCOMPARE(f.desktop.launches.at(0).program, other);

        // Selecting the same slot again keeps its check mark and needs no dialog.
        f.trigger("Sel_browser(2)");
        QVERIFY(f.action("Sel_browser(2)")->isChecked());
        QCOMPARE(f.desktop.launches.size(), std::size_t(2));
        f.trigger("Sel_browser(0)");
        QVERIFY(f.action("Sel_browser(0)")->isChecked());
        QVERIFY(!f.action("Sel_browser(2)")->isChecked());
        QCOMPARE(f.desktop.launches.at(2).program, f.browser);
        QVERIFY(f.shut_down());
        QCOMPARE(f.store.values["browseridx"], QStringLiteral("0"));
        QCOMPARE(f.store.values["browser2"], other);
    }

    void identify_browser_items() {
        PreviewFixture f;
        f.store.values["browser4"] = "/opt/b/browser";
        Main& m = f.start();
        f.desktop.answer_open(std::nullopt);
        f.trigger("Setup_Browser(4)");
        QCOMPARE(f.desktop.open_requests.at(0).title, QStringLiteral("Select Browser 5"));
        QCOMPARE(f.desktop.open_requests.at(0).start_folder, QStringLiteral("/opt/b"));
        QCOMPARE(f.desktop.open_requests.at(0).preset_name, QStringLiteral("browser"));
        QCOMPARE(m.prefs.browsers[4], QStringLiteral("/opt/b/browser"));
        f.desktop.answer_open(QStringLiteral("/usr/bin/sh"));
        f.trigger("Setup_Browser(4)");
        QCOMPARE(m.prefs.browsers[4], QStringLiteral("/usr/bin/sh"));
        // Identifying changes neither the selected slot nor starts anything.
        QCOMPARE(m.prefs.browseridx, 0);
        QVERIFY(f.desktop.launches.empty());
        QCOMPARE(f.action("Setup_Browser(0)")->text(), QStringLiteral("Browser &1"));
        QCOMPARE(f.action("Sel_browser(5)")->text(), QStringLiteral("Browser &6"));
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
        QtDesktop desktop;
        LocalFileSystem fs;
        MemoryStore store;
        store.values["NewDocAtStartup"] = "False";
        store.values["browser0"] = browser;
        const QString before = QDir::currentPath();
        // The frame's recovery folder stays in this test's folder.
        qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath("state")));
        {
            Main m(Services{desktop, fs, store});
            m.startup({});
            m.open_document(page);
            m.site_tools().launch_browser();
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
            QFile r(record);
            QVERIFY(r.open(QIODevice::ReadOnly));
            const QStringList lines = QString::fromUtf8(r.readAll()).split('\n');
            QCOMPARE(lines.value(0), QStringLiteral("1"));
            QCOMPARE(lines.value(1), site + "/~temp0.htm");
            QCOMPARE(lines.value(2), site);
            QCOMPARE(m.preview_file, site + "/~temp0.htm");
            QCOMPARE(QDir::currentPath(), before);
            m.close();
        }
        QVERIFY(!QFile::exists(site + "/~temp0.htm"));
        QVERIFY(!QFile::exists(dir.filePath("HACKED")));
        QVERIFY(!QFile::exists(before + "/HACKED"));
        QVERIFY(!QFile::exists(programs + "/HACKED"));
    }
};

QTEST_MAIN(TestBrowserPreview)
#include "test_browser_preview.moc"
