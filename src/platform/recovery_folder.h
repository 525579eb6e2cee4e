#pragma once
// The folder of recovery files ($XDG_STATE_HOME/Kalvane/recovery, mode 0700). Each running copy
// names its files after a run name of its own and holds a lock on <run>.lock for as long as it
// runs, so that the files of a copy that still runs are told apart from those of one that is
// gone, whatever became of its process number.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

namespace kalvane {

class RecoveryFolder {
  public:
    // folder: the recovery folder; created (0700) on first use.
    explicit RecoveryFolder(QString folder);
    ~RecoveryFolder();
    RecoveryFolder(const RecoveryFolder&) = delete;
    RecoveryFolder& operator=(const RecoveryFolder&) = delete;

    const QString& folder() const { return folder_; }
    // This copy's run name; taking it creates and locks <run>.lock. Should the lock file have
    // gone (the folder removed while the program runs), the folder and the lock are made anew.
    QString run();
    // Path of this copy's recovery file number n.
    QString path_of(int n);

    // Writes head and then the pieces of the body to path (in the folder) through a temporary
    // file, synced, then renamed over it; on failure error (when given) gets the reason. Safe
    // to call from a worker thread.
    static bool write_atomically(const QString& path, const QByteArray& head,
                                 const std::vector<QByteArray>& body, QString* error = nullptr);
    // Removes the recovery file at path (in the folder), if there is one. Safe to call from a
    // worker thread.
    static void remove(const QString& path);
    // Why this copy has no run name, when run() or path_of() gave "".
    const QString& failure() const { return failure_; }

    struct Found {
        QString path;
        QDateTime modified;
    };
    // Recovery files of copies that no longer run, owned by this user, oldest first.
    std::vector<Found> orphans() const;
    // Deletes the unfinished writes of copies that are gone, and their lock files when they left
    // no recovery file.
    void tidy() const;

    // Gives up the lock without removing anything, as a crash would.
    void abandon();

  private:
    QString folder_;
    QString run_;
    int lock_fd_ = -1;
    bool abandoned_ = false;
    QString failure_;
};

}  // namespace kalvane
