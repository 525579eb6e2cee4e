// Crash recovery: unsaved text written to the recovery folder, offered at the next start, and
// the end of a session that asks nothing and loses nothing.

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <csignal>

#include "app/main_window.h"
#include "convert/progress_window.h"
#include "documents/child.h"
#include "documents/recovery.h"
#include "editor/editor_buffer.h"
#include "platform/termination_signals.h"
#include "support/fill_watch.h"
#include "support/main_fixture.h"

using namespace kalvane;

namespace {

// Turns off the blank document at start-up. It has to run before start(), and lets a test count
// only the documents and recovery files it makes itself.
void no_startup_document(MainFixture& f) {
    f.store.values["NewDocAtStartup"] = "False";
}

QString recovery_folder(MainFixture& f) {
    return f.path("state/Kalvane/recovery");
}

QStringList recovery_files(MainFixture& f) {
    return QDir(recovery_folder(f)).entryList({"*.rec"}, QDir::Files);
}

// Returns nothing while there is no file, more than one, or one that cannot be opened, so tests
// can poll it with QTRY_VERIFY until the write has happened.
std::optional<RecoveredDocument> only_recovery_file(MainFixture& f) {
    const QStringList files = recovery_files(f);
    if (files.size() != 1) {
        return std::nullopt;
    }
    QFile file(recovery_folder(f) + "/" + files[0]);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return parse_recovery_file(file.readAll());
}

// A first run that typed into a.htm and a new document, then ended as a crash would.
void crashed_run(MainFixture& f) {
    no_startup_document(f);
    Main& m = f.start();
    // The first delay is the idle time after a change and the second the longest a change may
    // wait; both are short here so that files appear while the test polls.
    m.recovery().set_timing(20, 200);
    f.write("a.htm", "<p>saved</p>\r\n");
    m.open_document(f.path("a.htm"));
    // The caret goes to the start, so the recovered page has to read "lost " in front of its saved
    // text.
    f.current()->editor().setSelStart(0);
    QTest::keyClicks(f.current()->editor().widget(), "lost ");
    f.trigger("New");
    QTest::keyClicks(f.current()->editor().widget(), "draft");
    // Both files have to be on disk before abandon(), as what is written by then is all the next
    // copy can find.
    QTRY_COMPARE(recovery_files(f).size(), 2);
    m.recovery().abandon();
}

}  // namespace

class RecoveryTest : public QObject {
    Q_OBJECT
  private slots:
    void unsaved_text_is_written_and_removed_by_a_save() {
        MainFixture f;
        no_startup_document(f);
        Main& m = f.start();
        m.recovery().set_timing(20, 200);
        // The byte E9 before a line end is not valid UTF-8, so the page is expected to be read as
        // Windows-1252 with CR LF, and the recovery file has to remember both.
        f.write("a.htm", "caf\xE9\r\nline\r\n");
        m.open_document(f.path("a.htm"));
        // Five times the idle delay, so a file written for an unchanged document would have
        // appeared by now.
        QTest::qWait(100);
        QVERIFY(recovery_files(f).isEmpty());  // nothing unsaved yet
        QTest::keyClicks(f.current()->editor().widget(), "new ");
        QTRY_VERIFY(only_recovery_file(f).has_value());
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(recovery_folder(f)).constData(), &st), 0);
        // The mask drops the file type bits; 0700 leaves the folder to its owner alone.
        QCOMPARE(st.st_mode & 0777, mode_t(0700));
        const RecoveredDocument doc = *only_recovery_file(f);
        QCOMPARE(doc.filename, f.path("a.htm"));
        QVERIFY(!doc.noname);
        QCOMPARE(doc.text, f.current()->editor().Text());
        QCOMPARE(int(doc.format.encoding), int(Encoding::Windows1252));
        QCOMPARE(int(doc.format.line_end), int(LineEnd::CrLf));
        QVERIFY(m.do_save());
        // The folder is read only after pending recovery work has finished, or the removed file
        // could still be listed.
        m.recovery().wait_for_writes();
        QVERIFY(recovery_files(f).isEmpty());
        // A never-saved document too; closing it without saving removes its file.
        f.trigger("New");
        QTest::keyClicks(f.current()->editor().widget(), "draft");
        QTRY_VERIFY(only_recovery_file(f).has_value());
        QVERIFY(only_recovery_file(f)->noname);
        QCOMPARE(only_recovery_file(f)->text, QStringLiteral("draft"));
        // Queued before the close, which asks about the unsaved draft.
        f.desktop.answer_message(kNo);
        f.trigger("Close");
        m.recovery().wait_for_writes();
        QVERIFY(recovery_files(f).isEmpty());
    }

    void written_while_typing_goes_on() {
        MainFixture f;
        Main& m = f.start();
        // Never idle for long enough: only the longest delay writes.
        m.recovery().set_timing(60'000, 300);
        QElapsedTimer t;
        t.start();
        // Keys about 20 ms apart do not let the 60000 ms idle delay run out, so a file can only
        // come from the 300 ms limit. The 5000 ms bound ends the loop if none comes.
        while (recovery_files(f).isEmpty() && t.elapsed() < 5000) {
            QTest::keyClick(f.current()->editor().widget(), Qt::Key_A);
            QTest::qWait(20);
        }
        QCOMPARE(recovery_files(f).size(), 1);
    }

    // Typing on while the copy is taken, before it, behind it and across it, patches the part
    // already copied: the copy gets done however steadily the text changes, and holds the
    // text as it was when it was done. (It used to start over at every edit behind it.)
    void copy_keeps_up_with_edits_data() {
        QTest::addColumn<int>("seed");
        for (int seed = 1; seed <= 4; ++seed) {
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
        }
    }
    void copy_keeps_up_with_edits() {
        QFETCH(int, seed);
        MainFixture f;
        no_startup_document(f);
        Main& m = f.start();
        m.recovery().set_timing(60'000, 60'000);
        m.recovery().set_piece(500);
        QString page;
        for (int i = 0; page.size() < 60'000; ++i) {
            page += QStringLiteral("<tr><td>%1</td><td>caf\u00e9 \U0001F600</td></tr>\n").arg(i);
        }
        f.write("a.htm", page.toUtf8());
        m.open_document(f.path("a.htm"));
        EditorBuffer& e = f.current()->editor();
        QRandomGenerator random{quint32(seed)};
        const auto edit = [&] {
            const int length = e.length();
            const int at = int(random.bounded(length + 1));
            const int kind = int(random.bounded(10));
            e.setSelStart(at);
            if (kind < 5) {  // typing
                e.setSelLength(0);
                e.setSelText(kind == 0 ? QStringLiteral("\n") : QStringLiteral("x"));
            } else if (kind < 7) {  // Backspace or Delete, a few characters
                e.setSelLength(int(random.bounded(1, 4)));
                e.setSelText(QString());
            } else if (kind == 7) {  // a paste, a few pieces long
                e.setSelLength(int(random.bounded(20)));
                e.setSelText(QStringLiteral("<p>pasted</p>\n").repeated(200));
            } else if (kind == 8) {  // a selection of many pieces deleted
                e.setSelLength(int(random.bounded(5000)));
                e.setSelText(QString());
            } else {  // a replacement
                e.setSelLength(int(random.bounded(30)));
                e.setSelText(QStringLiteral("r\u00e9"));
            }
        };
        QTest::keyClicks(e.widget(), "a");  // a change, and the copy starts on its own
        m.recovery().set_timing(0, 0);
        int edits = 0;
        while (m.recovery().texts_taken() == 0 && edits < 5000) {
            edit();
            ++edits;
            QCoreApplication::processEvents();
        }
        QCOMPARE(m.recovery().texts_taken(), 1);
        QVERIFY(edits > 20);  // the copy took many steps, edited in between
        m.recovery().set_timing(60'000, 60'000);
        m.recovery().wait_for_writes();
        const std::optional<RecoveredDocument> doc = only_recovery_file(f);
        QVERIFY(doc.has_value());
        QCOMPARE(doc->text.size(), e.Text().size());
        QVERIFY(doc->text == e.Text());
    }

    // Steady typing in the middle of a large page, a key between every two steps of the copy:
    // the copy is done all the same, at the real size of its pieces.
    void steady_typing_does_not_starve_the_copy() {
        MainFixture f;
        no_startup_document(f);
        Main& m = f.start();
        m.recovery().set_timing(60'000, 60'000);
        QByteArray page;
        while (page.size() < 2'300'000) {
            page +=
                "<tr><td class=\"c\">Caf\xc3\xa9 au lait</td><td><a "
                "href=\"p.htm\">x</a></td></tr>\n";
        }
        f.write("big.htm", page);
        m.open_document(f.path("big.htm"));
        EditorBuffer& e = f.current()->editor();
        e.setSelStart(e.length() / 2);
        QTest::keyClick(e.widget(), Qt::Key_A);
        m.recovery().set_timing(60'000, 0);
        int keys = 0;
        while (m.recovery().texts_taken() == 0 && keys < 2000) {
            QTest::keyClick(e.widget(), Qt::Key_B);
            ++keys;
            QCoreApplication::processEvents();
        }
        QCOMPARE(m.recovery().texts_taken(), 1);
        m.recovery().set_timing(60'000, 60'000);
        m.recovery().wait_for_writes();
        const std::optional<RecoveredDocument> doc = only_recovery_file(f);
        QVERIFY(doc.has_value());
        QVERIFY(doc->text == e.Text());
        QVERIFY(doc->text.contains(QStringLiteral("ab")));
    }

    // The recovery folder removed while the program runs is made again, with this copy's
    // lock, so that its copies go on being written and are not offered to another copy.
    void folder_removed_while_running_is_made_again() {
        MainFixture f;
        no_startup_document(f);
        Main& m = f.start();
        m.recovery().set_timing(20, 200);
        f.trigger("New");
        QTest::keyClicks(f.current()->editor().widget(), "first");
        QTRY_VERIFY(only_recovery_file(f).has_value());
        QVERIFY(QDir(recovery_folder(f)).removeRecursively());
        QTest::keyClicks(f.current()->editor().widget(), " second");
        QTRY_VERIFY(only_recovery_file(f).has_value());
        QCOMPARE(only_recovery_file(f)->text, QStringLiteral("first second"));
        QCOMPARE(QDir(recovery_folder(f)).entryList({"*.lock"}).size(), 1);
        QVERIFY(m.status_message().isEmpty());

        MainFixture other;
        no_startup_document(other);
        qputenv("XDG_STATE_HOME", QFile::encodeName(f.path("state")));
        other.start();
        QVERIFY(other.desktop.list_requests.empty());
    }

    // A copy that cannot be written says so once in the status bar, and again once copies
    // are written again; meanwhile it keeps trying.
    void copy_that_cannot_be_written_data() {
        QTest::addColumn<QString>("in_the_way");
        QTest::newRow("a file where the folder was") << "folder";
        QTest::newRow("a folder where the copy is written") << "copy";
    }
    void copy_that_cannot_be_written() {
        QFETCH(QString, in_the_way);
        MainFixture f;
        no_startup_document(f);
        Main& m = f.start();
        m.recovery().set_timing(20, 200);
        f.trigger("New");
        QTest::keyClicks(f.current()->editor().widget(), "first");
        QTRY_VERIFY(only_recovery_file(f).has_value());
        const QString file = recovery_folder(f) + "/" + recovery_files(f)[0];
        auto* bar = m.findChild<QStatusBar*>(QStringLiteral("StatusBar1"));
        QVERIFY(bar != nullptr);
        QSignalSpy said(bar, &QStatusBar::messageChanged);
        QString blocker;
        if (in_the_way == "folder") {
            QVERIFY(QDir(recovery_folder(f)).removeRecursively());
            blocker = recovery_folder(f);
            QFile plain(blocker);
            QVERIFY(plain.open(QIODevice::WriteOnly));
        } else {
            blocker = file + ".tmp";
            QVERIFY(QDir().mkdir(blocker));
        }
        QTest::keyClicks(f.current()->editor().widget(), " second");
        QTRY_VERIFY(m.status_message().startsWith("Unable to write recovery copies ("));
        QVERIFY(m.status_message().endsWith(")"));
        // More attempts, more typing: nothing more is said.
        QTest::qWait(300);
        QTest::keyClicks(f.current()->editor().widget(), " third");
        QTest::qWait(300);
        QCOMPARE(said.size(), 1);

        if (in_the_way == "folder") {
            QVERIFY(QFile::remove(blocker));
        } else {
            QVERIFY(QDir().rmdir(blocker));
        }
        QTRY_COMPARE(m.status_message(), QStringLiteral("Recovery copies written again"));
        QCOMPARE(said.size(), 2);
        m.recovery().wait_for_writes();
        QTRY_VERIFY(only_recovery_file(f).has_value());
        QCOMPARE(only_recovery_file(f)->text, QStringLiteral("first second third"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(recovery_folder(f)).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0700));
    }

    void start_up_offers_the_files_of_a_gone_copy_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("recover") << 0;
        QTest::newRow("discard") << 1;
        QTest::newRow("close box keeps them") << -1;
    }
    void start_up_offers_the_files_of_a_gone_copy() {
        QFETCH(int, answer);
        MainFixture first;
        crashed_run(first);
        const QString state = first.path("state");

        MainFixture f;
        no_startup_document(f);
        // Has to be set before start(), which is when the folder of the gone copy is looked
        // through.
        qputenv("XDG_STATE_HOME", QFile::encodeName(state));
        f.desktop.answer_list(answer);
        Main& m = f.start();
        QCOMPARE(f.desktop.list_requests.size(), size_t(1));
        const ListQuestion& q = f.desktop.list_requests[0];
        QCOMPARE(q.buttons, QStringList({"&Recover", "&Discard"}));
        QCOMPARE(q.items.size(), 2);
        QVERIFY(q.items.filter(first.path("a.htm")).size() == 1);
        QCOMPARE(q.items.filter("document2").size(), 1);
        // Listed before do_save() below, since a save removes the recovery file of its document.
        const QStringList left = recovery_files(first);
        if (answer == 0) {
            QCOMPARE(m.files_open(), 2);
            // The test does not rely on the order of the recovered documents, so it picks the
            // named one by its file name.
            Child* named = m.documents()[0]->filename == first.path("a.htm") ? m.documents()[0]
                                                                             : m.documents()[1];
            QCOMPARE(named->editor().Text(), QStringLiteral("lost <p>saved</p>\n"));
            QVERIFY(named->datachanged);
            QVERIFY(!named->noname);
            QCOMPARE(named->windowTitle(), first.path("a.htm") + " (Changed)");
            // Saved in the file's own format, and then nothing is left to recover.
            m.set_current_form(named);
            QVERIFY(m.do_save());
            QCOMPARE(first.read("a.htm"), QByteArray("lost <p>saved</p>\r\n"));
            // The files now belong to this copy: they are not offered twice.
            QCOMPARE(left.size(), 2);
        } else {
            QCOMPARE(m.files_open(), 0);
            QCOMPARE(left.size(), answer == 1 ? 0 : 2);
            // Discarded: the gone copy's lock goes with its files.
            QCOMPARE(QDir(recovery_folder(first)).entryList({"*.lock"}).size(),
                     answer == 1 ? 0 : 1);
        }
        f.desktop.verify_all_used();
    }

    // A page of several line-end styles: the copy keeps the style of every break, and the
    // recovered page saves them as the page had them.
    void copies_keep_each_break() {
        MainFixture first;
        no_startup_document(first);
        Main& m = first.start();
        m.recovery().set_timing(20, 200);
        first.write("a.htm", "<p>one</p>\r\n<p>two</p>\n<p>three</p>\n");
        m.open_document(first.path("a.htm"));
        EditorBuffer& e = first.current()->editor();
        e.setSelStart(int(e.Text().indexOf(u't')));
        e.setSelText(QStringLiteral("<hr>\n"));
        QTRY_VERIFY(only_recovery_file(first).has_value());
        const QByteArray typed = "<p>one</p>\r\n<p><hr>\ntwo</p>\n<p>three</p>\n";
        RecoveredDocument doc = *only_recovery_file(first);
        QCOMPARE(doc.text, e.Text());
        QCOMPARE(encode_text_file(doc.text, &doc.format), typed);
        m.recovery().abandon();

        MainFixture f;
        no_startup_document(f);
        qputenv("XDG_STATE_HOME", QFile::encodeName(first.path("state")));
        f.desktop.answer_list(0);
        Main& again = f.start();
        QCOMPARE(again.files_open(), 1);
        QVERIFY(again.do_save());
        QCOMPARE(first.read("a.htm"), typed);
    }

    void recovered_page_keeps_the_identity_of_its_file_data() {
        QTest::addColumn<bool>("link");
        QTest::newRow("file changed since the copy") << false;
        QTest::newRow("name now a link") << true;
    }
    // A recovered page is the file as it was when its copy was written: a save asks when that
    // file has changed since, and when its name has become a symbolic link, never writing
    // through the link.
    void recovered_page_keeps_the_identity_of_its_file() {
        QFETCH(bool, link);
        MainFixture first;
        crashed_run(first);
        const QString page = first.path("a.htm");
        const QString target = first.path("elsewhere.htm");
        first.write("elsewhere.htm", "theirs");
        QVERIFY(QFile::remove(page));
        if (link) {
            QVERIFY(QFile::link(target, page));
        } else {
            first.write("a.htm", "changed meanwhile");
        }

        MainFixture f;
        no_startup_document(f);
        qputenv("XDG_STATE_HOME", QFile::encodeName(first.path("state")));
        f.desktop.answer_list(0);
        Main& m = f.start();
        QCOMPARE(m.files_open(), 2);
        Child* named = m.documents()[0]->filename == page ? m.documents()[0] : m.documents()[1];
        m.set_current_form(named);
        const QByteArray before = link ? "theirs" : "changed meanwhile";
        f.desktop.answer_message(kCancel);
        QVERIFY(!m.do_save());
        const Message& q = f.desktop.messages.back();
        if (link) {
            QCOMPARE(q.text, page + " is now a link to " + target + ". Save writes the page to " +
                                 page + " itself, replacing the link; Cancel keeps both.");
            QCOMPARE(q.buttons, Buttons::SaveCancel);
        } else {
            QCOMPARE(q.text, "The file " + page +
                                 " was changed by another program since it was opened. "
                                 "Overwrite it?");
        }
        QCOMPARE(first.read("a.htm"), before);
        QCOMPARE(QFileInfo(page).isSymLink(), link);

        f.desktop.answer_message(link ? kOk : kYes);
        QVERIFY(m.do_save());
        QVERIFY(!QFileInfo(page).isSymLink());
        QCOMPARE(first.read("a.htm"), QByteArray("lost <p>saved</p>\r\n"));
        QCOMPARE(first.read("elsewhere.htm"), QByteArray("theirs"));
        f.desktop.verify_all_used();
    }

    // Recovered pages go in before the frame shows, at the width they are shown at.
    void recovered_pages_are_laid_out_once() {
        MainFixture first;
        crashed_run(first);
        MainFixture f;
        no_startup_document(f);
        qputenv("XDG_STATE_HOME", QFile::encodeName(first.path("state")));
        f.desktop.answer_list(0);
        FillWatch watch;
        qApp->installEventFilter(&watch);
        // startup() runs before show(), so the pages are filled while the frame is still hidden
        // and the filter is already watching.
        Main m(Services{f.desktop, f.fs, f.store});
        m.startup({});
        m.show();
        QApplication::processEvents();
        qApp->removeEventFilter(&watch);
        QCOMPARE(m.files_open(), 2);
        QList<int> shown;
        for (Child* c : m.documents()) {
            shown.push_back(c->editor().widget()->viewport()->width());
            // Leaves close() nothing unsaved to ask about.
            c->datachanged = false;
        }
        // One entry for each page: a second fill would add an entry, and a fill at another width
        // would differ from the viewport.
        QCOMPARE(watch.filled_at, shown);
        QCOMPARE(watch.relayouts_after_fill, 0);
        m.close();
    }

    void files_of_a_running_copy_or_another_user_are_not_offered() {
        MainFixture running;
        no_startup_document(running);
        Main& r = running.start();
        r.recovery().set_timing(20, 200);
        r.new_document(true);
        QTest::keyClicks(running.current()->editor().widget(), "typing");
        QTRY_COMPARE(recovery_files(running).size(), 1);

        MainFixture crashed;
        crashed_run(crashed);
        const QString state = crashed.path("state");
        // Giving files to another user takes root, so without it this half is skipped. The owner
        // 4242 only has to differ from the user running the test.
        if (::geteuid() == 0) {
            for (const QString& name : recovery_files(crashed)) {
                QCOMPARE(
                    ::chown(QFile::encodeName(recovery_folder(crashed) + "/" + name).constData(),
                            4242, 4242),
                    0);
            }
        }

        // The fake desktop fails the test on any list it was not told to expect.
        MainFixture f;
        no_startup_document(f);
        // The fixture named running is still alive here, so its recovery file belongs to a copy
        // that has not gone.
        qputenv("XDG_STATE_HOME", QFile::encodeName(running.path("state")));
        f.start();
        QVERIFY(f.desktop.list_requests.empty());
        if (::geteuid() == 0) {
            MainFixture g;
            no_startup_document(g);
            qputenv("XDG_STATE_HOME", QFile::encodeName(state));
            g.start();
            QVERIFY(g.desktop.list_requests.empty());
        }
    }

    void termination_signal_saves_everything_and_asks_nothing() {
        MainFixture f;
        no_startup_document(f);
        Main& m = f.start();
        TerminationSignals termination;
        connect(&termination, &TerminationSignals::requested, &m, &Main::end_session);
        f.write("a.htm", "text");
        m.open_document(f.path("a.htm"));
        QTest::keyClicks(f.current()->editor().widget(), "unsaved ");
        f.write("~temp1.htm", "preview");
        m.preview_file = f.path("~temp1.htm");
        m.prefs.initdir = f.dir.path();
        // Emptied so that the initdir found in the store below can only have been written while
        // the session ended.
        f.store.values.clear();
        ::raise(SIGTERM);
        QTRY_VERIFY(only_recovery_file(f).has_value());
        // The typing went in at the start of the opened text; a.htm itself keeps its old bytes, as
        // checked below.
        QCOMPARE(only_recovery_file(f)->text, QStringLiteral("unsaved text"));
        QCOMPARE(f.store.values.value("initdir"), f.dir.path());
        QVERIFY(!QFile::exists(f.path("~temp1.htm")));
        QCOMPARE(f.read("a.htm"), QByteArray("text"));
        QVERIFY(f.desktop.messages.empty());
    }

    // The end of a session can come while a dialog of start-up is open: start-up stops there,
    // nothing more opens, the files offered stay and the preferences read are written back.
    void termination_while_a_start_up_dialog_is_open_data() {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("recovery offer") << "recovery offer";
        QTest::newRow("notice about a file") << "notice";
        QTest::newRow("settings file problem") << "settings";
    }
    void termination_while_a_start_up_dialog_is_open() {
        QFETCH(QString, dialog);
        MainFixture first;
        crashed_run(first);
        MainFixture f;
        no_startup_document(f);
        f.store.values["initdir"] = f.dir.path();
        // Mostly ASCII with a few accented letters and one invalid byte: UTF-8 with a notice.
        f.write("notice.htm", QByteArray(2000, 'a') + "caf\xC3\xA9 cr\xC3\xA8me \xFF");
        f.write("next.htm", "<p>next</p>");
        QStringList args{f.path("next.htm")};
        if (dialog == "recovery offer") {
            qputenv("XDG_STATE_HOME", QFile::encodeName(first.path("state")));
            f.desktop.answer_list(-1);  // what the dialog returns when the session ends
        } else if (dialog == "notice") {
            args.prepend(f.path("notice.htm"));
            f.desktop.answer_message(kOk);
        } else {
            f.store.bad = StoreProblem{f.path("Kalvane.conf"), QStringLiteral("unreadable")};
            f.desktop.answer_message(kOk);
        }
        f.desktop.while_dialog_open = [&f] { f.main().end_session(); };
        Main& m = f.start(args);
        QVERIFY(m.session_over());
        f.desktop.verify_all_used();
        QCOMPARE(f.desktop.list_requests.size() + f.desktop.messages.size(), size_t(1));
        const bool has_notice = dialog == "notice";
        QCOMPARE(m.files_open(), has_notice ? 1 : 0);
        QCOMPARE(recovery_files(first).size(), 2);
        if (dialog == "settings") {
            // Read nothing yet, so nothing to write back.
            QVERIFY(f.store.writes.isEmpty());
        } else {
            QVERIFY(f.store.writes.contains("NewDocAtStartup"));
            QCOMPARE(f.store.values.value("initdir"), f.dir.path());
            QVERIFY(f.store.flushes > 0);
        }
    }

    void termination_cancels_a_running_operation_first() {
        MainFixture f;
        Main& m = f.start();
        TerminationSignals termination;
        connect(&termination, &TerminationSignals::requested, &m, &Main::end_session);
        QTest::keyClicks(f.current()->editor().widget(), "work");
        int reached = 0;
        bool cancelled = false;
        {
            // The operation counts as running until this block ends, so the recovery file is
            // expected only after it.
            Progress::Busy busy(m.progress());
            m.pbar_setup(0, 1000, QStringLiteral("Working"));
            EventPump pump;
            for (int i = 0; i <= 1000 && !cancelled; ++i) {
                reached = i;
                if (i == 5) {
                    ::raise(SIGHUP);
                }
                QTest::qWait(2);
                // Lets the signal raised at step 5 be handled; pbar_val() then reports the cancel,
                // which ends the loop long before 1000.
                pump.pump();
                cancelled = m.pbar_val(i);
                // Nothing is written while the operation still works on its document.
                QVERIFY(recovery_files(f).isEmpty());
            }
            m.progress().unload();
        }
        QVERIFY(cancelled);
        QVERIFY(reached < 1000);
        QTRY_VERIFY(only_recovery_file(f).has_value());
        QCOMPARE(only_recovery_file(f)->text, QStringLiteral("work"));
    }
};

QTEST_MAIN(RecoveryTest)
#include "test_recovery.moc"
