/*
 * Runs LocalFileSystem on real files in a temporary directory that each test makes for itself.
 * Most tests look at the disk as well as the returned value, because a refused operation must also
 * leave existing files as they were. The tests share no files, but the one that forces a failed
 * write changes the file size limit and a signal handler for the whole process, and must put both
 * back before it checks anything.
 */
#include <sys/resource.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

#include "platform/file_system.h"

using namespace kalvane;

namespace {

// Closing happens when f goes out of scope, so the bytes are on file before the caller's next
// line. QVERIFY returns from this helper only, not from the test that called it.
void put(const QString& path, const QByteArray& data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The marker text keeps a file that cannot be opened apart from an empty one in a comparison.
QByteArray get(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

// Creating and renaming without ever replacing a file, file identity and the execute bit.
class TestFileSystemExclusive : public QObject {
    Q_OBJECT
  private slots:
    void create_new_never_writes_over_a_file() {
        QTemporaryDir dir;
        LocalFileSystem fs;
        const QString path = dir.filePath("~temp0.htm");
        QString error;
        QCOMPARE(fs.create_new(path, "first", &error), Created::Yes);
        QCOMPARE(get(path), QByteArray("first"));
        QCOMPARE(fs.create_new(path, "second", &error), Created::NameTaken);
        QVERIFY(!error.isEmpty());
        QCOMPARE(get(path), QByteArray("first"));
        // A dangling symbolic link is not followed to create its target.
        QVERIFY(QFile::link(dir.filePath("nowhere"), dir.filePath("link.htm")));
        // An existence check that follows links would call this name free, since the target is
        // absent. The link itself has to count as taken.
        QCOMPARE(fs.create_new(dir.filePath("link.htm"), "x", &error), Created::NameTaken);
        QVERIFY(!QFile::exists(dir.filePath("nowhere")));
    }

    void create_new_reports_why_it_failed() {
        QTemporaryDir dir;
        LocalFileSystem fs;
        QString error;
        // The directory "gone" does not exist, which must be told apart from a name clash: Failed,
        // not NameTaken.
        QCOMPARE(fs.create_new(dir.filePath("gone/~temp0.htm"), "x", &error), Created::Failed);
        QVERIFY2(error.contains("No such file", Qt::CaseInsensitive), qPrintable(error));
    }

    // A write that fails part way (the disk is full, here the process may not write that
    // much) leaves no partial file behind.
    void create_new_leaves_nothing_after_a_failed_write() {
        QTemporaryDir dir;
        LocalFileSystem fs;
        rlimit old_limit{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
        // Only the soft limit is lowered. With the hard limit untouched, an ordinary process may
        // raise the soft one again.
        rlimit small = old_limit;
        small.rlim_cur = 4096;
        // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it
        // lets the write return an error instead.
        auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QString error;
        const Created created =
            fs.create_new(dir.filePath("big.htm"), QByteArray(100000, 'x'), &error);
        // Restored ahead of the checks, since a failing QCOMPARE returns at once and would leave
        // later tests with the 4096 byte limit.
        setrlimit(RLIMIT_FSIZE, &old_limit);
        std::signal(SIGXFSZ, old_handler);
        QCOMPARE(created, Created::Failed);
        QVERIFY(!error.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{});
    }

    void rename_no_replace() {
        QTemporaryDir dir;
        LocalFileSystem fs;
        put(dir.filePath("A.GIF"), "a");
        put(dir.filePath("b.gif"), "b");
        QString error;
        QVERIFY(!fs.rename_no_replace(dir.filePath("A.GIF"), dir.filePath("b.gif"), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(get(dir.filePath("b.gif")), QByteArray("b"));
        QCOMPARE(get(dir.filePath("A.GIF")), QByteArray("a"));
        // The names differ only in case, and the new one must not be refused as taken.
        QVERIFY(fs.rename_no_replace(dir.filePath("A.GIF"), dir.filePath("a.gif"), &error));
        QCOMPARE(get(dir.filePath("a.gif")), QByteArray("a"));
        QVERIFY(!QFile::exists(dir.filePath("A.GIF")));
        QVERIFY(!fs.rename_no_replace(dir.filePath("missing"), dir.filePath("c.gif"), &error));
    }

    void same_file_and_executable() {
        QTemporaryDir dir;
        LocalFileSystem fs;
        put(dir.filePath("a"), "x");
        // Both files hold the same byte, so comparing contents could not tell a from b.
        put(dir.filePath("b"), "x");
        QVERIFY(QFile::link(dir.filePath("a"), dir.filePath("link")));
        QVERIFY(fs.same_file(dir.filePath("a"), dir.filePath("link")));
        QVERIFY(fs.same_file(dir.filePath("a"), dir.path() + "/./a"));
        QVERIFY(!fs.same_file(dir.filePath("a"), dir.filePath("b")));
        QVERIFY(!fs.same_file(dir.filePath("a"), dir.filePath("missing")));

        QVERIFY(!fs.is_executable(dir.filePath("a")));
        QFile::setPermissions(dir.filePath("a"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(fs.is_executable(dir.filePath("a")));
        // A directory normally carries execute bits too, meaning search permission, yet must not
        // count as executable.
        QVERIFY(!fs.is_executable(dir.path()));
        QVERIFY(!fs.is_executable(dir.filePath("missing")));
    }
};

QTEST_GUILESS_MAIN(TestFileSystemExclusive)
#include "test_file_system_exclusive.moc"
