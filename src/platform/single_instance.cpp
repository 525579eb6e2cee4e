#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

namespace kalvane {

namespace {

// The user's own runtime folder, or "" when the system has none that is private to the user.
// Never a folder shared by all users: a lock there could be taken, or its socket answered,
// by someone else.
QString runtime_folder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

// Where the runtime folder would be, to name it when it cannot be used.
QString expected_runtime_folder() {
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return xdg.isEmpty()
               ? QDir::tempPath() + QStringLiteral("/runtime-") + qEnvironmentVariable("USER")
               : xdg;
}

// A start that died between creating the lock file and writing it leaves it empty; one that
// is just starting shows the same for an instant, so only a lock file this old counts.
constexpr qint64 kUnwrittenLockAgeMs = 2000;

}  // namespace

SingleInstance::SingleInstance(QString lock_dir)
    : usable_(!lock_dir.isEmpty() || !runtime_folder().isEmpty()),
      folder_(QDir::cleanPath(!lock_dir.isEmpty() ? lock_dir
                              : usable_           ? runtime_folder()
                                                  : expected_runtime_folder())),
      path_(QDir(folder_).filePath(QStringLiteral("kalvane.lock"))),
      lock_(std::make_unique<QLockFile>(path_)) {
    // The running copy may hold the lock for days: never count it stale by age. A lock whose
    // process is gone is still recognised as stale by its process id.
    lock_->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socket_path() const {
    return QDir(folder_).filePath(QStringLiteral("kalvane.socket"));
}

bool SingleInstance::acquire() {
    if (lock_->isLocked())
        return true;
    running_ = false;
    reason_.clear();
    if (!usable_) {
        reason_ = QStringLiteral("it is not a folder of this user's own");
        return false;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (lock_->tryLock(0))
            return true;
        if (lock_->error() != QLockFile::LockFailedError) {
            reason_ = reason_lock_cannot_be_made();
            return false;
        }
        if (attempt > 0 || !remove_unreadable_lock())
            break;
    }
    running_ = true;
    return false;
}

bool SingleInstance::remove_unreadable_lock() {
    qint64 pid = 0;
    QString host;
    QString app;
    // A lock that names its owner was judged by QLockFile already: that owner still runs.
    if (lock_->getLockInfo(&pid, &host, &app))
        return false;
    const QFileInfo info(path_);
    if (!info.isFile() || info.isSymLink())
        return false;
    if (info.lastModified().msecsTo(QDateTime::currentDateTime()) < kUnwrittenLockAgeMs)
        return false;
    const QByteArray name = QFile::encodeName(path_);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        // Not even readable: nothing can hold it through this file, so it is left over.
        return ::unlink(name.constData()) == 0;
    }
    // A running copy holds its lock file's lock for the whole run.
    bool removed = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        removed = ::unlink(name.constData()) == 0;
    ::close(fd);
    return removed;
}

QString SingleInstance::reason_lock_cannot_be_made() const {
    const QFileInfo dir(folder_);
    if (!dir.exists())
        return QStringLiteral("No such folder");
    if (!dir.isDir())
        return QStringLiteral("Not a folder");
    // QLockFile does not say why; a file of our own made the same way does.
    QFile probe(QDir(folder_).filePath(
        QStringLiteral(".kalvane-lock-probe-%1").arg(QCoreApplication::applicationPid())));
    if (!probe.open(QIODevice::WriteOnly))
        return probe.errorString();
    QString reason;
    if (probe.write("0\n", 2) != 2 || !probe.flush())
        reason = probe.errorString();
    probe.close();
    probe.remove();
    return reason.isEmpty() ? QStringLiteral("the lock file cannot be written") : reason;
}

void SingleInstance::release() {
    lock_->unlock();
}

bool SingleInstance::held() const {
    return lock_->isLocked();
}

}  // namespace kalvane
