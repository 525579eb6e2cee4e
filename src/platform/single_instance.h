#pragma once
// One running copy per user: a lock file in the user's runtime folder, held for the whole
// run. A lock left behind by a copy that crashed names a process that no longer exists, or
// holds nothing at all, and is taken over.

#include <QString>
#include <memory>

class QLockFile;

namespace kalvane {

class SingleInstance {
  public:
    // lock_dir "": the user's runtime folder.
    explicit SingleInstance(QString lock_dir = QString());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this is the only running copy; the lock is then held until release() or
    // destruction. Calling it again while held returns true. When false, another_copy_runs()
    // tells whether a running copy holds the lock or the lock could not be made at all.
    bool acquire();
    void release();
    bool held() const;

    bool another_copy_runs() const { return running_; }
    // Why the lock could not be made ("Permission denied"); "" unless acquire() failed for
    // another reason than a running copy.
    QString failure_reason() const { return reason_; }

    QString folder() const { return folder_; }
    QString lock_path() const { return path_; }
    // Where the running copy listens for the file names of later starts.
    QString socket_path() const;

  private:
    // An empty or unreadable lock file that no process holds is left over from a start that
    // died before writing it; removes it and returns true.
    bool remove_unreadable_lock();
    QString reason_lock_cannot_be_made() const;

    bool usable_;
    QString folder_;
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    bool running_ = false;
    QString reason_;
};

}  // namespace kalvane
