#pragma once
// A site's files as the file system holds them, for checks that walk a whole folder tree:
// paths and names are bytes (a name need not be valid UTF-8), a folder is listed with the
// kind of each entry, and a file is read whole with the reason when it cannot be. Every
// member may be called from several threads at once.

#include <QByteArray>
#include <cstdint>
#include <vector>

#include "platform/file_system.h"

namespace kalvane {

class SiteFiles {
  public:
    // What a name leads to, symbolic links followed; a link whose target is gone is Missing.
    enum class Kind : std::uint8_t { Missing, File, Folder, Other };
    struct Entry {
        QByteArray name;
        Kind kind = Kind::Missing;
        bool link = false;  // the name itself is a symbolic link
    };
    struct Listing {
        bool ok = false;
        FileSystem::ReadError error = FileSystem::ReadError::None;  // when !ok
        std::vector<Entry> entries;  // "." and ".." left out, in the order listed
    };
    // Where a name leads: its kind and, for anything that exists, the identity of the file.
    struct Status {
        Kind kind = Kind::Missing;
        quint64 device = 0;
        quint64 inode = 0;
    };

    virtual ~SiteFiles() = default;
    virtual Listing list(const QByteArray& folder) = 0;
    virtual Status status(const QByteArray& path) = 0;
    // The whole of a regular file, within whole_read_limit(); special files are refused
    // without waiting on them.
    virtual FileSystem::ReadResult read(const QByteArray& path) = 0;
};

class LocalSiteFiles : public SiteFiles {
  public:
    Listing list(const QByteArray& folder) override;
    Status status(const QByteArray& path) override;
    FileSystem::ReadResult read(const QByteArray& path) override;
};

}  // namespace kalvane
