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

ReadError error_of(int e) {
    switch (e) {
        case ENOENT:
        case ENOTDIR:
            return ReadError::Missing;
        case EACCES:
        case EPERM:
            return ReadError::PermissionDenied;
        case EISDIR:
            return ReadError::Folder;
        case ENXIO:
        case ENODEV:
            return ReadError::NotRegular;
        default:
            return ReadError::Failed;
    }
}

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
        out.error = error_of(errno);
        return out;
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        out.error = error_of(errno);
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
    FileSystem::ReadResult r;
    // Non-blocking, so that a FIFO without a writer cannot hold the open.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        r.error = error_of(errno);
        return r;
    }
    struct stat st {};
    const qint64 limit = whole_read_limit();
    if (::fstat(fd, &st) != 0) {
        r.error = ReadError::Failed;
    } else if (S_ISDIR(st.st_mode)) {
        r.error = ReadError::Folder;
    } else if (!S_ISREG(st.st_mode)) {
        r.error = ReadError::NotRegular;
    } else {
        r.size = st.st_size;
        if (limit >= 0 && r.size > limit) {
            r.error = ReadError::TooLarge;
        }
    }
    if (r.error == ReadError::None) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        r.bytes.resize(qsizetype(r.size));
        qsizetype got_all = 0;
        for (;;) {
            if (got_all == r.bytes.size()) {
                // The file may have grown since fstat; read what is there.
                r.bytes.resize(got_all + 64 * 1024);
            }
            const ssize_t got =
                ::read(fd, r.bytes.data() + got_all, size_t(r.bytes.size() - got_all));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                r.error = error_of(errno);
                got_all = 0;
                break;
            }
            if (got == 0) {
                break;
            }
            got_all += got;
            if (limit >= 0 && got_all > limit) {
                r.error = ReadError::TooLarge;
                got_all = 0;
                break;
            }
        }
        r.bytes.resize(got_all);
    }
    ::close(fd);
    return r;
}

}  // namespace kalvane
