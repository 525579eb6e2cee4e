/*
 * Checks that a start finds out whether another copy runs, and that the file names of a later
 * start end up open in the running one. The first tests call claim_single_instance against a
 * FakeDesktop: true lets the start go on, false ends it. Two tests then launch the real program in
 * child processes that find the lock and the socket through a shared runtime folder. The remaining
 * ones leave out the socket, call HandOff::receive themselves and turn the event loop until Main
 * has opened the waiting names.
 */
#include <QDialog>
#include <QProcess>
#include <QTest>

#include "app/hand_off.h"
#include "app/main_window.h"
#include "convert/progress_window.h"
#include "documents/child.h"
#include "platform/instance_channel.h"
#include "platform/single_instance.h"
#include "support/main_fixture.h"

#include <algorithm>

using namespace kalvane;

namespace {

// The real file system, counting the folder listings asked of it.
class CountingFileSystem : public LocalFileSystem {
  public:
    QStringList list_matching(const QString& folder, const QString& pattern) override {
        ++listings;
        return LocalFileSystem::list_matching(folder, pattern);
    }
    int listings = 0;
};

// Leaves out documents marked noname and sorts the rest, so expected lists must be in text order
// too.
QStringList open_names(Main& m) {
    QStringList names;
    for (Child* c : m.documents()) {
        if (!c->noname) {
            names << c->filename;
        }
    }
    names.sort();
    return names;
}

}  // namespace

class HandOffTest : public QObject {
    Q_OBJECT
  private slots:
    void first_copy_runs_without_a_message() {
        QTemporaryDir dir;
        FakeDesktop desktop;
        SingleInstance instance(dir.path());
        QVERIFY(claim_single_instance(instance, desktop, {"a.htm"}, dir.path()));
        QVERIFY(instance.held());
        QVERIFY(desktop.messages.empty());
    }

    // Both SingleInstance objects live in this process, so the lock has to keep out a second
    // object and not just a second process.
    void second_copy_without_names_is_told_and_ends() {
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QVERIFY(first.acquire());
        FakeDesktop desktop;
        desktop.answer_message(kOk);
        SingleInstance second(dir.path());
        QVERIFY(!claim_single_instance(second, desktop, {}, dir.path()));
        QCOMPARE(desktop.messages.size(), size_t(1));
        QCOMPARE(desktop.messages[0].text, QStringLiteral("Kalvane is already running."));
        QCOMPARE(desktop.messages[0].title, QStringLiteral("Alert"));
        QCOMPARE(desktop.messages[0].icon, Icon::Information);
        desktop.verify_all_used();
    }

    // A running copy that does not answer: the names cannot be handed over, so the user is
    // told that a copy runs rather than left without a word.
    void names_nobody_takes_end_with_the_message() {
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QVERIFY(first.acquire());
        FakeDesktop desktop;
        desktop.answer_message(kOk);
        SingleInstance second(dir.path());
        // first holds the lock, but no HandOff listens on its socket path, so the name finds no
        // taker. Undelivered names do not turn this start into a running copy: the claim still
        // returns false.
        QVERIFY(!claim_single_instance(second, desktop, {"a.htm"}, dir.path(), 300));
        QCOMPARE(desktop.messages.size(), size_t(1));
        QCOMPARE(desktop.messages[0].text, QStringLiteral("Kalvane is already running."));
        desktop.verify_all_used();
    }

    // A plain file stands where the lock's folder should be, so the lock cannot be made whatever
    // rights the test runs with. That differs from a lock already taken: the claim warns and
    // returns true.
    void lock_that_cannot_be_made_is_reported_and_the_start_goes_on() {
        QTemporaryDir dir;
        const QString not_a_folder = dir.filePath("plain");
        QFile f(not_a_folder);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        FakeDesktop desktop;
        desktop.answer_message(kOk);
        SingleInstance instance(not_a_folder);
        QVERIFY(claim_single_instance(instance, desktop, {}, dir.path()));
        QCOMPARE(desktop.messages.size(), size_t(1));
        QCOMPARE(desktop.messages[0].text,
                 QStringLiteral("Kalvane could not create its lock in ") + not_a_folder +
                     QStringLiteral(" (Not a folder); it cannot tell whether another copy runs."));
        QCOMPARE(desktop.messages[0].title, QStringLiteral("Kalvane"));
        QCOMPARE(desktop.messages[0].icon, Icon::Exclamation);
        QCOMPARE(desktop.messages[0].buttons, Buttons::Ok);
        desktop.verify_all_used();
    }

    // The program itself, started a second time with file names, hands them to this copy:
    // names relative to its own working folder, wildcards expanded there.
    void second_start_hands_its_names_to_the_running_copy() {
        MainFixture f;
        // With no document of its own at start-up, files_open counts just the files handed over.
        f.store.values["NewDocAtStartup"] = "False";
        Main& m = f.start();
        QTemporaryDir runtime;
        SingleInstance instance(runtime.path());
        // Holding the lock makes this process the running copy. Both this and listen must come
        // before the child starts, or its names would have nobody to go to.
        QVERIFY(instance.acquire());
        HandOff hand_off(m);
        QVERIFY(hand_off.listen(instance.socket_path()));

        QVERIFY(QDir().mkdir(f.path("work")));
        // b.htm is neither named nor matched by *.txt, so three of the four files open.
        for (const char* name : {"work/a.htm", "work/b.htm", "work/one.txt", "work/two.txt"}) {
            f.write(QString::fromLatin1(name), "x");
        }
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("XDG_CONFIG_HOME", f.path("config"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        second.setProcessEnvironment(env);
        second.setWorkingDirectory(f.path("work"));
        // QProcess uses no shell, so *.txt reaches the program unexpanded.
        second.start(QStringLiteral(KALVANE_PROGRAM), {"a.htm", "*.txt"});
        QVERIFY(second.waitForStarted());
        // It ends on its own, without a message, once this copy took the names.
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 20000);
        // A crashed child is NotRunning too, hence the look at exitStatus. The wait above keeps
        // this process's event loop turning, which matters because the copy taking the names lives
        // in this very process.
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_COMPARE(m.files_open(), 3);
        QCOMPARE(open_names(m), (QStringList{f.path("work/a.htm"), f.path("work/one.txt"),
                                             f.path("work/two.txt")}));
        QVERIFY(hand_off.waiting().isEmpty());
    }

    // Both copies are the program itself: the second start's file opens in the first, whose
    // recent-file list, stored as soon as it changes, shows it.
    void two_copies_of_the_program() {
        QTemporaryDir dir;
        QVERIFY(QDir().mkdir(dir.filePath("runtime")));
        // Mode 0700, as the XDG base directory specification asks of a runtime folder; mkdir alone
        // leaves the rights to the umask.
        QVERIFY(QFile::setPermissions(dir.filePath("runtime"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QDir().mkdir(dir.filePath("work")));
        QFile page(dir.filePath("work/page.htm"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<P>x</P>");
        page.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        // Their recovery folders stay in this test's folder, not in one an earlier test left.
        env.insert("XDG_STATE_HOME", dir.filePath("state"));
        env.insert("QT_QPA_PLATFORM", "offscreen");

        QProcess first;
        first.setProcessEnvironment(env);
        first.setWorkingDirectory(dir.path());
        first.start(QStringLiteral(KALVANE_PROGRAM), {});
        QVERIFY(first.waitForStarted());
        // The socket file is the sign that the first copy is up. Started earlier, the second could
        // race it for the lock and keep the page for itself.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath("runtime/kalvane.socket")), 20000);

        QProcess second;
        second.setProcessEnvironment(env);
        // The first copy runs one folder higher, where there is no page.htm, so the full path
        // looked for below shows that the name was resolved against the sender's folder.
        second.setWorkingDirectory(dir.filePath("work"));
        second.start(QStringLiteral(KALVANE_PROGRAM), {"page.htm"});
        QVERIFY(second.waitForStarted());
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        const QString ini = dir.filePath("config/Kalvane/Kalvane.ini");
        const QString wanted = QStringLiteral("recent0=") + dir.filePath("work/page.htm");
        // Opens the file afresh on each poll and gives false while it does not exist, so the wait
        // covers both its creation and the new entry.
        const auto stored = [&] {
            QFile f(ini);
            return f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).contains(wanted);
        };
        QTRY_VERIFY_WITH_TIMEOUT(stored(), 20000);
        // Killing leaves the first copy no chance to write on its way out; the entry seen above
        // was stored while it ran.
        first.kill();
        first.waitForFinished();
    }

    void names_wait_for_a_long_operation() {
        MainFixture f;
        f.store.values["NewDocAtStartup"] = "False";
        Main& m = f.start();
        f.write("a.htm", "x");
        HandOff hand_off(m);
        // Minimized beforehand, so the last check can tell that the hand-off restores the frame.
        m.showMinimized();
        QTRY_VERIFY(m.isMinimized());
        {
            // The operation lasts as long as busy lives. The closing brace ends it, and the name
            // then opens without another call of receive.
            Progress::Busy busy(m.progress());
            hand_off.receive({f.path("a.htm")});
            // Events are handled during this wait, so a name opened too early would show in the
            // count.
            QTest::qWait(500);
            QCOMPARE(m.files_open(), 0);
            QCOMPARE(hand_off.waiting(), QStringList{f.path("a.htm")});
        }
        QTRY_COMPARE(m.files_open(), 1);
        QCOMPARE(open_names(m), QStringList{f.path("a.htm")});
        // The frame comes to the front with them.
        QVERIFY(!m.isMinimized());
    }

    void names_wait_for_a_modal_dialog() {
        MainFixture f;
        f.store.values["NewDocAtStartup"] = "False";
        Main& m = f.start();
        f.write("a.htm", "x");
        f.write("b.htm", "x");
        HandOff hand_off(m);
        QDialog dialog(&m);
        // Modality has to be set before the dialog is shown. show() returns at once, whereas
        // exec() would hold the test in the dialog's own loop before receive is reached.
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        QVERIFY(QApplication::activeModalWidget() == &dialog);
        hand_off.receive({f.path("a.htm")});
        // Arrives while the first name still waits, and must add to it rather than replace it:
        // both files open after the dialog closes.
        hand_off.receive({f.path("b.htm")});
        QTest::qWait(500);
        QCOMPARE(m.files_open(), 0);
        dialog.close();
        QTRY_COMPARE(m.files_open(), 2);
        QCOMPARE(open_names(m), (QStringList{f.path("a.htm"), f.path("b.htm")}));
    }

    // Thousands of names into a large folder, most of which match nothing: each folder is
    // listed once per hand-off, not once per name.
    void each_folder_is_listed_once_per_hand_off() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("other"));
        for (int i = 0; i < 2000; ++i) {
            QFile file(dir.filePath(QStringLiteral("page%1.htm").arg(i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QFile other(dir.filePath("other/x.txt"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        FakeDesktop desktop;
        CountingFileSystem fs;
        MemoryStore store;
        store.values["NewDocAtStartup"] = "False";
        Main m(Services{desktop, fs, store});
        m.startup({});
        HandOff hand_off(m);
        QStringList names;
        for (int i = 0; i < 1000; ++i) {
            names << dir.filePath(QStringLiteral("missing%1.htm").arg(i));
        }
        // PAGE7.HTM finds page7.htm despite its case. The ? stands for exactly one character, so
        // page1?.htm gives page10 to page19 but neither page1 nor page100. With other/x.txt that
        // makes 1 + 10 + 1 = 12 documents.
        names << dir.filePath("PAGE7.HTM") << dir.filePath("page1?.htm")
              << dir.filePath("other/*.txt");
        // Drops whatever start-up listed. The 1003 names below lie in two folders, dir and other,
        // hence the 2 expected.
        fs.listings = 0;
        hand_off.receive(names);
        QTRY_VERIFY(hand_off.waiting().isEmpty());
        QCOMPARE(fs.listings, 2);
        QStringList expected{dir.filePath("other/x.txt"), dir.filePath("page7.htm")};
        for (int i = 10; i < 20; ++i) {
            expected << dir.filePath(QStringLiteral("page%1.htm").arg(i));
        }
        expected.sort();
        QCOMPARE(open_names(m), expected);

        // A later hand-off sees the folder as it is by then.
        QFile late(dir.filePath("missing3.htm"));
        QVERIFY(late.open(QIODevice::WriteOnly));
        late.close();
        // missing0 to missing9 share one folder, so one listing more makes 3. Only missing3.htm
        // exists by now, which takes the 12 open documents to 13.
        hand_off.receive(names.mid(0, 10));
        QTRY_COMPARE(m.files_open(), 13);
        QCOMPARE(fs.listings, 3);
        for (Child* c : m.documents()) {
            c->datachanged = false;
        }
        m.close();
    }

    // Many files are opened a slice at a time, events handled in between.
    void names_open_in_slices_between_events() {
        MainFixture f;
        f.store.values["NewDocAtStartup"] = "False";
        Main& m = f.start();
        HandOff hand_off(m);
        QStringList names;
        for (int i = 0; i < 3 * HandOff::kOpensPerSlice; ++i) {
            // Padding to two digits makes text order equal number order, p02 before p10, so names
            // needs no sorting before the final comparison. This holds for up to 100 files.
            const QString name = QStringLiteral("p%1.htm").arg(i, 2, 10, QLatin1Char('0'));
            f.write(name, "x");
            names << f.path(name);
        }
        hand_off.receive(names);
        QList<int> seen;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] { seen << m.files_open(); });
        // With an interval of 0 the timer fires whenever the event loop gets its turn, sampling
        // the count between slices.
        watch.start(0);
        QTRY_COMPARE(m.files_open(), int(names.size()));
        watch.stop();
        // Had the files all opened within one event, the samples could hold only 0 and the full
        // count; a value strictly between shows that events ran midway.
        QVERIFY2(
            std::any_of(seen.begin(), seen.end(), [&](int n) { return n > 0 && n < names.size(); }),
            qPrintable(QStringLiteral("open documents seen between events: %1")
                           .arg(QString::number(seen.size()))));
        QCOMPARE(open_names(m), names);
    }
};

QTEST_MAIN(HandOffTest)
#include "test_hand_off.moc"
