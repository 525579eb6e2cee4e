/*
 * Keeps the recovery files of several running copies apart by a run name and a lock. A copy's
 * first call of run creates the folder and run.lock and holds an exclusive flock on it; path_of
 * then names files run-n.rec. The kernel drops that lock when the process ends, however it ends,
 * so a file whose lock is free belongs to no running copy. orphans lists those files and tidy
 * clears away what such copies left besides them.
 */
#include "platform/recovery_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_system.h"

namespace kalvane {

namespace {

bool write_all(int fd, const char* p, qsizetype n) {
    while (n > 0) {
        // write may take fewer bytes than offered, so the loop goes on from where it stopped. A
        // call interrupted by a signal is repeated; a result of 0 counts as failure, since
        // repeating it might never end.
        const ssize_t put = ::write(fd, p, size_t(n));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        p += put;
        n -= put;
    }
    return true;
}

// Whether the copy that named its files run still holds its lock.
bool still_runs(const QString& folder, const QString& run) {
    const QByteArray lock =
        QFile::encodeName(folder + QLatin1Char('/') + run + QStringLiteral(".lock"));
    const int fd = ::open(lock.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    // Tries for a shared lock without waiting: EWOULDBLOCK means that the owner has its exclusive
    // one. Shared probes do not get in each other's way, and closing the descriptor releases a
    // lock gained here.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

QString errno_text(int e) {
    return QString::fromLocal8Bit(std::strerror(e));
}

// lstat looks at the entry itself, so a symbolic link fails the test for a regular file, whatever
// it points to.
bool own_file(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_uid == ::getuid();
}

}  // namespace

RecoveryFolder::RecoveryFolder(QString folder) : folder_(std::move(folder)) {}

RecoveryFolder::~RecoveryFolder() {
    // No lock is held if run never succeeded or after abandon; the files then stay as they are.
    if (lock_fd_ < 0) {
        return;
    }
    // A copy that ends normally leaves nothing behind but the files still to be recovered.
    const QStringList left =
        QDir(folder_).entryList({run_ + QStringLiteral("-*.rec")}, QDir::Files | QDir::Hidden);
    // While files remain, the lock file stays beside them, and tidy in another copy removes it
    // once they are gone.
    if (left.isEmpty()) {
        QFile::remove(folder_ + QLatin1Char('/') + run_ + QStringLiteral(".lock"));
    }
    ::close(lock_fd_);
}

// Returns this copy's run name, taking the lock when it is not held. An empty result means
// failure, with the reason in failure_, or that abandon was called.
QString RecoveryFolder::run() {
    if (abandoned_) {
        return QString();
    }
    if (lock_fd_ >= 0) {
        struct stat st {};
        // A deleted file stays open through its descriptor, but its link count is then 0.
        if (::fstat(lock_fd_, &st) == 0 && st.st_nlink > 0) {
            return run_;
        }
        // The lock file is gone, and with it whatever this copy had written: start again
        // under the same name.
        ::close(lock_fd_);
        lock_fd_ = -1;
    }
    // Cleared so that a value found after the call is not left over from an earlier one.
    errno = 0;
    if (!make_private_folder(folder_)) {
        failure_ = errno != 0 ? errno_text(errno) : QStringLiteral("cannot make ") + folder_;
        return QString();
    }
    const QString name =
        !run_.isEmpty() ? run_
                        : QStringLiteral("%1-%2")
                              .arg(::getpid())
                              .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    const QByteArray lock =
        QFile::encodeName(folder_ + QLatin1Char('/') + name + QStringLiteral(".lock"));
    // O_EXCL makes the call fail if the file exists, so two copies cannot end up sharing one lock
    // file.
    const int fd =
        ::open(lock.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        failure_ = errno_text(errno);
        return QString();
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        failure_ = errno_text(errno);
        ::close(fd);
        return QString();
    }
    // Stored only after both the file and its lock were obtained: a valid lock_fd_ implies a valid
    // run_.
    lock_fd_ = fd;
    run_ = name;
    failure_.clear();
    return run_;
}

QString RecoveryFolder::path_of(int n) {
    const QString r = run();
    if (r.isEmpty()) {
        return QString();
    }
    return QStringLiteral("%1/%2-%3.rec").arg(folder_, r).arg(n);
}

void RecoveryFolder::remove(const QString& path) {
    QFile::remove(path);
}

// Writes a temporary file beside the target and renames it over the target, so a reader finds
// either the old content or all of the new.
bool RecoveryFolder::write_atomically(const QString& path, const QByteArray& head,
                                      const std::vector<QByteArray>& body, QString* error) {
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temp = target + ".tmp";
    const auto failed = [&](int e) {
        if (error != nullptr) {
            *error = errno_text(e);
        }
        return false;
    };
    const int fd =
        ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return failed(errno);
    }
    bool ok = write_all(fd, head.constData(), head.size());
    for (const QByteArray& piece : body) {
        // After the first failure nothing more is written, which also leaves its errno intact for
        // the line that saves it.
        ok = ok && write_all(fd, piece.constData(), piece.size());
    }
    // The data has to reach the disk before the rename, or a crash could leave the new name on
    // incomplete content.
    ok = ok && ::fsync(fd) == 0;
    int e = ok ? 0 : errno;
    // A failing close counts as a failed write, but does not replace an earlier error.
    if (::close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        return failed(e);
    }
    return true;
}

// Lists the oldest files first: sorting by time puts the newest first, and Reversed turns that
// round.
std::vector<RecoveryFolder::Found> RecoveryFolder::orphans() const {
    std::vector<Found> found;
    const QDir dir(folder_);
    for (const QFileInfo& info : dir.entryInfoList(
             {QStringLiteral("*.rec")}, QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed)) {
        const QString name = info.fileName();
        // The run name contains a dash itself, so the cut is at the last one: 4321-00ab12cd-2.rec
        // belongs to run 4321-00ab12cd.
        const QString run = name.left(name.lastIndexOf(QLatin1Char('-')));
        if (run.isEmpty() || run == run_ || !own_file(info.filePath()) ||
            still_runs(folder_, run)) {
            continue;
        }
        found.push_back({info.filePath(), info.lastModified()});
    }
    return found;
}

void RecoveryFolder::tidy() const {
    const QDir dir(folder_);
    for (const QString& lock :
         dir.entryList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden)) {
        // Drops the five characters of ".lock".
        const QString run = lock.chopped(5);
        if (run == run_ || still_runs(folder_, run)) {
            continue;
        }
        // A write that a crash cut short left its temporary file.
        for (const QString& temp :
             dir.entryList({run + QStringLiteral("-*.rec.tmp")}, QDir::Files | QDir::Hidden)) {
            QFile::remove(dir.filePath(temp));
        }
        // The lock file goes only when no recovery file of its run is left.
        if (dir.entryList({run + QStringLiteral("-*.rec")}, QDir::Files | QDir::Hidden).isEmpty()) {
            QFile::remove(dir.filePath(lock));
        }
    }
}

// Gives up the lock but deletes nothing, so other copies see this one's files as orphans. run and
// path_of return empty from here on.
void RecoveryFolder::abandon() {
    abandoned_ = true;
    if (lock_fd_ >= 0) {
        ::close(lock_fd_);
        lock_fd_ = -1;
    }
}

}  // namespace kalvane
