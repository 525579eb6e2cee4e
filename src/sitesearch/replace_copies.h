#pragma once
// The copies of the files one Replace in Files rewrote, kept in the state folder
// (replace-in-files/ under it) so that the replace can be undone: each old file's bytes, and a
// list of what each file became, so that only a file unchanged since is put back. The copies
// of one replace go at the next one, or at a start-up seven days later.

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "platform/file_system.h"

namespace kalvane {

inline constexpr qint64 kCopiesKeptMs = 7LL * 24 * 60 * 60 * 1000;

struct KeptCopy {
    QString path;                   // the file that was rewritten
    QString copy;                   // the name of its old content's copy
    FileSystem::FileStamp written;  // the file as the replace left it
};

class ReplaceCopies {
  public:
    explicit ReplaceCopies(FileSystem& fs);

    // "" when the state folder cannot be made.
    const QString& folder() const { return folder_; }
    // Whether a replace's list is kept.
    bool has_list() const;

    // Removes the copies of the last replace and their list.
    void clear();
    // Keeps old as the copy of the plan's index'th file, before the file is rewritten; the
    // copy's name, or "" when it could not be written.
    QString keep(int index, const QByteArray& old);
    void drop(const QString& copy);
    std::optional<QByteArray> read(const QString& copy);

    struct List {
        bool ok = false;
        qint64 made_ms = 0;
        std::vector<KeptCopy> copies;
    };
    // Writes the list (replacing the one there); an empty one removes it.
    bool save(const List& list);
    List load();

    // At start-up: the copies of a replace made more than kCopiesKeptMs before now_ms go (and
    // stray copies that old without a list, left by a run that ended while writing).
    static void remove_stale(FileSystem& fs, qint64 now_ms);

  private:
    QString list_path() const;

    FileSystem& fs_;
    QString folder_;
};

}  // namespace kalvane
