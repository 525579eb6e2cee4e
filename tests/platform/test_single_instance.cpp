/*
 * Checks that SingleInstance lets one holder at a time own the file kalvane.lock in a folder.
 * Several objects within this one process play the part of several program copies; each asks with
 * acquire(), and release() or destruction gives the lock up. After a refusal, another_copy_runs()
 * separates a lock that is taken from one that could not be created, and failure_reason() explains
 * the second case. The tests also forge lock files with chosen contents and ages, to cover what
 * crashed or half-finished starts leave behind.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QtTest>

#include "platform/single_instance.h"

using namespace kalvane;

class TestSingleInstance : public QObject {
    Q_OBJECT
  private slots:
    void second_copy_is_refused_while_first_runs();
    void lock_of_a_crashed_run_does_not_block();
    void lock_of_a_running_process_blocks_however_old();
    void unwritten_lock_left_behind_is_taken_over_data();
    void unwritten_lock_left_behind_is_taken_over();
    void unwritten_lock_still_held_blocks();
    void lock_that_cannot_be_made_is_not_a_running_copy_data();
    void lock_that_cannot_be_made_is_not_a_running_copy();
    void lock_lives_in_the_users_runtime_folder();
    void runtime_folder_of_someone_else_is_not_used();
};

namespace {

// Makes a file that looks age_secs seconds old. A failed QVERIFY in here returns from this helper
// alone: the test is marked as failed, but its caller runs on.
void write_file(const QString& path, const QByteArray& bytes, qint64 age_secs) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // The bytes must reach the file before its time is set, since a later write would make it look
    // new again.
    QVERIFY(f.flush());
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-age_secs),
                          QFileDevice::FileModificationTime));
}

}  // namespace

void TestSingleInstance::second_copy_is_refused_while_first_runs() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Held by pointer so that it can be destroyed halfway through the test while the second object
    // lives on.
    auto first = std::make_unique<SingleInstance>(dir.path());
    SingleInstance second(dir.path());

    QVERIFY(first->acquire());
    QVERIFY(first->acquire());  // asking again keeps it
    QVERIFY(QFile::exists(dir.filePath("kalvane.lock")));
    // Both objects share one process id, so the refusal cannot rest on the id in the file being a
    // foreign one.
    QVERIFY(!second.acquire());
    QVERIFY(!second.held());

    first.reset();  // the first copy ends
    QVERIFY(!QFile::exists(dir.filePath("kalvane.lock")));
    // An object that was refused once may ask again and succeed when the lock is free.
    QVERIFY(second.acquire());
    QVERIFY(second.held());

    SingleInstance third(dir.path());
    QVERIFY(!third.acquire());
    // Giving the lock up by hand must work as well as ending the object, which stays alive here.
    second.release();
    QVERIFY(third.acquire());
}

// A copy that crashed leaves its lock file behind; the process it names no longer exists.
void TestSingleInstance::lock_of_a_crashed_run_does_not_block() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("kalvane.lock");

    // A process id that surely ended: a short child that has been waited for.
    QProcess child;
    child.start(QStringLiteral("true"), {});
    // Without a child there is no dead process id to test with, so the case is skipped rather than
    // failed.
    if (!child.waitForStarted())
        QSKIP("cannot start a child process");
    // Must be read before the wait, because QProcess reports 0 once the process has ended.
    const qint64 dead_pid = child.processId();
    // The wait also reaps the child; until then its id would still name a process entry in the
    // system.
    QVERIFY(child.waitForFinished());

    QByteArray contents;
    {
        // A real lock serves as the pattern, so the forged file follows the true format apart from
        // its process id. The model removes its own file at the end of the block.
        SingleInstance model(dir.path());
        QVERIFY(model.acquire());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        contents = f.readAll();
    }
    const qsizetype end_of_pid = contents.indexOf('\n');
    QVERIFY(end_of_pid > 0);
    // Swaps the first line and keeps the rest from the line feed on: "4711\nrest" with dead id
    // 5208 becomes "5208\nrest".
    contents = QByteArray::number(dead_pid) + contents.mid(end_of_pid);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(contents);
    }
    // An hour-old lock: age alone must not matter, only that its process is gone.
    QFile f(path);
    // ReadWrite keeps the contents, whereas WriteOnly would truncate them. The time is set after
    // the writing because writing renews it.
    QVERIFY(f.open(QIODevice::ReadWrite));
    f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    f.close();

    SingleInstance next(dir.path());
    QVERIFY(next.acquire());
}

void TestSingleInstance::lock_of_a_running_process_blocks_however_old() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SingleInstance first(dir.path());
    QVERIFY(first.acquire());
    QFile f(dir.filePath("kalvane.lock"));
    // Opened for both reading and writing so that the holder's contents stay as they are while the
    // time changes.
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(
        f.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    f.close();

    SingleInstance second(dir.path());
    QVERIFY(!second.acquire());
}

// A start that died before writing its lock leaves an empty or garbled file that nothing
// holds; one that is being written this very moment is left alone.
void TestSingleInstance::unwritten_lock_left_behind_is_taken_over_data() {
    // The age is in seconds, and taken tells whether acquire() should succeed. The first and last
    // rows differ in age alone, so age decides for an empty file.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("age");
    QTest::addColumn<bool>("taken");
    QTest::newRow("empty") << QByteArray() << 3600 << true;
    QTest::newRow("garbled") << QByteArray("\x01\x02garbage") << 3600 << true;
    QTest::newRow("empty, just made") << QByteArray() << 0 << false;
}

void TestSingleInstance::unwritten_lock_left_behind_is_taken_over() {
    QFETCH(QByteArray, content);
    QFETCH(int, age);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    write_file(dir.filePath("kalvane.lock"), content, age);
    SingleInstance next(dir.path());
    QCOMPARE(next.acquire(), taken);
    // A fresh empty file counts as another copy in the middle of starting, so the refusal is
    // reported that way and not as a failure with a reason.
    QCOMPARE(next.another_copy_runs(), !taken);
    QVERIFY(next.failure_reason().isEmpty());
}

void TestSingleInstance::unwritten_lock_still_held_blocks() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("kalvane.lock");
    write_file(path, QByteArray(), 3600);
    // The lock a running copy keeps on its lock file for the whole run.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    SingleInstance next(dir.path());
    // At an hour old and empty, this file would be taken over as in the rows above; the held flock
    // is what prevents it.
    QVERIFY(!next.acquire());
    QVERIFY(next.another_copy_runs());
    // A refused attempt must not delete the file that the holder still has locked.
    QVERIFY(QFile::exists(path));
    ::close(fd);
    // Closing the descriptor dropped the flock, so the same object now gets the lock.
    QVERIFY(next.acquire());
}

void TestSingleInstance::lock_that_cannot_be_made_is_not_a_running_copy_data() {
    QTest::addColumn<QString>("folder");  // below the temporary folder
    QTest::addColumn<QString>("reason");
    // This folder does not exist, while "plain" in the next row is a file that the test creates.
    QTest::newRow("missing folder") << "gone/deeper"
                                    << "No such folder";
    QTest::newRow("a file, not a folder") << "plain"
                                          << "Not a folder";
}

void TestSingleInstance::lock_that_cannot_be_made_is_not_a_running_copy() {
    QFETCH(QString, folder);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    write_file(dir.filePath("plain"), "x", 0);
    SingleInstance instance(dir.filePath(folder));
    QVERIFY(!instance.acquire());
    // Telling the user that another copy runs would be wrong here, so the two kinds of refusal
    // must stay apart.
    QVERIFY(!instance.another_copy_runs());
    QCOMPARE(instance.failure_reason(), reason);
    QCOMPARE(instance.folder(), dir.filePath(folder));
}

void TestSingleInstance::lock_lives_in_the_users_runtime_folder() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray old = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    // The folder is settled in the constructor. The variable can therefore be put back at once,
    // before a failing check could leave the test early and the changed value in place.
    SingleInstance instance;
    qputenv("XDG_RUNTIME_DIR", old);
    QCOMPARE(instance.folder(), dir.path());
    QCOMPARE(instance.lock_path(), dir.filePath("kalvane.lock"));
    QCOMPARE(instance.socket_path(), dir.filePath("kalvane.socket"));
    QVERIFY(instance.acquire());
}

// A runtime folder that belongs to someone else is no place for the lock, nor a reason to fall
// back to a folder shared by all users.
void TestSingleInstance::runtime_folder_of_someone_else_is_not_used() {
    // Only a privileged user may give a folder away with chown, so other users skip this case.
    if (::geteuid() != 0)
        QSKIP("needs to hand a folder to another user");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString foreign = dir.filePath("foreign");
    QVERIFY(QDir().mkdir(foreign));
    // The id just has to differ from that of the user running the test, which is 0 here.
    QCOMPARE(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    const QByteArray old = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(foreign));
    SingleInstance instance;
    qputenv("XDG_RUNTIME_DIR", old);
    QVERIFY(instance.folder() != foreign);
    // The system's fallback is the user's own and private; without one no lock is made.
    const QFileInfo folder(instance.folder());
    // The fallback folder may be absent on a given system; its owner and access are checked where
    // it exists.
    if (folder.exists()) {
        QCOMPARE(folder.ownerId(), ::geteuid());
        // Keeps the read and write bits of group and others and expects none of them to be set.
        QCOMPARE(folder.permissions() &
                     (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
                 QFile::Permissions());
    }
    QVERIFY(!QFile::exists(foreign + "/kalvane.lock"));
    QVERIFY(!QFile::exists(QDir::tempPath() + "/kalvane.lock"));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
