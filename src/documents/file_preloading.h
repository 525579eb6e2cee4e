#pragma once
// The first file named on the command line, read and decoded on a worker thread while the
// frame builds itself, so that opening it at start-up need not wait for the disk and the
// decoder. What the worker read is used only while the file is still the one it read.

#include <QString>
#include <optional>
#include <thread>

#include "documents/file_loading.h"

namespace kalvane {

class FileSystem;

class FilePreload {
  public:
    // The worker uses fs for the file's stamp and its reading only.
    explicit FilePreload(FileSystem& fs);
    ~FilePreload();
    FilePreload(const FilePreload&) = delete;
    FilePreload& operator=(const FilePreload&) = delete;

    // Starts reading path (as open_document will be given it); "" starts nothing.
    void start(const QString& path);
    // Waits until the worker has read the file.
    void finish();
    // What reading path gave, when path is the one started and its stamp is still the one
    // taken before reading; otherwise nullopt, and the caller reads it itself. Whatever the
    // path, the preload is used up: it is good for the first open only.
    std::optional<LoadedFile> take(const QString& path);
    // Lets go of what was read and not taken.
    void discard();

  private:
    FileSystem& fs_;
    QString path_;
    std::thread worker_;
    std::optional<LoadedFile> loaded_;
};

}  // namespace kalvane
