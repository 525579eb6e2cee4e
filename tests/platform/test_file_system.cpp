/*
 * Runs LocalFileSystem against real files in temporary folders and checks both its answers and
 * what is left on the disk: content, identity and stray files. The fixtures are written and read
 * back through Qt or plain system calls, so a fault in the class cannot hide itself. initTestCase
 * first points the state folder at a temporary one, where the tests of writing in place later look
 * for leftover backup copies. Failures come from the system itself: a locked folder, a file size
 * limit, a full device. Such limits and locks are lifted before the results are checked, because a
 * failed check returns from the test at once.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QProcess>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/file_replacement.h"
#include "platform/file_system.h"

using namespace kalvane;

namespace {

// A failed check here returns from put alone: the test is marked as failed, but its caller runs
// on. The file is closed on return, so the data is on hand for the code under test.
void put(const QString& path, const QByteArray& data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), data.size());
}

// The marker text stands for a file that cannot be opened, so a missing file does not compare
// equal to an empty one and the failure message shows what happened.
QByteArray get(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return f.readAll();
}

}  // namespace

class TestFileSystem : public QObject {
    Q_OBJECT
  private slots:
    void wildcards_data();
    void wildcards();
    void lists_plain_visible_files_data();
    void lists_plain_visible_files();
    void names_that_are_not_utf8();
    void reads_whole_files();
    void write_replaces_content();
    void write_keeps_permissions();
    void write_goes_through_symbolic_link();
    void links_are_replaced_never_written_through_data();
    void links_are_replaced_never_written_through();
    void copy_file_in_slices_can_be_stopped();
    void full_disk_write_tells_no_space();
    // Qt Test runs this slot before the others, wherever it stands in the list.
    void initTestCase();
    void write_in_read_only_folder_goes_in_place();
    void write_keeps_identity_data();
    void write_keeps_identity();
    void failed_in_place_write_puts_the_backup_back();
    void read_reasons_data();
    void read_reasons();
    void failed_write_part_way_keeps_old_file();
    void copy_and_rename();
    void copy_file_keeps_the_time_and_fails_safely();
    void read_head_reads_at_most_max();
    void canonical_names();
    void size_and_existence();
};

void TestFileSystem::wildcards_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("match");

    QTest::newRow("star dot star, dotted name") << "a.htm"
                                                << "*.*" << true;
    // The pattern *.* takes names without a dot too, so it cannot be matched literally as
    // "something, a dot, something". The row with a*.* and abc asks the same behind a prefix.
    QTest::newRow("star dot star, name without dot") << "README"
                                                     << "*.*" << true;
    QTest::newRow("star dot star, several dots") << "a.b.c"
                                                 << "*.*" << true;
    QTest::newRow("star alone") << "anything.txt"
                                << "*" << true;
    QTest::newRow("extension ignores case") << "a.htm"
                                            << "*.HTM" << true;
    QTest::newRow("name ignores case") << "INDEX.HTML"
                                       << "index.*" << true;
    // Case has to be ignored beyond ASCII, which a byte-wise comparison of the UTF-8 names would
    // not do.
    QTest::newRow("accented letters ignore case")
        << QString::fromUtf8("É.htm") << QString::fromUtf8("é.htm") << true;
    QTest::newRow("other extension") << "a.html"
                                     << "*.htm" << false;
    QTest::newRow("prefix extension") << "a.htm"
                                      << "*.html" << false;
    QTest::newRow("question mark is one character") << "a1.htm"
                                                    << "a?.htm" << true;
    QTest::newRow("question mark needs a character") << "a.htm"
                                                     << "a?.htm" << false;
    QTest::newRow("question mark not two") << "a12.htm"
                                           << "a?.htm" << false;
    QTest::newRow("exact name") << "page.htm"
                                << "page.htm" << true;
    QTest::newRow("exact name, longer file") << "page.html"
                                             << "page.htm" << false;
    // The star has to grow over XbX before c.txt fits the rest of the name.
    QTest::newRow("star in the middle backtracks") << "aXbXc.txt"
                                                   << "a*c.txt" << true;
    // The first star covers "index." and the second "up", so the matcher has to find the place of
    // "back" by itself.
    QTest::newRow("two stars") << "index.backup.htm"
                               << "*back*.htm" << true;
    QTest::newRow("star needs the rest") << "abc"
                                         << "a*d" << false;
    QTest::newRow("prefix star dot star, no extension") << "abc"
                                                        << "a*.*" << true;
    QTest::newRow("prefix star dot star, wrong start") << "xbc"
                                                       << "a*.*" << false;
    QTest::newRow("dot star on dotted name") << "x.htm"
                                             << "x.*" << true;
    // An empty pattern is not a wish for everything: it does not match a name that has characters.
    QTest::newRow("empty pattern") << "a"
                                   << "" << false;
}

void TestFileSystem::wildcards() {
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    QFETCH(bool, match);
    QCOMPARE(wildcard_match(name, pattern), match);
}

void TestFileSystem::lists_plain_visible_files_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("names");
    // The names come back in the order of their character codes, capitals before small letters, so
    // B.HTM and README stand before a.htm.
    QTest::newRow("everything") << "*.*" << QStringList{"B.HTM", "README", "a.htm", "c.txt"};
    QTest::newRow("star") << "*" << QStringList{"B.HTM", "README", "a.htm", "c.txt"};
    QTest::newRow("pages in either case") << "*.htm" << QStringList{"B.HTM", "a.htm"};
    QTest::newRow("upper-case pattern") << "*.HTM" << QStringList{"B.HTM", "a.htm"};
    // The pattern ignores case, but the list gives the name as it is spelled on the disk.
    QTest::newRow("one name") << "c.TXT" << QStringList{"c.txt"};
    QTest::newRow("nothing") << "*.gif" << QStringList{};
}

void TestFileSystem::lists_plain_visible_files() {
    QFETCH(QString, pattern);
    QFETCH(QStringList, names);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The hidden file, the folder and the broken link made here all have names that fit *.htm, so
    // only their kind keeps them out of the lists.
    for (const char* n : {"a.htm", "B.HTM", "c.txt", "README", ".hidden.htm"})
        put(dir.filePath(n), "x");
    QVERIFY(QDir(dir.path()).mkdir("folder.htm"));
    QVERIFY(QFile::link(dir.filePath("missing"), dir.filePath("broken.htm")));

    LocalFileSystem fs;
    QCOMPARE(fs.list_matching(dir.path(), pattern), names);
}

void TestFileSystem::names_that_are_not_utf8() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    // A lone \xE9 or \xFF is not valid UTF-8, so these names are made with plain system calls: a
    // QString could not carry the bytes to the disk unchanged. The name with \xC3\xA9 is valid and
    // serves as the counterexample.
    for (const char* n : {"a\xFF", "B\xE9.GIF", ".h\xE9", "ok.txt", "caf\xC3\xA9.htm"}) {
        const int fd = ::open((folder + n).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    // The folder with a bad name, like the hidden .h\xE9, must be missing from both lists below.
    QCOMPARE(::mkdir((folder + "d\xE9").constData(), 0755), 0);
    LocalFileSystem fs;
    // The listing leaves them out; they are told apart, in the order of their bytes.
    QCOMPARE(fs.list_matching(dir.path(), "*.*"), (QStringList{"caf\u00e9.htm", "ok.txt"}));
    // B is 0x42 and a is 0x61, which gives this order. The undecodable byte shows as U+FFFD, so
    // these strings are for display and do not lead back to the file.
    QCOMPARE(fs.undecodable_names(dir.path()), (QStringList{"B\uFFFD.GIF", "a\uFFFD"}));
    QVERIFY(fs.undecodable_names(dir.filePath("missing")).isEmpty());
    QVERIFY(fs.is_folder(dir.path()));
    QVERIFY(!fs.is_folder(dir.filePath("ok.txt")));
}

void TestFileSystem::reads_whole_files() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The length is given because the text holds a zero byte: 4 + 2 + 4 + 1 + 5 = 16. Without it
    // the array would end after "next", and the test would not show that line ends and zeros are
    // read unchanged.
    const QByteArray data("line\r\nnext\0after", 16);
    put(dir.filePath("f.bin"), data);

    LocalFileSystem fs;
    QCOMPARE(fs.read_file(dir.filePath("f.bin")), std::optional<QByteArray>(data));
    QVERIFY(!fs.read_file(dir.filePath("none")).has_value());
    // A folder gives no value at all, which a caller can tell from the empty array of an empty
    // file.
    QVERIFY(!fs.read_file(dir.path()).has_value());
}

void TestFileSystem::write_replaces_content() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("page.htm");
    LocalFileSystem fs;

    QVERIFY(fs.write_file(path, "first version, longer"));
    QCOMPARE(get(path), QByteArray("first version, longer"));
    // The second text is shorter on purpose: if the old file were overwritten without being cut,
    // the tail of the first version would remain.
    QVERIFY(fs.write_file(path, "second"));
    QCOMPARE(get(path), QByteArray("second"));
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"page.htm"});
}

void TestFileSystem::write_keeps_permissions() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("script.cgi");
    put(path, "old");
    // This is mode 0750, with execute bits and nothing for others, so it differs from what a newly
    // created data file would normally get.
    const QFile::Permissions perms =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup;
    QVERIFY(QFile::setPermissions(path, perms));

    LocalFileSystem fs;
    QVERIFY(fs.write_file(path, "new"));
    QCOMPARE(get(path), QByteArray("new"));
    // The User flags tell what the running user may do and are worked out from the others when
    // read. They were not part of perms, so they are masked out before comparing.
    QCOMPARE(QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             perms);
}

void TestFileSystem::write_goes_through_symbolic_link() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("real"));
    const QString target = dir.filePath("real/page.htm");
    const QString link = dir.filePath("link.htm");
    put(target, "old");
    QVERIFY(QFile::link(target, link));

    LocalFileSystem fs;
    QVERIFY(fs.write_file(link, "new"));
    // Had the write replaced the name it was given, link.htm would now be a plain file and the
    // target would still hold the old text.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    QCOMPARE(get(target), QByteArray("new"));
    // The temporary file went into the target's folder, not the link's.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{"link.htm"});
}

void TestFileSystem::initTestCase() {
    // Backup copies go to the state folder; keep them out of the real one.
    static QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
}

namespace {

// Makes folder refuse new entries, for root too where the file system allows it.
bool lock_folder(const QString& folder, bool lock) {
    // Permission bits do not stop root, so the immutable flag is set instead. Where chattr is
    // missing or the file system refuses the flag, the result is false and the caller skips its
    // test. The same function has to unlock the folder again, or the temporary folder around it
    // cannot be removed.
    if (::geteuid() == 0) {
        return QProcess::execute("chattr", {lock ? "+i" : "-i", folder}) == 0;
    }
    return QFile::setPermissions(folder,
                                 lock ? QFile::ReadOwner | QFile::ExeOwner
                                      : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Tells whether a name still leads to the same file: a write in place keeps the number, while a
// new file renamed over the old one brings its own. A failed stat gives 0, so callers check the
// content as well.
ino_t inode_of(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// A POSIX access ACL granting user 4242 read access: version 2, then (tag, perm, id) entries.
QByteArray acl_with_extra_user() {
    QByteArray acl;
    // Puts out the low byte first, as the format asks on a machine of either byte order: 4242 is
    // 0x1092 and becomes 92 10 00 00.
    const auto u32 = [&acl](quint32 v) {
        for (int k = 0; k < 4; ++k)
            acl.append(char(v >> (8 * k)));
    };
    // An entry takes 8 bytes: two for the tag, two for the permissions, four for the id.
    const auto entry = [&](quint16 tag, quint16 perm, quint32 id) {
        acl.append(char(tag & 0xFF)).append(char(tag >> 8));
        acl.append(char(perm & 0xFF)).append(char(perm >> 8));
        u32(id);
    };
    u32(2);
    // Entries without a named user or group carry 0xFFFFFFFF as their id. The tags go up from
    // entry to entry, the order in which the system gives them back, so the test can compare the
    // bytes directly.
    entry(0x01, 6, 0xFFFFFFFF);  // owner rw
    entry(0x02, 4, 4242);        // user 4242 r
    entry(0x04, 4, 0xFFFFFFFF);  // group r
    // A list that names a user needs a mask, which caps what that user and the group get. It also
    // stands in the group bits of the file mode, so this list shows as 0640.
    entry(0x10, 4, 0xFFFFFFFF);  // mask r
    entry(0x20, 0, 0xFFFFFFFF);  // others none
    // Four bytes of version and five entries of eight make 44 bytes.
    return acl;
}

}  // namespace

void TestFileSystem::write_in_read_only_folder_goes_in_place() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The locked folder lies inside the temporary one, so that unlocking it is enough for the
    // clean-up to work.
    const QString folder = dir.filePath("ro");
    QVERIFY(QDir(dir.path()).mkdir("ro"));
    const QString path = folder + "/page.htm";
    put(path, "old content");
    const ino_t inode = inode_of(path);
    // With no new entries allowed, a temporary file cannot be made beside the page, which leaves
    // overwriting the page itself as the way to save.
    if (!lock_folder(folder, true)) {
        QSKIP("cannot make a folder read-only here");
    }
    LocalFileSystem fs;
    const bool written = fs.write_file(path, "new content, longer than before");
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // The listing is taken and the folder unlocked before the first check: a failed check returns
    // at once and would leave behind a folder that cannot be deleted.
    lock_folder(folder, false);
    QVERIFY(written);
    QCOMPARE(get(path), QByteArray("new content, longer than before"));
    // The same inode shows that the old file was written into and not replaced.
    QCOMPARE(inode_of(path), inode);
    QCOMPARE(left, QStringList{"page.htm"});
    // The backup copy in the state folder is gone again.
    QCOMPARE(QDir(fs.state_folder()).entryList(QDir::Files), QStringList());
}

void TestFileSystem::write_keeps_identity_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("hard links") << "links";
    QTest::newRow("owner and group") << "owner";
    QTest::newRow("extended attribute") << "xattr";
    QTest::newRow("access control list") << "acl";
}

void TestFileSystem::write_keeps_identity() {
    QFETCH(QString, what);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("page.htm");
    put(path, "old");
    const QByteArray native = QFile::encodeName(path);
    // With a second name on the file, a replacement by rename would leave other.htm with the old
    // text. Saving has to write into the shared file.
    if (what == "links") {
        QCOMPARE(
            ::link(native.constData(), QFile::encodeName(dir.filePath("other.htm")).constData()),
            0);
    } else if (what == "owner") {
        if (::geteuid() != 0) {
            QSKIP("only root may give a file to another user");
        }
        // The ids need not belong to an account. They differ from root's, so a file made anew
        // without restoring its owner would show.
        QCOMPARE(::chown(native.constData(), 4242, 4343), 0);
    } else if (what == "xattr") {
        // The value is stored as three bytes without a closing zero, and the same length is
        // expected back below.
        if (::setxattr(native.constData(), "user.origin", "cam", 3, 0) != 0) {
            QSKIP("no user attributes on this file system");
        }
    } else {
        const QByteArray acl = acl_with_extra_user();
        if (::setxattr(native.constData(), "system.posix_acl_access", acl.constData(),
                       size_t(acl.size()), 0) != 0) {
            QSKIP("no ACLs on this file system");
        }
    }
    // Read after the preparation, not before it, because setting the access control list also
    // changes the mode bits.
    struct stat before {};
    QCOMPARE(::stat(native.constData(), &before), 0);

    LocalFileSystem fs;
    QVERIFY(fs.write_file(path, "new text"));
    QCOMPARE(get(path), QByteArray("new text"));
    struct stat after {};
    QCOMPARE(::stat(native.constData(), &after), 0);
    // Owner, group and mode are compared for every row, so keeping one trait at the cost of
    // another fails too.
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_mode, before.st_mode);
    if (what == "links") {
        QCOMPARE(get(dir.filePath("other.htm")), QByteArray("new text"));
        // Only hard links demand the same inode. The other traits may also be kept by copying them
        // to a new file.
        QCOMPARE(after.st_ino, before.st_ino);
    } else if (what == "xattr") {
        char value[8] = {};
        QCOMPARE(::getxattr(native.constData(), "user.origin", value, sizeof value), ssize_t(3));
        QCOMPARE(QByteArray(value, 3), QByteArray("cam"));
    } else if (what == "acl") {
        // The buffer is larger than the 44 bytes expected, so extra entries would be read as well
        // and fail the comparison instead of being cut off.
        QByteArray value(256, '\0');
        const ssize_t n =
            ::getxattr(native.constData(), "system.posix_acl_access", value.data(), 256);
        QVERIFY(n > 0);
        QCOMPARE(value.left(n), acl_with_extra_user());
    }
    // The second name counts as a file of its own, hence 2 for links; anything above that is a
    // leftover.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(),
             what == "links" ? 2 : 1);
}

// A write in place that fails part way puts the old content back from its backup copy.
void TestFileSystem::failed_in_place_write_puts_the_backup_back() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("page.htm");
    const QByteArray old_content(1000, 'o');
    put(path, old_content);
    // The second name makes the write go into the file itself, so the old content is already being
    // overwritten when the failure comes.
    QCOMPARE(::link(QFile::encodeName(path).constData(),
                    QFile::encodeName(dir.filePath("twin.htm")).constData()),
             0);

    rlimit old_limit{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit small = old_limit;
    // The limit lies between the two sizes: the backup copy and the restored text, 1000 bytes
    // each, fit under 4096, while the new text of 100000 breaks off. Only the soft limit is
    // lowered, so the process may raise it again without special rights.
    small.rlim_cur = 4096;
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with EFBIG, which the code under test can handle.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    LocalFileSystem fs;
    const bool written = fs.write_file(path, QByteArray(100000, 'n'));
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    QVERIFY(!written);
    QCOMPARE(get(path), old_content);
    // Both names lead to one file, so the old text under the second one shows that the content was
    // put back into it, not placed in a new file under the first name.
    QCOMPARE(get(dir.filePath("twin.htm")), old_content);
    // The note gives the system's reason first and then the state of the file, since after a
    // failed write in place the old content is not a matter of course.
    QCOMPARE(fs.last_write_note(),
             QString::fromLocal8Bit(std::strerror(EFBIG)) + ". The file was put back as it was.");
    // After the content has been put back, the backup copy has served its purpose and must be
    // gone.
    QCOMPARE(QDir(fs.state_folder()).entryList(QDir::Files), QStringList());
}

void TestFileSystem::read_reasons_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing" << int(FileSystem::ReadError::Missing)
                             << "The file does not exist.";
    QTest::newRow("folder") << "folder" << int(FileSystem::ReadError::Folder) << "It is a folder.";
    // An ordinary open for reading waits until a fifo has a writer. An answer at all therefore
    // shows that the read does not hang on one.
    QTest::newRow("fifo without writer")
        << "fifo" << int(FileSystem::ReadError::NotRegular) << "It is not a regular file.";
    QTest::newRow("device") << "device" << int(FileSystem::ReadError::NotRegular)
                            << "It is not a regular file.";
    // The file has five bytes and is told as 1 MB, so small sizes do not show as 0.
    QTest::newRow("too large") << "large" << int(FileSystem::ReadError::TooLarge)
                               << "It is too large (1 MB).";
    // 64 << 30 bytes divided by 1 << 20 gives the 65536 MB of the message.
    QTest::newRow("larger than memory allows")
        << "huge" << int(FileSystem::ReadError::TooLarge) << "It is too large (65536 MB).";
    QTest::newRow("no permission")
        << "denied" << int(FileSystem::ReadError::PermissionDenied) << "Permission denied.";
    QTest::newRow("regular") << "regular" << int(FileSystem::ReadError::None) << "";
}

void TestFileSystem::read_reasons() {
    QFETCH(QString, kind);
    QFETCH(int, error);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath("f");
    // A negative limit means that the caller asks for none. The rows for large and regular set one
    // of their own.
    qint64 limit = -1;
    if (kind == "folder") {
        path = dir.path();
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "device") {
        path = "/dev/zero";
    } else if (kind == "large") {
        put(path, "12345");
        // Five bytes against a limit of 4 are refused, and against the 5 of the regular row they
        // are read, so the limit itself is still allowed. The plain read below takes no limit and
        // therefore reads this file, which is why that check makes an exception for it.
        limit = 4;
    } else if (kind == "huge") {
        // Sparse: it takes no room on the disk. No limit asked for, the whole-read one holds.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(qint64(64) << 30));
    } else if (kind == "denied") {
        if (::geteuid() == 0) {
            // Root reads the file whatever its bits say, so the expected failure would not come.
            QSKIP("permissions do not bind root");
        }
        put(path, "x");
        QFile::setPermissions(path, QFile::WriteOwner);
    } else if (kind == "regular") {
        put(path, "12345");
        limit = 5;
    }
    LocalFileSystem fs;
    const FileSystem::ReadResult r = fs.read_regular(path, limit);
    QCOMPARE(int(r.error), error);
    QCOMPARE(read_failure_reason(r), reason);
    QCOMPARE(unable_to_open(QStringLiteral("/p"), read_failure_reason(r)),
             reason.isEmpty() ? QStringLiteral("Unable to open /p")
                              : QStringLiteral("Unable to open /p\n") + reason);
    // A refused read hands over no bytes, not even the part that would fit under the limit.
    QCOMPARE(r.bytes, kind == "regular" ? QByteArray("12345") : QByteArray());
    // The plain read refuses the same files.
    QCOMPARE(fs.read_file(path).has_value(),
             error == int(FileSystem::ReadError::None) || kind == "large");
    if (kind == "huge") {
        // The size is filled in although nothing was read; the message with the MB figure needs
        // it.
        QCOMPARE(r.size, qint64(64) << 30);
    }
}

void TestFileSystem::links_are_replaced_never_written_through_data() {
    QTest::addColumn<bool>("dangling");
    QTest::newRow("link to a file") << false;
    QTest::newRow("dangling link") << true;
}

// write_over_link and copy_file put a plain file in the link's place; what the link leads to
// stays as it was (or missing). The stamp tells a link apart.
void TestFileSystem::links_are_replaced_never_written_through() {
    QFETCH(bool, dangling);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("real"));
    const QString target = dir.filePath("real/t.htm");
    if (!dangling) {
        put(target, "theirs");
    }
    const QString link = dir.filePath("page.htm");
    const QString source = dir.filePath("real/source.gif");
    put(source, "picture");
    // A dangling link has no content to compare. For it the sign of a wrong write is that the
    // target has come into being.
    const auto kept = [&] { return dangling ? !QFile::exists(target) : get(target) == "theirs"; };
    LocalFileSystem fs;

    QVERIFY(QFile::link(target, link));
    FileSystem::FileStamp s = fs.stamp(link);
    QCOMPARE(s.link, target);
    // The stamp tells the link and its goal separately: link holds the path it leads to, and
    // exists says whether something is there.
    QCOMPARE(s.exists, !dangling);
    // An empty stamp stands for "no link before", so the link counts as new; against its own stamp
    // it does not. A caller can thus notice a link that was put in place after it last looked.
    QVERIFY(s.new_link_since(FileSystem::FileStamp()));
    QVERIFY(!s.new_link_since(s));
    QVERIFY(fs.write_over_link(link, "mine"));
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(get(link), QByteArray("mine"));
    QVERIFY(kept());
    QCOMPARE(fs.stamp(link).link, QString());

    // The write has turned the link into a plain file, so the link is laid again for the copy to
    // meet the same start.
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(target, link));
    QString error;
    QVERIFY2(fs.copy_file(source, link, &error), qPrintable(error));
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(get(link), QByteArray("picture"));
    QVERIFY(kept());
    // The folder named real is not listed because only files are asked for, so page.htm has to
    // stand alone here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"page.htm"});

    // A link to the source itself is replaced by a copy too.
    QVERIFY(QFile::remove(link));
    // Opening the link for writing would empty the very file that is being read. The copy must go
    // to a file of its own that then takes the link's place, and source must keep its text.
    QVERIFY(QFile::link(source, link));
    QVERIFY2(fs.copy_file(source, link, &error), qPrintable(error));
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(get(link), QByteArray("picture"));
    QCOMPARE(get(source), QByteArray("picture"));
}

// Each slice of a copy is told, with the bytes so far and in all; a stop leaves the target as
// it was and no stray file.
void TestFileSystem::copy_file_in_slices_can_be_stopped() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    LocalFileSystem fs;
    const QString source = dir.filePath("big.bin");
    const QString target = dir.filePath("copy.bin");
    // Three slices of 1 MiB and a rest of 17 bytes, so both full slices and a short last one
    // occur.
    QByteArray bytes(3 * (1 << 20) + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // i * 7 alone repeats every 256 bytes and would make the full slices identical. The slowly
        // growing second term makes them differ in places, so a slice that is swapped or written
        // twice is noticed.
        bytes[i] = char(i * 7 + i / 4099);
    }
    put(source, bytes);
    put(target, "old");
    QList<qint64> told;
    QString error;
    // Builds the callback for one copy. It notes the bytes done and returns false to stop, either
    // at the given mark or when the total is wrong. stop is captured by value because the
    // parameter is gone by the time the callback runs.
    const auto stop_at = [&](qint64 stop) {
        return [&told, stop](qint64 done, qint64 total) {
            told << done;
            return total == 3 * (1 << 20) + 17 && done < stop;
        };
    };
    // After the first slice 1048576 is below the mark of 2097152 and the copy goes on; after the
    // second the two are equal and it stops. That is why exactly two values are told.
    QVERIFY(!fs.copy_file(source, target, &error, stop_at(2 << 20)));
    QCOMPARE(told, (QList<qint64>{1 << 20, 2 << 20}));
    QCOMPARE(get(target), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"big.bin", "copy.bin"}));
    told.clear();
    // The mark lies one above the size, so the last call, with all bytes done, still returns true.
    QVERIFY(fs.copy_file(source, target, &error, stop_at(bytes.size() + 1)));
    QCOMPARE(told, (QList<qint64>{1 << 20, 2 << 20, 3 << 20, bytes.size()}));
    QCOMPARE(get(target), bytes);
}

// The writes under every save keep the system's reason; /dev/full answers as a full disk.
void TestFileSystem::full_disk_write_tells_no_space() {
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        QSKIP("no /dev/full");
    }
    // Cleared first, so that an old value cannot pass for the reason of this write.
    errno = 0;
    const bool written = write_all(fd, QByteArray(100, 'x'));
    // Taken before the close, which may set errno itself.
    const int error = errno;
    ::close(fd);
    QVERIFY(!written);
    QCOMPARE(error, ENOSPC);
}

// A write that fails after it has begun (here: the process may not write files that big)
// must leave the old file as it was.
void TestFileSystem::failed_write_part_way_keeps_old_file() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("page.htm");
    const QByteArray old_content(1000, 'o');
    put(path, old_content);

    rlimit old_limit{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit small = old_limit;
    // The old 1000 bytes are under the limit and the new 100000 are not, so the write starts well
    // and fails on the way.
    small.rlim_cur = 4096;
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);

    LocalFileSystem fs;
    const bool written = fs.write_file(path, QByteArray(100000, 'n'));
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    QVERIFY(!written);
    // This file has a single name and its folder takes new entries, so the failed write must not
    // have reached the page itself.
    QCOMPARE(get(path), old_content);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"page.htm"});
    // The reason, for the user.
    QCOMPARE(fs.last_write_note(), QString::fromLocal8Bit(std::strerror(EFBIG)) + '.');
}

void TestFileSystem::copy_file_keeps_the_time_and_fails_safely() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    LocalFileSystem fs;
    const QString source = dir.filePath("Logo.GIF");
    const QString target = dir.filePath("logo.gif");
    put(source, QByteArray(100000, 'n'));
    const QDateTime old(QDate(2019, 1, 2), QTime(3, 4, 5));
    {
        // Qt sets the time through an open file. The block closes it again before the copy reads
        // the source.
        QFile f(source);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    QString error;
    QVERIFY(fs.copy_file(source, target, &error));
    QCOMPARE(get(target), get(source));
    // The copy carries the old time from 2019, not the moment of copying.
    QCOMPARE(fs.modified(target), old);

    // A copy that breaks off part way (a full disk) leaves the old target and no stray file.
    put(target, "old");
    rlimit old_limit{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit small = old_limit;
    // The source of 100000 bytes passes this limit, so the copy breaks off after it has begun.
    small.rlim_cur = 4096;
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool copied = fs.copy_file(source, target, &error);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    QVERIFY(!copied);
    QVERIFY(!error.isEmpty());
    QCOMPARE(get(target), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"Logo.GIF", "logo.gif"}));

    // Emptied so that the next check sees the message of the next call and not the one left from
    // the failure above.
    error.clear();
    QVERIFY(!fs.copy_file(dir.filePath("missing"), target, &error));
    QVERIFY(!error.isEmpty());
    // A file is not copied onto itself. A link to the source is another matter: the test of links
    // expects it to be replaced by a copy.
    QVERIFY(!fs.copy_file(source, source, &error));
    QCOMPARE(get(target), QByteArray("old"));
}

void TestFileSystem::read_head_reads_at_most_max() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    LocalFileSystem fs;
    put(dir.filePath("a.url"), "0123456789");
    QCOMPARE(fs.read_head(dir.filePath("a.url"), 4), std::optional<QByteArray>("0123"));
    // A file shorter than the maximum is no failure; the result is simply what there is.
    QCOMPARE(fs.read_head(dir.filePath("a.url"), 100), std::optional<QByteArray>("0123456789"));
    QVERIFY(!fs.read_head(dir.filePath("missing"), 4));
    QVERIFY(!fs.read_head(dir.path(), 4));
}

void TestFileSystem::copy_and_rename() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    LocalFileSystem fs;
    const QString a = dir.filePath("A.GIF");
    const QString b = dir.filePath("b.gif");
    put(a, "picture");

    QVERIFY(fs.copy(a, b));
    QCOMPARE(get(b), QByteArray("picture"));
    put(a, "newer picture");
    QVERIFY(fs.copy(a, b));  // replaces an older copy
    QCOMPARE(get(b), QByteArray("newer picture"));
    QVERIFY(!fs.copy(a, a));
    QCOMPARE(get(a), QByteArray("newer picture"));
    QVERIFY(!fs.copy(dir.filePath("none"), b));

    // Unlike copy, rename refuses a name that is taken, so b has to be removed by hand if its
    // place is wanted.
    QVERIFY(!fs.rename(a, b));  // an existing name is not replaced
    QVERIFY(fs.remove(b));
    // The new name differs from the old one in case alone. The listing then shows that the old
    // spelling is gone and not merely joined by the new one.
    QVERIFY(fs.rename(a, dir.filePath("a.gif")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.gif"});
    // Removing a name that is no longer there is told as a failure.
    QVERIFY(!fs.remove(b));
}

void TestFileSystem::canonical_names() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    LocalFileSystem fs;
    // The temporary folder may itself be reached through a link, so the expected names are built
    // on its resolved path.
    const QString real = QFileInfo(dir.path()).canonicalFilePath();
    put(dir.filePath("page.htm"), "x");
    QVERIFY(QFile::link(dir.filePath("page.htm"), dir.filePath("alias.htm")));

    // There is no folder named sub, so "sub/.." has to be taken out as text; the system's own
    // resolving would fail on it.
    QCOMPARE(fs.canonical(dir.path() + "/./sub/../page.htm"), real + "/page.htm");
    QCOMPARE(fs.canonical(dir.filePath("alias.htm")), real + "/page.htm");
    // For a file that does not exist yet the path is only tidied, without resolving links. The
    // expected name is therefore built on dir.path() and not on real.
    QCOMPARE(fs.canonical(dir.path() + "/new/../later.htm"),
             QDir::cleanPath(dir.path() + "/later.htm"));

    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow, and before the temporary folder is deleted.
    const QString saved = fs.current_folder();
    QVERIFY(fs.set_current_folder(dir.path()));
    QCOMPARE(fs.canonical("page.htm"), real + "/page.htm");
    QCOMPARE(fs.canonical("missing.htm"), QDir::cleanPath(fs.current_folder() + "/missing.htm"));
    QVERIFY(fs.set_current_folder(saved));
    // A change that fails must leave the current folder where it was, as the next line checks.
    QVERIFY(!fs.set_current_folder(dir.filePath("none")));
    QCOMPARE(fs.current_folder(), saved);
}

void TestFileSystem::size_and_existence() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    LocalFileSystem fs;
    const QString path = dir.filePath("f.txt");
    put(path, "12345");
    QVERIFY(fs.exists(path));
    QVERIFY(fs.is_file(path));
    QVERIFY(fs.exists(dir.path()));
    QVERIFY(!fs.is_file(dir.path()));
    QCOMPARE(fs.size(path), 5);
    // A missing file has size -1, which keeps it apart from an empty one with 0.
    QCOMPARE(fs.size(dir.filePath("none")), -1);
    QVERIFY(!fs.exists(dir.filePath("none")));
    QVERIFY(fs.modified(path).isValid());
    // The time of a missing file is an invalid QDateTime, so callers have to test it before
    // comparing.
    QVERIFY(!fs.modified(dir.filePath("none")).isValid());
}

// Sets up a core application without a graphical one, so these tests run where there is no
// display.
QTEST_GUILESS_MAIN(TestFileSystem)
#include "test_file_system.moc"
