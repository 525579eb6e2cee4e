/*
 * Turns one directory into a sorted list of classified entries. The classification uses the type
 * that readdir reports and calls fstatat only when that type is unknown or the entry is a link. A
 * single descriptor serves both the directory stream and those fstatat calls, so it must stay open
 * until the loop ends. A failure on one entry marks just that entry Unreadable, while a failure of
 * the directory itself leaves ok false and sets the reason.
 */
#include "platform/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kalvane {
namespace {

QString errno_sentence(int e) {
    return QString::fromLocal8Bit(std::strerror(e)) + QLatin1Char('.');
}

FolderEntry::Kind kind_of(mode_t mode) {
    if (S_ISREG(mode)) {
        return FolderEntry::Kind::File;
    }
    return S_ISDIR(mode) ? FolderEntry::Kind::Folder : FolderEntry::Kind::Special;
}

}  // namespace

FolderListing list_folder(const QString& folder) {
    FolderListing out;
    const QByteArray native = QFile::encodeName(folder);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (dir == nullptr) {
        out.reason = errno_sentence(errno);
        // fdopendir takes over fd only when it succeeds, after which closedir closes it too. The
        // reason is built first because close may change errno.
        if (fd >= 0) {
            ::close(fd);
        }
        return out;
    }
    int error = 0;
    for (;;) {
        // readdir returns null both at the end and on failure; only errno tells them apart, so it
        // is cleared before each call.
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (e == nullptr) {
            error = errno;
            break;
        }
        const char* raw = e->d_name;
        if (std::strcmp(raw, ".") == 0 || std::strcmp(raw, "..") == 0) {
            continue;
        }
        FolderEntry entry;
        entry.name = QFile::decodeName(raw);
        // A lone byte 0xFF decodes to the replacement character, which encodes back as three
        // bytes, so the comparison fails.
        if (QFile::encodeName(entry.name) != QByteArrayView(raw)) {
            // No QString names it exactly, so it could not be opened by its name.
            entry.kind = FolderEntry::Kind::Unreadable;
            entry.reason = QStringLiteral("The name is not valid UTF-8.");
            out.entries.push_back(std::move(entry));
            continue;
        }
        unsigned char type = e->d_type;
        struct stat st {};
        if (type == DT_UNKNOWN) {
            if (::fstatat(fd, raw, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                entry.kind = FolderEntry::Kind::Unreadable;
                entry.reason = errno_sentence(errno);
                out.entries.push_back(std::move(entry));
                continue;
            }
            // DT_FIFO here stands for every remaining type, since they all end up as Special
            // below.
            type = S_ISLNK(st.st_mode)   ? DT_LNK
                   : S_ISREG(st.st_mode) ? DT_REG
                   : S_ISDIR(st.st_mode) ? DT_DIR
                                         : DT_FIFO;
        }
        if (type == DT_LNK) {
            // Without AT_SYMLINK_NOFOLLOW this describes the link's target.
            if (::fstatat(fd, raw, &st, 0) != 0) {
                const int link_error = errno;
                entry.kind = FolderEntry::Kind::Unreadable;
                entry.reason =
                    link_error == ENOENT
                        ? QStringLiteral("It is a link to something that does not exist.")
                        : errno_sentence(link_error);
            } else {
                entry.kind = kind_of(st.st_mode);
                if (entry.kind == FolderEntry::Kind::Folder) {
                    entry.kind = FolderEntry::Kind::LinkToFolder;
                }
            }
        } else {
            entry.kind = type == DT_REG   ? FolderEntry::Kind::File
                         : type == DT_DIR ? FolderEntry::Kind::Folder
                                          : FolderEntry::Kind::Special;
        }
        out.entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    // Entries read before the error stay in the result, unsorted.
    if (error != 0) {
        out.reason = errno_sentence(error);
        return out;
    }
    std::sort(out.entries.begin(), out.entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    out.ok = true;
    return out;
}

}  // namespace kalvane
