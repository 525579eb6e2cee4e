#pragma once
// File-system access for the whole program. Paths use "/".

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kalvane {

enum class Created { Yes, NameTaken, Failed };

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // Names (not paths) of the plain, non-hidden files of folder whose names match pattern
    // ("*" and "?", ignoring case; "*.*" matches every name), in listing order.
    virtual QStringList list_matching(const QString& folder, const QString& pattern) = 0;
    // The whole of a file, within whole_read_limit(); nothing for a larger one.
    virtual std::optional<QByteArray> read_file(const QString& path) = 0;
    // At most the first max_bytes of a regular file; nothing for anything else (a folder, a
    // FIFO, a device), which is never opened in a way that could block.
    virtual std::optional<QByteArray> read_head(const QString& path, qint64 max_bytes) {
        if (!is_file(path))
            return std::nullopt;
        std::optional<QByteArray> data = read_file(path);
        if (data && data->size() > max_bytes)
            data->truncate(max_bytes);
        return data;
    }
    // Replaces path only once the new content is completely written; keeps the old file's
    // permissions and writes through a symbolic link to its target.
    virtual bool write_file(const QString& path, const QByteArray& data) = 0;
    // Writes data as a new plain file called path, replacing a symbolic link of that name
    // itself, never writing through it; last_write_note tells why it failed.
    virtual bool write_over_link(const QString& path, const QByteArray& data) {
        return write_file(path, data);
    }
    virtual bool exists(const QString& path) = 0;
    virtual bool is_file(const QString& path) = 0;
    virtual qint64 size(const QString& path) = 0;
    virtual QDateTime modified(const QString& path) = 0;
    virtual bool copy(const QString& from, const QString& to) = 0;
    virtual bool rename(const QString& from, const QString& to) = 0;
    virtual bool remove(const QString& path) = 0;
    virtual QString current_folder() = 0;
    virtual bool set_current_folder(const QString& path) = 0;
    // Canonical form for comparing names of existing files; the cleaned absolute path when
    // the file does not exist.
    virtual QString canonical(const QString& path) = 0;
    virtual QString home_folder() = 0;

    // Told after each slice of a copy: the bytes copied so far and in all; false stops it.
    using CopyProgress = std::function<bool(qint64 done, qint64 total)>;
    // Copies from to to and gives the copy from's modification time. An existing to is
    // replaced only once the copy is complete, so a failed or stopped copy leaves it as it
    // was; a symbolic link called to is replaced itself, never written through. On failure
    // error (when given) receives the reason.
    virtual bool copy_file(const QString& from, const QString& to, QString* error,
                           const CopyProgress& progress = {});
    // Creates path holding data, only when nothing of that name exists yet; otherwise error
    // gets the reason (NameTaken: something has that name).
    virtual Created create_new(const QString& path, const QByteArray& data, QString* error);
    // Renames from to to, never replacing what is already called to; on failure error gets
    // the reason.
    virtual bool rename_no_replace(const QString& from, const QString& to, QString* error);
    // Whether both names lead to one and the same file (true for "A.GIF" and "a.gif" on a
    // file system that ignores letter case).
    virtual bool same_file(const QString& a, const QString& b);
    // A plain file that may be run as a program.
    virtual bool is_executable(const QString& path);
    // A folder (not a file, a FIFO or a device); false where there are no folders.
    virtual bool is_folder(const QString& path);
    // Names of folder's plain, non-hidden files that are not valid UTF-8. list_matching leaves
    // them out, since no QString names them exactly; here each byte that is not UTF-8 reads as
    // U+FFFD. In the order of their bytes.
    virtual QStringList undecodable_names(const QString& folder);
    // --- Reading with a reason, file identity, per-user state ---
    enum class ReadError { None, Missing, PermissionDenied, Folder, NotRegular, TooLarge, Failed };
    struct ReadResult {
        QByteArray bytes;
        ReadError error = ReadError::None;
        qint64 size = 0;  // of the file, also when it was too large
    };
    // Reads a regular file whole. Special files (FIFOs, devices) are refused without waiting on
    // them; a file larger than max_bytes (when >= 0) or whole_read_limit() is refused before
    // anything is read.
    virtual ReadResult read_regular(const QString& path, qint64 max_bytes = -1);

    // What tells a file's version apart: size, modification time and identity, and where the
    // name leads when it is a symbolic link (the other fields are then the target's).
    struct FileStamp {
        bool exists = false;
        qint64 size = -1;
        qint64 mtime_ns = 0;
        quint64 device = 0;
        quint64 inode = 0;
        QString link;  // absolute path of the link's target; "" for anything but a link
        bool operator==(const FileStamp&) const = default;
        // The name is a symbolic link that it was not in before, or one leading elsewhere.
        bool new_link_since(const FileStamp& before) const {
            return !link.isEmpty() && link != before.link;
        }
    };
    virtual FileStamp stamp(const QString& path);

    // Why the last failed write_file or write_over_link failed, for the user, as sentences
    // ("" when there is nothing to add).
    virtual QString last_write_note() const { return QString(); }

    // The program's per-user state folder ($XDG_STATE_HOME/Kalvane, by default
    // ~/.local/state/Kalvane), created with mode 0700; "" when it cannot be made.
    virtual QString state_folder();
};

// The real file system.
class LocalFileSystem : public FileSystem {
  public:
    QStringList list_matching(const QString& folder, const QString& pattern) override;
    std::optional<QByteArray> read_file(const QString& path) override;
    std::optional<QByteArray> read_head(const QString& path, qint64 max_bytes) override;
    bool write_file(const QString& path, const QByteArray& data) override;
    bool write_over_link(const QString& path, const QByteArray& data) override;
    bool exists(const QString& path) override;
    bool is_file(const QString& path) override;
    qint64 size(const QString& path) override;
    QDateTime modified(const QString& path) override;
    bool copy(const QString& from, const QString& to) override;
    bool rename(const QString& from, const QString& to) override;
    bool remove(const QString& path) override;
    QString current_folder() override;
    bool set_current_folder(const QString& path) override;
    QString canonical(const QString& path) override;
    QString home_folder() override;
    bool copy_file(const QString& from, const QString& to, QString* error,
                   const CopyProgress& progress = {}) override;
    Created create_new(const QString& path, const QByteArray& data, QString* error) override;
    bool rename_no_replace(const QString& from, const QString& to, QString* error) override;
    bool same_file(const QString& a, const QString& b) override;
    bool is_executable(const QString& path) override;
    bool is_folder(const QString& path) override;
    QStringList undecodable_names(const QString& folder) override;

    ReadResult read_regular(const QString& path, qint64 max_bytes = -1) override;
    FileStamp stamp(const QString& path) override;
    QString last_write_note() const override { return write_note_; }

  private:
    // A file that keeps its identity (hard links, a read-only folder, an owner or attributes a
    // new file could not get) is rewritten in place after a backup copy.
    bool write_in_place(const QString& target, const QByteArray& data);
    QString write_note_;
};

// Creates folder (and its parents) with mode 0700 when missing; false when it cannot, or when it
// is not a folder of the user's own.
bool make_private_folder(const QString& folder);

// Wildcard match of a file name, ignoring case.
bool wildcard_match(const QString& name, const QString& pattern);

// What a failed open or read of a file, errno error, means to a reader.
FileSystem::ReadError read_error_of(int error);
// Reads the regular file at native (a path in the file system's own bytes) without waiting on
// FIFOs or devices. refuse_above >= 0: a larger file is refused before anything is read;
// read_at_most >= 0: only that many bytes from the start are read.
FileSystem::ReadResult read_regular_native(const QByteArray& native, qint64 refuse_above,
                                           qint64 read_at_most = -1);

// Why a read failed, as the user is told it (the second line of "Unable to open"); "" when it
// did not fail or no reason is known.
QString read_failure_reason(const FileSystem::ReadResult& r);
// "Unable to open " + path, with the reason, when there is one, on a second line.
QString unable_to_open(const QString& path, const QString& reason);

}  // namespace kalvane
