#include "platform/single_instance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace kalvane {

namespace {

QString default_lock_dir() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

}  // namespace

SingleInstance::SingleInstance(QString lock_dir)
    : path_(QDir(lock_dir.isEmpty() ? default_lock_dir() : lock_dir)
                .filePath(QStringLiteral("kalvane.lock"))),
      lock_(std::make_unique<QLockFile>(path_)) {
    // The running copy may hold the lock for days: never count it stale by age. A lock whose
    // process is gone is still recognised as stale by its process id.
    lock_->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire() {
    if (lock_->isLocked())
        return true;
    return lock_->tryLock(0);
}

void SingleInstance::release() {
    lock_->unlock();
}

bool SingleInstance::held() const {
    return lock_->isLocked();
}

}  // namespace kalvane
