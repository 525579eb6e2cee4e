/*
 * Builds new content in a hidden temporary file beside the destination and gives it the final name
 * with one rename. The constructor opens the temporary file, append extends it at the running
 * offset written_, and commit syncs, closes and renames. If that does not complete, commit or the
 * destructor removes the temporary file.
 */
#include "platform/file_replacement.h"

#include <fcntl.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>

namespace kalvane {

bool write_at(int fd, const char* data, qsizetype size, qint64 offset) {
    qsizetype done = 0;
    while (done < size) {
        const ssize_t put = ::pwrite(fd, data + done, size_t(size - done), off_t(offset + done));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            // A return of 0 sets no errno, so EIO is put there for the callers that report it.
            if (put == 0) {
                errno = EIO;
            }
            return false;
        }
        done += put;
    }
    return true;
}

FileReplacement::FileReplacement(const QString& path) : path_(QFile::encodeName(path)) {
    const QFileInfo info(path);
    // Hidden, so that no listing of the folder shows it meanwhile.
    const QString stem = info.absolutePath() + QStringLiteral("/.") + info.fileName();
    // Only a name already in use (EEXIST) earns another random name; a different error ends the
    // loop with error_ set and fd_ still -1.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temp_ = QFile::encodeName(stem +
                                  QStringLiteral(".%1~").arg(QRandomGenerator::global()->generate(),
                                                             8, 16, QLatin1Char('0')));
        // Exclusive: a name that turned up meanwhile is never opened; 0666 less the umask, as
        // any new file of the user's.
        fd_ = ::open(temp_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        error_ = fd_ < 0 ? errno : 0;
        if (fd_ < 0 && error_ != EEXIST) {
            break;
        }
    }
}

FileReplacement::~FileReplacement() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temp_.constData());
    }
}

bool FileReplacement::append(const char* data, qsizetype size) {
    if (!write_at(fd_, data, size, written_)) {
        error_ = errno;
        return false;
    }
    written_ += size;
    return true;
}

bool FileReplacement::commit() {
    const bool synced = ::fsync(fd_) == 0;
    if (!synced) {
        error_ = errno;
    }
    const bool closed = ::close(fd_) == 0;
    if (synced && !closed) {
        error_ = errno;
    }
    // Given up even after a failed close, so that the destructor neither closes nor unlinks a
    // second time.
    fd_ = -1;
    if (synced && closed && ::rename(temp_.constData(), path_.constData()) == 0) {
        committed_ = true;
        return true;
    }
    if (synced && closed) {
        error_ = errno;
    }
    ::unlink(temp_.constData());
    return false;
}

}  // namespace kalvane
