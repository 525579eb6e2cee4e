/*
 * Reads one file on a worker thread and hands the result over at most once. The owner touches
 * loaded_ only after finish has joined the worker, so no lock is needed.
 */
#include "documents/file_preloading.h"

#include <utility>

#include "platform/file_system.h"

namespace kalvane {

FilePreload::FilePreload(FileSystem& fs) : fs_(fs) {}

FilePreload::~FilePreload() {
    discard();
}

void FilePreload::start(const QString& path) {
    discard();
    if (path.isEmpty()) {
        return;
    }
    path_ = path;
    // discard has joined any earlier worker; assigning to a thread that is still joinable would
    // terminate the program.
    worker_ = std::thread([this, path] { loaded_ = load_document_file(fs_, path); });
}

void FilePreload::finish() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

std::optional<LoadedFile> FilePreload::take(const QString& path) {
    if (path_.isEmpty()) {
        return std::nullopt;
    }
    finish();
    const bool same = path == path_;
    path_.clear();
    std::optional<LoadedFile> loaded = std::exchange(loaded_, std::nullopt);
    // A file that changed since the worker's stamp may have changed while it was read.
    if (!same || !loaded || !loaded->ok || fs_.stamp(path) != loaded->stamp) {
        return std::nullopt;
    }
    return loaded;
}

void FilePreload::discard() {
    finish();
    path_.clear();
    loaded_.reset();
}

}  // namespace kalvane
