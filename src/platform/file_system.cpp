/*
 * Implements file access in two layers: FileSystem's defaults, built on its own virtual calls, and
 * LocalFileSystem, which goes to POSIX and Qt. Whole-file and head reads meet in
 * read_regular_native, which checks the type on the open descriptor and then reads in slices.
 * Saves enter through write_file, which prefers a FileReplacement and turns to write_in_place,
 * with a backup, when the old file must keep its identity. A failed save leaves its sentence in
 * write_note_, cleared when the next save starts, while copy_file, create_new and
 * rename_no_replace hand the reason back through their error argument.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file_replacement.h"
#include "platform/system_memory.h"

namespace kalvane {

namespace {

// Compares single UTF-16 units, so a character outside the basic plane matches only itself,
// whatever its case.
bool same_letter(QChar a, QChar b) {
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

// "*" and "?" over the whole name, with the usual single backtracking point for "*".
bool plain_wildcard_match(QStringView name, QStringView pattern) {
    qsizetype n = 0;
    qsizetype p = 0;
    // star is the index of the last "*" met, -1 for none, and star_name the place in name where
    // the text after it is being tried. With "abcb" and "*b", the "b" at 1 uses up the pattern too
    // early, so the star takes in more until the "b" at 3 ends both together.
    qsizetype star = -1;
    qsizetype star_name = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            star = p++;
            star_name = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == QLatin1Char('?') || same_letter(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (star >= 0) {
            // Let the last "*" take in one more character and try the rest of the pattern again
            // from just behind it.
            p = star + 1;
            n = ++star_name;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which can match nothing, may remain: "a" fits "a**" but
    // not "a*?".
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

// The file whose content a write to path must replace: a symbolic link is written through
// to its target so that the link itself stays in place.
QString write_target(const QString& path) {
    QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    // This follows a whole chain of links, but comes back empty when the final target does not
    // exist.
    const QString resolved = info.canonicalFilePath();
    if (!resolved.isEmpty())
        return resolved;
    // A dangling link: create the file it points to.
    return info.symLinkTarget();
}

QString errno_text(int e) {
    return QString::fromLocal8Bit(std::strerror(e));
}

// A failure as a sentence for the user: "No space left on device."
QString errno_sentence(int e) {
    return errno_text(e) + QLatin1Char('.');
}

// The smaller of a caller's limit and the one every whole-file read keeps; -1 for none.
qint64 read_limit(qint64 max_bytes) {
    const qint64 whole = whole_read_limit();
    // A negative value on either side means no limit and must not reach std::min, where it would
    // win. A caller's 500 against a program limit of 100 gives 100; against -1 it stays 500.
    if (max_bytes < 0) {
        return whole;
    }
    return whole < 0 ? max_bytes : std::min(max_bytes, whole);
}

}  // namespace

// ENOTDIR counts as missing because nothing can exist below a path component that is a file. ENXIO
// and ENODEV come from opening special files, such as a socket, hence NotRegular.
FileSystem::ReadError read_error_of(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return FileSystem::ReadError::Missing;
        case EACCES:
        case EPERM:
            return FileSystem::ReadError::PermissionDenied;
        case EISDIR:
            return FileSystem::ReadError::Folder;
        case ENXIO:
        case ENODEV:
            return FileSystem::ReadError::NotRegular;
        default:
            return FileSystem::ReadError::Failed;
    }
}

FileSystem::ReadResult read_regular_native(const QByteArray& native, qint64 refuse_above,
                                           qint64 read_at_most) {
    using ReadError = FileSystem::ReadError;
    FileSystem::ReadResult r;
    // Non-blocking, so that a FIFO without a writer cannot hold the open; no controlling
    // terminal from a tty.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        r.error = read_error_of(errno);
        return r;
    }
    struct stat st {};
    // The type and size are taken from the open descriptor, not from the path, so the file
    // examined is the very one read below even if the name changes hands in between.
    if (::fstat(fd, &st) != 0) {
        r.error = ReadError::Failed;
    } else if (S_ISDIR(st.st_mode)) {
        r.error = ReadError::Folder;
    } else if (!S_ISREG(st.st_mode)) {
        r.error = ReadError::NotRegular;
    } else {
        r.size = st.st_size;
        if (refuse_above >= 0 && r.size > refuse_above) {
            r.error = ReadError::TooLarge;
        }
    }
    // O_NONBLOCK was needed only for the open; with a regular file confirmed, it is taken off
    // before reading.
    if (r.error == ReadError::None) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        // want only sizes the reservation. Without read_at_most the loop runs to the end of the
        // file, so a file that reports size 0 but has content, as under /proc, is still read.
        const qint64 want = read_at_most >= 0 ? std::min<qint64>(read_at_most, r.size) : r.size;
        r.bytes.reserve(qsizetype(want));
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (;;) {
            qint64 ask = chunk.size();
            if (read_at_most >= 0) {
                // With read_at_most at 1,500,000, a full first slice brings 1,048,576 bytes and
                // the next request is for 451,424; once those are in, ask is 0 and the loop ends.
                ask = std::min<qint64>(ask, read_at_most - r.bytes.size());
                if (ask <= 0) {
                    break;
                }
            }
            const ssize_t got = ::read(fd, chunk.data(), size_t(ask));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                r.error = read_error_of(errno);
                // What was read before the error is dropped, so a failed result carries no partial
                // content.
                r.bytes.clear();
                break;
            }
            if (got == 0) {
                break;
            }
            r.bytes.append(chunk.constData(), got);
        }
    }
    ::close(fd);
    return r;
}

namespace {

// Writes a new file of the user's own (mode 0600) whole, synced to disk when sync is set.
bool write_whole(const QByteArray& native, const QByteArray& data, bool sync) {
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    const bool ok = write_all(fd, data) && (!sync || ::fsync(fd) == 0);
    // close stands before ok so that it runs even after a failed write. Its own result counts too,
    // since some file systems report a write error only then.
    return ::close(fd) == 0 && ok;
}

// Putting a new file in place of an old one takes write and search permission on the folder,
// whatever the file's own permissions are.
bool folder_writable(const QString& file) {
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    return ::access(folder.constData(), W_OK | X_OK) == 0;
}

// Gives the freshly made file fd the owner, group, permissions and extended attributes (ACLs
// among them) of the file old; false when one of them could not be given.
bool give_identity(int fd, const QByteArray& old, const struct stat& st) {
    if (fd < 0) {
        return false;
    }
    struct stat now {};
    if (::fstat(fd, &now) != 0) {
        return false;
    }
    // The owner is set only when it differs, so the common case of a user's own file needs no
    // special privilege.
    if ((now.st_uid != st.st_uid || now.st_gid != st.st_gid) &&
        ::fchown(fd, st.st_uid, st.st_gid) != 0) {
        return false;
    }
    // This must follow fchown, which can clear the set-user-ID and set-group-ID bits; the mask
    // 07777 carries those and the sticky bit along with the ordinary permissions.
    if (::fchmod(fd, st.st_mode & 07777) != 0) {
        return false;
    }
    // With a size of 0 the call only returns the length needed. ENOTSUP means that the file system
    // keeps no extended attributes, so there is nothing to carry over and that counts as success.
    ssize_t size = ::listxattr(old.constData(), nullptr, 0);
    if (size < 0) {
        return errno == ENOTSUP;
    }
    QByteArray names(size, Qt::Uninitialized);
    size = ::listxattr(old.constData(), names.data(), size_t(names.size()));
    if (size < 0) {
        return false;
    }
    // Each name in the list ends with a NUL, so the split leaves an empty last piece to skip: two
    // names give three pieces. left(size) drops the unused tail if the list shrank between the two
    // calls.
    for (const QByteArray& name : names.left(size).split('\0')) {
        if (name.isEmpty()) {
            continue;
        }
        const ssize_t length = ::getxattr(old.constData(), name.constData(), nullptr, 0);
        if (length < 0) {
            return false;
        }
        QByteArray value(length, Qt::Uninitialized);
        const ssize_t got =
            ::getxattr(old.constData(), name.constData(), value.data(), size_t(length));
        // A single attribute that cannot be carried over fails the whole transfer, and write_file
        // then keeps the old file and rewrites it in place.
        if (got < 0 || ::fsetxattr(fd, name.constData(), value.constData(), size_t(got), 0) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Built from exists and write_file, so that it works for a subclass that supplies only the pure
// virtual methods; LocalFileSystem replaces it with one exclusive open. error is written only on
// failure.
Created FileSystem::create_new(const QString& path, const QByteArray& data, QString* error) {
    if (exists(path)) {
        if (error)
            *error = errno_text(EEXIST);
        return Created::NameTaken;
    }
    if (!write_file(path, data)) {
        if (error)
            *error = QStringLiteral("The file could not be written.");
        return Created::Failed;
    }
    return Created::Yes;
}

bool FileSystem::rename_no_replace(const QString& from, const QString& to, QString* error) {
    if (exists(to)) {
        if (error)
            *error = errno_text(EEXIST);
        return false;
    }
    if (!rename(from, to)) {
        if (error)
            *error = QStringLiteral("The file could not be renamed.");
        return false;
    }
    return true;
}

// Both must exist, because canonical returns a path for a missing file too and equal names alone
// would then pass.
bool FileSystem::same_file(const QString& a, const QString& b) {
    return exists(a) && exists(b) && canonical(a) == canonical(b);
}

// This default knows no execute permission, so being a plain file is enough.
bool FileSystem::is_executable(const QString& path) {
    return is_file(path);
}

bool FileSystem::is_folder(const QString&) {
    return false;
}

QStringList FileSystem::undecodable_names(const QString&) {
    return {};
}

bool make_private_folder(const QString& folder) {
    if (!QDir().mkpath(folder)) {
        return false;
    }
    const QByteArray native = QFile::encodeName(folder);
    struct stat st {};
    // mkpath also succeeds when the folder was already there, so its type and owner still have to
    // be checked before its mode is changed.
    if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        return false;
    }
    // 077 picks out the group's and others' bits: mode 0755 leaves 055, so the folder is set to
    // 0700, while one at 0700 is left alone.
    return (st.st_mode & 077) == 0 || ::chmod(native.constData(), 0700) == 0;
}

QString read_failure_reason(const FileSystem::ReadResult& r) {
    switch (r.error) {
        case FileSystem::ReadError::Missing:
            return QStringLiteral("The file does not exist.");
        case FileSystem::ReadError::PermissionDenied:
            return QStringLiteral("Permission denied.");
        case FileSystem::ReadError::Folder:
            return QStringLiteral("It is a folder.");
        case FileSystem::ReadError::NotRegular:
            return QStringLiteral("It is not a regular file.");
        case FileSystem::ReadError::TooLarge: {
            // Adding half a megabyte before the shift rounds to the nearest one: 2,621,440 bytes
            // (2.5 MB) show as 3. 300,000 bytes would give 0 and are raised to 1.
            const qint64 mb = std::max<qint64>(1, (r.size + (1 << 19)) >> 20);
            return QStringLiteral("It is too large (%1 MB).").arg(mb);
        }
        // Both lead to the empty reason, for which unable_to_open leaves out its second line.
        case FileSystem::ReadError::None:
        case FileSystem::ReadError::Failed:
            break;
    }
    return QString();
}

QString unable_to_open(const QString& path, const QString& reason) {
    QString text = QStringLiteral("Unable to open ") + path;
    if (!reason.isEmpty()) {
        text += QLatin1Char('\n') + reason;
    }
    return text;
}

// This default calls read_file, while LocalFileSystem::read_file calls read_regular.
// LocalFileSystem therefore needs its own read_regular, or the two would call each other without
// end.
FileSystem::ReadResult FileSystem::read_regular(const QString& path, qint64 max_bytes) {
    ReadResult r;
    if (!exists(path)) {
        r.error = ReadError::Missing;
        return r;
    }
    r.size = size(path);
    max_bytes = read_limit(max_bytes);
    if (max_bytes >= 0 && r.size > max_bytes) {
        r.error = ReadError::TooLarge;
        return r;
    }
    if (auto bytes = read_file(path)) {
        r.bytes = std::move(*bytes);
    } else {
        r.error = ReadError::Failed;
    }
    return r;
}

FileSystem::FileStamp FileSystem::stamp(const QString& path) {
    FileStamp s;
    s.exists = exists(path);
    if (s.exists) {
        s.size = size(path);
        // Milliseconds are scaled to the nanoseconds of mtime_ns. device, inode and link keep
        // their defaults here, so two stamps differ only by existence, size and time.
        s.mtime_ns = modified(path).toMSecsSinceEpoch() * 1'000'000;
    }
    return s;
}

QString FileSystem::state_folder() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // The XDG rules require an absolute path, so a relative value is treated like an unset one.
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        base = QDir::homePath() + QStringLiteral("/.local/state");
    }
    const QString folder = base + QStringLiteral("/Kalvane");
    // The empty string tells write_in_place that it has nowhere to keep a backup, and it then
    // leaves the file alone.
    return make_private_folder(folder) ? folder : QString();
}

// "README" fails against "*.*" at first for want of a dot; without the last two characters the
// pattern is "*", which matches. In the same way "read*.*" accepts it through "read*". A name that
// contains a dot gets only the first try.
bool wildcard_match(const QString& name, const QString& pattern) {
    if (plain_wildcard_match(name, pattern))
        return true;
    // As on the desktops these patterns come from, a trailing ".*" also accepts a name
    // without any extension, so "*.*" matches every name.
    if (pattern.endsWith(QLatin1String(".*")) && !name.contains(QLatin1Char('.')))
        return plain_wildcard_match(name, QStringView(pattern).chopped(2));
    return false;
}

QStringList LocalFileSystem::list_matching(const QString& folder, const QString& pattern) {
    // An empty folder name stands for the current folder, as it does in undecodable_names.
    QDir dir(folder.isEmpty() ? QDir::currentPath() : folder);
    // Without QDir::Hidden and QDir::System, dot files, broken links and special files are
    // left out.
    const QStringList names = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    QStringList result;
    // The names are filtered here by wildcard_match, so that its rule for a trailing ".*" holds
    // for listings too.
    for (const QString& name : names) {
        if (wildcard_match(name, pattern))
            result << name;
    }
    return result;
}

// Drops the reason for a failure; a caller that needs it uses read_regular. An empty file gives an
// empty array, not nullopt.
std::optional<QByteArray> LocalFileSystem::read_file(const QString& path) {
    ReadResult r = read_regular(path);
    if (r.error != ReadError::None) {
        return std::nullopt;
    }
    return std::move(r.bytes);
}

std::optional<QByteArray> LocalFileSystem::read_head(const QString& path, qint64 max_bytes) {
    // With refuse_above at -1 the file may be of any size. A negative max_bytes is raised to 0,
    // since a negative read_at_most would mean the whole file.
    ReadResult r = read_regular_native(QFile::encodeName(path), -1, std::max<qint64>(max_bytes, 0));
    if (r.error != ReadError::None) {
        return std::nullopt;
    }
    return std::move(r.bytes);
}

// Chooses between two ways to save. A replacement file serves a new name, or an old file whose
// identity can be copied; otherwise an existing file goes to write_in_place, which sets its own
// note.
bool LocalFileSystem::write_file(const QString& path, const QByteArray& data) {
    write_note_.clear();
    const QString target = write_target(path);
    const QByteArray native = QFile::encodeName(target);
    struct stat st {};
    const bool existed = ::stat(native.constData(), &st) == 0;
    if (existed && !S_ISREG(st.st_mode)) {
        // Never write into a folder, a FIFO or a device.
        write_note_ = S_ISDIR(st.st_mode) ? QStringLiteral("It is a folder.")
                                          : QStringLiteral("It is not a regular file.");
        return false;
    }
    // A rename would leave the other hard links with the old content, so a file with more than one
    // link is rewritten in place.
    if (existed && (st.st_nlink > 1 || !folder_writable(target))) {
        return write_in_place(target, data);
    }
    {
        // The enclosing block limits the life of this object: when give_identity fails, the
        // destructor removes the temporary file before write_in_place starts.
        FileReplacement file(target);
        if (!file.opened()) {
            if (existed) {
                return write_in_place(target, data);
            }
            write_note_ = errno_sentence(file.error());
            return false;
        }
        // The new file must take the old one's owner and attributes, else the old file stays.
        if (!existed || give_identity(file.fd(), native, st)) {
            // A failure here, from a full disk for instance, ends the save with the old file
            // intact; it does not go on to write_in_place, which would start overwriting that
            // file.
            if (file.append(data.constData(), data.size()) && file.commit()) {
                return true;
            }
            write_note_ = errno_sentence(file.error());
            return false;
        }
    }
    return write_in_place(target, data);
}

// path is used as given, without write_target, so the rename takes the place of the link. The
// result has the permissions of a new file, not those of a file it replaced.
bool LocalFileSystem::write_over_link(const QString& path, const QByteArray& data) {
    write_note_.clear();
    FileReplacement file(path);
    if (file.opened() && file.append(data.constData(), data.size()) && file.commit()) {
        return true;
    }
    // error() has the cause whichever of the three steps failed, as each of them records its
    // errno.
    write_note_ = errno_sentence(file.error());
    return false;
}

// The order protects the content: read the old bytes, store them in a synced backup, and only then
// touch the file. The backup goes once the new or the restored content is synced. It stays only
// when both the write and the restoring fail, and the note then says where it is.
bool LocalFileSystem::write_in_place(const QString& target, const QByteArray& data) {
    const QByteArray native = QFile::encodeName(target);
    // This read keeps to whole_read_limit, so a file above it cannot be backed up and is not
    // rewritten.
    ReadResult old = read_regular(target);
    const QString backups = old.error == ReadError::None ? state_folder() : QString();
    // The process id keeps two running instances from sharing a backup of the same file name:
    // process 412 saving notes.txt uses backup-412-notes.txt.
    const QString backup =
        backups.isEmpty()
            ? QString()
            : QDir(backups).filePath(
                  QStringLiteral("backup-%1-%2").arg(::getpid()).arg(QFileInfo(target).fileName()));
    if (backup.isEmpty() || !write_whole(QFile::encodeName(backup), old.bytes, true)) {
        write_note_ =
            QStringLiteral("No backup copy of the file could be made, so it was left as it was.");
        if (!backup.isEmpty()) {
            QFile::remove(backup);
        }
        return false;
    }
    // Opened without O_TRUNC, so the old content is not thrown away before the first new byte is
    // written.
    const int fd = ::open(native.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        write_note_ = errno_sentence(errno);
        QFile::remove(backup);
        return false;
    }
    // Writing 40 bytes over a file of 100 leaves 60 old ones at the end, which ftruncate cuts off.
    // It comes after the write, and fsync last, so that both the content and the length reach the
    // disk.
    const bool ok =
        write_all(fd, data) && ::ftruncate(fd, off_t(data.size())) == 0 && ::fsync(fd) == 0;
    if (!ok) {
        // Turned into text before the restoring calls below can change errno.
        const QString reason = errno_sentence(errno);
        const bool restored = write_all(fd, old.bytes) &&
                              ::ftruncate(fd, off_t(old.bytes.size())) == 0 && ::fsync(fd) == 0;
        write_note_ = reason + QLatin1Char(' ') +
                      (restored ? QStringLiteral("The file was put back as it was.")
                                : QStringLiteral("The file could not be put back; its old content "
                                                 "is in ") +
                                      backup + QLatin1Char('.'));
        ::close(fd);
        if (restored) {
            QFile::remove(backup);
        }
        return false;
    }
    ::close(fd);
    QFile::remove(backup);
    return true;
}

FileSystem::ReadResult LocalFileSystem::read_regular(const QString& path, qint64 max_bytes) {
    // The limit goes in as refuse_above and read_at_most stays -1, so a file that is too large is
    // refused instead of cut short.
    return read_regular_native(QFile::encodeName(path), read_limit(max_bytes), -1);
}

FileSystem::FileStamp LocalFileSystem::stamp(const QString& path) {
    FileStamp s;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // lstat looks at the name itself to notice a link; the stat below follows it and fills st
    // again from the target. A dangling link therefore returns with link set and exists false.
    if (::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        s.link = QFileInfo(path).symLinkTarget();
    }
    if (::stat(native.constData(), &st) != 0) {
        return s;
    }
    s.exists = true;
    s.size = st.st_size;
    // Seconds and nanoseconds are joined in 64 bits: 2 s and 5 ns give 2,000,000,005.
    s.mtime_ns = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    return s;
}

// Follows links, so a dangling one counts as absent here although create_new finds its name taken.
bool LocalFileSystem::exists(const QString& path) {
    return QFileInfo::exists(path);
}

bool LocalFileSystem::is_file(const QString& path) {
    return QFileInfo(path).isFile();
}

bool LocalFileSystem::is_folder(const QString& path) {
    return QFileInfo(path).isDir();
}

QStringList LocalFileSystem::undecodable_names(const QString& folder) {
    const QByteArray native = QFile::encodeName(folder.isEmpty() ? QDir::currentPath() : folder);
    DIR* dir = ::opendir(native.constData());
    if (dir == nullptr) {
        return {};
    }
    std::vector<QByteArray> names;
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name.startsWith('.')) {
            continue;  // hidden, as list_matching has it
        }
        // The decoder the toolkit's listing uses, which leaves out what it cannot decode.
        QStringDecoder decode(QStringDecoder::System, QStringDecoder::Flag::Stateless);
        // The decoder is made anew for each name, so an error in one cannot mark the next.
        const QString decoded = decode(name);  // decodes, which sets hasError()
        // The file is looked up by its raw bytes, relative to the open folder, since the decoded
        // text no longer names it. The flag 0 follows links, so a link to a plain file is listed
        // as well.
        struct stat st {};
        if (decode.hasError() && ::fstatat(::dirfd(dir), e->d_name, &st, 0) == 0 &&
            S_ISREG(st.st_mode)) {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    // Sorted before decoding, because names that differ only in an invalid byte can turn into the
    // same text.
    std::sort(names.begin(), names.end());
    QStringList out;
    for (const QByteArray& name : names) {
        out << QString::fromUtf8(name);
    }
    return out;
}

qint64 LocalFileSystem::size(const QString& path) {
    QFileInfo info(path);
    // QFileInfo gives 0 for a missing file, so existence is asked first to tell it from an empty
    // one.
    return info.exists() ? info.size() : -1;
}

QDateTime LocalFileSystem::modified(const QString& path) {
    return QFileInfo(path).lastModified();
}

bool LocalFileSystem::copy(const QString& from, const QString& to) {
    if (!QFileInfo(from).isFile())
        return false;
    // QFile::copy does not overwrite, so it serves only a free name. An existing one goes through
    // read_file and write_file, which keeps its permissions but holds the source to
    // whole_read_limit.
    if (!QFileInfo::exists(to))
        return QFile::copy(from, to);
    if (canonical(from) == canonical(to))
        return false;
    // Replace an existing copy the same safe way a save does.
    const auto data = read_file(from);
    return data.has_value() && write_file(to, *data);
}

// QFile::rename refuses a name that exists, and tries copying and then deleting the original when
// a plain rename is not possible, as between file systems.
bool LocalFileSystem::rename(const QString& from, const QString& to) {
    return QFile::rename(from, to);
}

bool LocalFileSystem::remove(const QString& path) {
    return QFile::remove(path);
}

QString LocalFileSystem::current_folder() {
    return QDir::currentPath();
}

bool LocalFileSystem::set_current_folder(const QString& path) {
    return QDir::setCurrent(path);
}

QString LocalFileSystem::canonical(const QString& path) {
    QFileInfo info(path);
    const QString resolved = info.canonicalFilePath();
    if (!resolved.isEmpty())
        return resolved;
    return QDir::cleanPath(info.absoluteFilePath());
}

QString LocalFileSystem::home_folder() {
    return QDir::homePath();
}

bool FileSystem::copy_file(const QString& from, const QString& to, QString* error,
                           const CopyProgress&) {
    const bool ok = copy(from, to);
    if (!ok && error)
        *error = QStringLiteral("the file could not be copied");
    return ok;
}

// Streams the source in slices of 1 MiB into a FileReplacement, so memory use does not grow with
// the file and whole_read_limit plays no part. On a return before commit, the destructor removes
// the partial copy and the scope guard closes the source.
bool LocalFileSystem::copy_file(const QString& from, const QString& to, QString* error,
                                const CopyProgress& progress) {
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QByteArray source_name = QFile::encodeName(from);
    const int source =
        ::open(source_name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (source < 0)
        return fail(errno_text(errno));
    const auto close_source = qScopeGuard([source] { ::close(source); });
    struct stat from_st {};
    if (::fstat(source, &from_st) != 0)
        return fail(errno_text(errno));
    if (!S_ISREG(from_st.st_mode))
        return fail(QStringLiteral("No such file"));
    ::fcntl(source, F_SETFL, ::fcntl(source, F_GETFL) & ~O_NONBLOCK);
    // A link called to is replaced by the copy; only a file of that name could be the source.
    struct stat to_st {};
    const bool to_is_file =
        ::lstat(QFile::encodeName(to).constData(), &to_st) == 0 && S_ISREG(to_st.st_mode);
    // Comparing device and inode also catches a hard link or another spelling of the path, which a
    // comparison of names would miss.
    if (to_is_file && to_st.st_dev == from_st.st_dev && to_st.st_ino == from_st.st_ino)
        return fail(QStringLiteral("Source and target are the same file"));

    FileReplacement copy(to);
    if (!copy.opened())
        return fail(errno_text(copy.error()));
    // An existing file keeps its permissions; a new one, or one replacing a link, takes the
    // source's.
    const mode_t mode = (to_is_file ? to_st.st_mode : from_st.st_mode) & 0777;
    constexpr qsizetype kChunk = 1 << 20;
    QByteArray chunk(kChunk, Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        const ssize_t got = ::read(source, chunk.data(), size_t(kChunk));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail(errno_text(errno));
        if (got == 0)
            break;
        if (!copy.append(chunk.constData(), got))
            return fail(errno_text(copy.error()));
        done += got;
        // The total is kept from falling below done when the source grows during the copy: 120
        // bytes copied of a recorded 100 are told as 120 of 120. An empty source brings no call.
        if (progress && !progress(done, std::max<qint64>(done, from_st.st_size)))
            return fail(QStringLiteral("The copy was stopped"));
    }
    // Same length and time is how a later pick recognises the copy as the same file.
    const struct timespec times[2] = {{0, UTIME_OMIT}, from_st.st_mtim};
    // This follows the last append, since each write moves the modification time, and precedes
    // commit, which closes the descriptor. fchmod sets the exact mode, which the umask may have
    // reduced at the open; UTIME_OMIT leaves the access time alone.
    if (::fchmod(copy.fd(), mode) != 0 || ::futimens(copy.fd(), times) != 0)
        return fail(errno_text(errno));
    if (!copy.commit())
        return fail(errno_text(copy.error()));
    return true;
}

Created LocalFileSystem::create_new(const QString& path, const QByteArray& data, QString* error) {
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL creates the file exclusively: whatever appeared meanwhile under that name, a
    // dangling symbolic link included, is never written.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Kept in e because building the text may change errno, which still decides between
        // NameTaken and Failed.
        const int e = errno;
        if (error)
            *error = errno_text(e);
        return e == EEXIST ? Created::NameTaken : Created::Failed;
    }
    const char* p = data.constData();
    qsizetype left = data.size();
    int e = 0;
    // write may accept only part of the data, so p and left move on by what it took. Empty data
    // skips the loop and leaves an empty file.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, std::size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            e = n < 0 ? errno : EIO;
            break;
        }
        p += n;
        left -= n;
    }
    // The first error is the one reported; a failed close counts only when the writing went well.
    if (::close(fd) != 0 && e == 0)
        e = errno;
    // The exclusive open shows that this call made the file, so it is removed again and the name
    // is free for another try.
    if (e != 0) {
        ::unlink(name.constData());
        if (error)
            *error = errno_text(e);
        return Created::Failed;
    }
    return Created::Yes;
}

// Tries renameat2, which tests and renames in one step, then a hard link followed by an unlink,
// then a test and a plain rename. Only errors that can mean a method is not supported lead on to
// the next; another, such as EEXIST, is final.
bool LocalFileSystem::rename_no_replace(const QString& from, const QString& to, QString* error) {
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    int e = errno;
    if (e == EINVAL || e == ENOSYS || e == ENOTSUP) {
        // The file system cannot rename without replacing: a hard link cannot replace either.
        if (::link(a.constData(), b.constData()) == 0) {
            // Both names exist for a moment. When the old one cannot be removed, the new one is
            // taken back, so that the file does not stay under two names.
            if (::unlink(a.constData()) == 0)
                return true;
            // Saved before the unlink below can change errno.
            e = errno;
            ::unlink(b.constData());
        } else {
            e = errno;
            if (e == EPERM || e == ENOTSUP || e == EOPNOTSUPP) {
                // No hard links either (vfat): test first, then rename.
                struct stat st;
                // lstat does not follow links, so a dangling link under the new name also counts
                // as taken.
                if (::lstat(b.constData(), &st) == 0) {
                    e = EEXIST;
                } else if (::rename(a.constData(), b.constData()) == 0) {
                    return true;
                } else {
                    e = errno;
                }
            }
        }
    }
    if (error)
        *error = errno_text(e);
    return false;
}

// Device and inode are compared together, since inode numbers repeat between file systems. stat
// follows links, so a link and its target are the same file; a missing name on either side gives
// false.
bool LocalFileSystem::same_file(const QString& a, const QString& b) {
    struct stat sa;
    struct stat sb;
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool LocalFileSystem::is_executable(const QString& path) {
    const QFileInfo info(path);
    // isFile is needed as well, because folders carry the execute permission too, where it means
    // leave to enter them.
    return info.isFile() && info.isExecutable();
}

}  // namespace kalvane
