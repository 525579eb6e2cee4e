#pragma once
// Listing one folder for a walk through a site: each entry with what it is, links to folders
// told apart from folders so that a walk never follows them.

#include <QString>
#include <vector>

namespace kalvane {

struct FolderEntry {
    enum class Kind {
        File,          // a regular file, or a symbolic link to one
        Folder,        // a folder itself, not a link to one
        LinkToFolder,  // a symbolic link that leads to a folder
        Special,       // a FIFO, a device or a socket, or a link to one
        Unreadable,    // cannot be told: a dangling or looping link, a name not valid UTF-8
    };
    QString name;
    Kind kind = Kind::File;
    QString reason;  // for Unreadable, as the user is told it
};

struct FolderListing {
    bool ok = false;
    QString reason;                    // why the folder could not be read, when not ok
    std::vector<FolderEntry> entries;  // by name, without "." and ".."; hidden names included
};

// Reads the folder's entries without opening any of them, so that no special file can hold
// the walk. Safe to call from any thread.
FolderListing list_folder(const QString& folder);

}  // namespace kalvane
