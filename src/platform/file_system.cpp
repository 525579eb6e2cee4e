#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kalvane {

namespace {

bool same_letter(QChar a, QChar b) {
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

// "*" and "?" over the whole name, with the usual single backtracking point for "*".
bool plain_wildcard_match(QStringView name, QStringView pattern) {
    qsizetype n = 0;
    qsizetype p = 0;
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
            p = star + 1;
            n = ++star_name;
        } else {
            return false;
        }
    }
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
    const QString resolved = info.canonicalFilePath();
    if (!resolved.isEmpty())
        return resolved;
    // A dangling link: create the file it points to.
    return info.symLinkTarget();
}

QString errno_text(int e) {
    return QString::fromLocal8Bit(std::strerror(e));
}

}  // namespace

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

bool FileSystem::same_file(const QString& a, const QString& b) {
    return exists(a) && exists(b) && canonical(a) == canonical(b);
}

bool FileSystem::is_executable(const QString& path) {
    return is_file(path);
}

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
    QDir dir(folder.isEmpty() ? QDir::currentPath() : folder);
    // Without QDir::Hidden and QDir::System, dot files, broken links and special files are
    // left out.
    const QStringList names = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    QStringList result;
    for (const QString& name : names) {
        if (wildcard_match(name, pattern))
            result << name;
    }
    return result;
}

std::optional<QByteArray> LocalFileSystem::read_file(const QString& path) {
    if (QFileInfo(path).isDir())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return data;
}

std::optional<QByteArray> LocalFileSystem::read_head(const QString& path, qint64 max_bytes) {
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that opening a FIFO returns at once; the type is judged on what was
    // opened, so nothing can swap the file in between.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray data;
    const qint64 want = std::min<qint64>(max_bytes, st.st_size);
    data.resize(qsizetype(std::max<qint64>(want, 0)));
    qint64 got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    data.truncate(qsizetype(got));
    return data;
}

bool LocalFileSystem::write_file(const QString& path, const QByteArray& data) {
    const QString target = write_target(path);
    const QFileInfo old(target);
    if (old.isDir())
        return false;
    const bool existed = old.exists();
    const QFile::Permissions permissions = existed ? old.permissions() : QFile::Permissions();

    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (!file.commit())
        return false;
    // The new file was created fresh; give it back the permissions the old one had.
    if (existed && QFileInfo(target).permissions() != permissions)
        QFile::setPermissions(target, permissions);
    return true;
}

bool LocalFileSystem::exists(const QString& path) {
    return QFileInfo::exists(path);
}

bool LocalFileSystem::is_file(const QString& path) {
    return QFileInfo(path).isFile();
}

qint64 LocalFileSystem::size(const QString& path) {
    QFileInfo info(path);
    return info.exists() ? info.size() : -1;
}

QDateTime LocalFileSystem::modified(const QString& path) {
    return QFileInfo(path).lastModified();
}

bool LocalFileSystem::copy(const QString& from, const QString& to) {
    if (!QFileInfo(from).isFile())
        return false;
    if (!QFileInfo::exists(to))
        return QFile::copy(from, to);
    if (canonical(from) == canonical(to))
        return false;
    // Replace an existing copy the same safe way a save does.
    const auto data = read_file(from);
    return data.has_value() && write_file(to, *data);
}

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

bool FileSystem::copy_file(const QString& from, const QString& to, QString* error) {
    const bool ok = copy(from, to);
    if (!ok && error)
        *error = QStringLiteral("the file could not be copied");
    return ok;
}

bool LocalFileSystem::copy_file(const QString& from, const QString& to, QString* error) {
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QFileInfo source_info(from);
    if (!source_info.isFile())
        return fail(QStringLiteral("No such file"));
    if (canonical(from) == canonical(to))
        return fail(QStringLiteral("Source and target are the same file"));
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return fail(source.errorString());
    const QString target = write_target(to);
    const bool existed = QFileInfo::exists(target);
    const QFile::Permissions permissions =
        existed ? QFileInfo(target).permissions() : source_info.permissions();

    QSaveFile copy(target);
    if (!copy.open(QIODevice::WriteOnly))
        return fail(copy.errorString());
    constexpr qint64 kChunk = 1 << 20;
    for (;;) {
        const QByteArray chunk = source.read(kChunk);
        if (source.error() != QFileDevice::NoError) {
            const QString reason = source.errorString();
            copy.cancelWriting();
            copy.commit();
            return fail(reason);
        }
        if (chunk.isEmpty())
            break;
        if (copy.write(chunk) != chunk.size()) {
            const QString reason = copy.errorString();
            copy.cancelWriting();
            copy.commit();
            return fail(reason);
        }
    }
    if (!copy.commit())
        return fail(copy.errorString());
    if (QFileInfo(target).permissions() != permissions)
        QFile::setPermissions(target, permissions);
    // Same length and time is how a later pick recognises the copy as the same file.
    QFile done(target);
    if (done.open(QIODevice::ReadOnly))
        done.setFileTime(source_info.lastModified(), QFileDevice::FileModificationTime);
    return true;
}

Created LocalFileSystem::create_new(const QString& path, const QByteArray& data, QString* error) {
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL creates the file exclusively: whatever appeared meanwhile under that name, a
    // dangling symbolic link included, is never written.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int e = errno;
        if (error)
            *error = errno_text(e);
        return e == EEXIST ? Created::NameTaken : Created::Failed;
    }
    const char* p = data.constData();
    qsizetype left = data.size();
    int e = 0;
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
    if (::close(fd) != 0 && e == 0)
        e = errno;
    if (e != 0) {
        ::unlink(name.constData());
        if (error)
            *error = errno_text(e);
        return Created::Failed;
    }
    return Created::Yes;
}

bool LocalFileSystem::rename_no_replace(const QString& from, const QString& to, QString* error) {
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    int e = errno;
    if (e == EINVAL || e == ENOSYS || e == ENOTSUP) {
        // The file system cannot rename without replacing: a hard link cannot replace either.
        if (::link(a.constData(), b.constData()) == 0) {
            if (::unlink(a.constData()) == 0)
                return true;
            e = errno;
            ::unlink(b.constData());
        } else {
            e = errno;
            if (e == EPERM || e == ENOTSUP || e == EOPNOTSUPP) {
                // No hard links either (vfat): test first, then rename.
                struct stat st;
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
    return info.isFile() && info.isExecutable();
}

}  // namespace kalvane
