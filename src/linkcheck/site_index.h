#pragma once
// The folders of a site as listed once each: where a path inside the site folder leads, and,
// when no name matches exactly, the name that matches but for letter case. Shared by the
// check's worker threads.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/site_files.h"

namespace kalvane::links {

// A folder's entries, looked up exactly (bytes) or ignoring letter case.
class FolderListing {
  public:
    FolderListing() = default;
    explicit FolderListing(SiteFiles::Listing listing);

    bool ok() const { return ok_; }
    FileSystem::ReadError error() const { return error_; }
    const std::vector<SiteFiles::Entry>& entries() const { return entries_; }
    // nullptr when no entry has that name.
    const SiteFiles::Entry* exact(const QByteArray& name) const;
    // The first (in byte order) entry whose name equals name but for letter case.
    const SiteFiles::Entry* ignoring_case(const QByteArray& name) const;

  private:
    bool ok_ = false;
    FileSystem::ReadError error_ = FileSystem::ReadError::None;
    std::vector<SiteFiles::Entry> entries_;  // sorted by name
    QHash<QString, int> folded_;             // case-folded name -> first entry
};

// The case-folded form of a name held as bytes (UTF-8, or else each byte as Latin-1).
QString fold_name(const QByteArray& name);

class SiteIndex {
  public:
    // root: the site folder, absolute, without a trailing "/".
    SiteIndex(SiteFiles& files, QByteArray root);

    struct Found {
        SiteFiles::Kind kind = SiteFiles::Kind::Missing;
        // The path relative to the root as the file system spells it, when some name matched
        // only ignoring letter case.
        bool case_differs = false;
        QByteArray spelled;
        QByteArray path;  // absolute, as found
    };
    // Where path leads; path must lie inside the root. A path ending in "/" must be a folder.
    Found find(const QByteArray& path);

    // The listing of an absolute folder inside the site, made once.
    std::shared_ptr<const FolderListing> listing(const QByteArray& folder);
    // Hands in a listing made elsewhere (the walk of the whole site).
    void add(const QByteArray& folder, std::shared_ptr<const FolderListing> listing);

    const QByteArray& root() const { return root_; }
    SiteFiles& files() { return files_; }

  private:
    SiteFiles& files_;
    QByteArray root_;
    std::mutex mutex_;
    QHash<QByteArray, std::shared_ptr<const FolderListing>> folders_;
};

}  // namespace kalvane::links
