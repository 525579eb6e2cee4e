#pragma once
// One running copy per user: a lock file in the user's runtime folder, held for the whole
// run. A lock left behind by a copy that crashed names a process that no longer exists and
// is taken over.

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
    // destruction. Calling it again while held returns true.
    bool acquire();
    void release();
    bool held() const;

    QString lock_path() const { return path_; }

  private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};

}  // namespace kalvane
