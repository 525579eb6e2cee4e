#pragma once
// Writing a file so that its name changes hands only once the new content is complete.

#include <QByteArray>
#include <QString>

namespace kalvane {

// Writes size bytes at offset of fd; on failure errno tells why.
bool write_at(int fd, const char* data, qsizetype size, qint64 offset);
inline bool write_all(int fd, const QByteArray& data) {
    return write_at(fd, data.constData(), data.size(), 0);
}

// A new file beside path that takes path's name only once it is complete: whatever path is
// until then, a symbolic link included, stays as it was, and the rename replaces the name
// itself. Removed again unless committed.
class FileReplacement {
  public:
    explicit FileReplacement(const QString& path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    bool opened() const { return fd_ >= 0 || committed_; }
    // The new file, for its permissions, owner and times.
    int fd() const { return fd_; }
    // errno of the last step that failed.
    int error() const { return error_; }

    bool append(const char* data, qsizetype size);
    // On the disk first, then under path's name.
    bool commit();

  private:
    QByteArray path_;
    QByteArray temp_;
    int fd_ = -1;
    int error_ = 0;
    qint64 written_ = 0;
    bool committed_ = false;
};

}  // namespace kalvane
