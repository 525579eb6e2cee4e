/*
 * Lists folders, resolves single paths and reads files through POSIX calls, with names passed on
 * as raw bytes. Listing and status share kind_of(), which is given modes whose links were already
 * followed, so both name a link by its target. Reading is handed on with the limit
 * whole_read_limit() gives at that moment. Nothing is kept between calls.
 */
#include "platform/site_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "platform/system_memory.h"

namespace kalvane {

namespace {

using ReadError = FileSystem::ReadError;

SiteFiles::Kind kind_of(mode_t mode) {
    if (S_ISREG(mode)) {
        return SiteFiles::Kind::File;
    }
    if (S_ISDIR(mode)) {
        return SiteFiles::Kind::Folder;
    }
    return SiteFiles::Kind::Other;
}

}  // namespace

SiteFiles::Listing LocalSiteFiles::list(const QByteArray& folder) {
    Listing out;
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        out.error = read_error_of(errno);
        return out;
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        // errno is read before close(), which may overwrite it. After a successful fdopendir() the
        // stream owns fd, and closedir() closes it.
        out.error = read_error_of(errno);
        ::close(fd);
        return out;
    }
    out.ok = true;
    while (const dirent* e = ::readdir(dir)) {
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) {
            continue;
        }
        Entry entry;
        entry.name = QByteArray(name);
        // The type from readdir() spares a stat call for plain files and folders. Links, and file
        // systems that report no type, need one.
        switch (e->d_type) {
            case DT_REG:
                entry.kind = Kind::File;
                break;
            case DT_DIR:
                entry.kind = Kind::Folder;
                break;
            case DT_LNK:
            case DT_UNKNOWN: {
                struct stat st {};
                if (e->d_type == DT_LNK) {
                    entry.link = true;
                } else if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                    entry.link = S_ISLNK(st.st_mode);
                }
                // This call follows the link: one to a folder gives Folder with link set, a
                // dangling one fails and gives Missing.
                entry.kind = ::fstatat(fd, name, &st, 0) == 0 ? kind_of(st.st_mode) : Kind::Missing;
                break;
            }
            default:
                entry.kind = Kind::Other;
                break;
        }
        out.entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return out;
}

SiteFiles::Status LocalSiteFiles::status(const QByteArray& path) {
    Status s;
    struct stat st {};
    if (::stat(path.constData(), &st) == 0) {
        s.kind = kind_of(st.st_mode);
        s.device = st.st_dev;
        s.inode = st.st_ino;
    }
    return s;
}

FileSystem::ReadResult LocalSiteFiles::read(const QByteArray& path) {
    return read_regular_native(path, whole_read_limit());
}

}  // namespace kalvane
