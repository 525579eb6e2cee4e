#pragma once
// The files that names from a command line stand for: a name is a path whose last part may hold
// the wildcards "*" and "?" (letter case ignored, see FileSystem::list_matching).

#include <QHash>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace kalvane {

class FileSystem;

// The folder, made absolute in the current folder, and the name pattern of a name.
std::pair<QString, QString> folder_and_pattern(FileSystem& fs, const QString& name);
QString with_slash(const QString& folder);

// Matches names against their folders, each folder listed once however many names point into
// it: a second start may hand over thousands of names, each of which would otherwise list a
// folder of thousands of files. A name without wildcards is looked up, not compared with every
// file. Meant for one batch of names; a later batch makes a matcher of its own, so that it sees
// the folders as they are then.
class NameMatcher {
  public:
    explicit NameMatcher(FileSystem& fs) : fs_(fs) {}
    // The paths of the files name stands for, in listing order.
    QStringList paths(const QString& name);
    // Folders listed so far.
    int listings() const { return int(listings_.size()); }

  private:
    struct Listing {
        QStringList names;
        QHash<QString, std::vector<int>> by_folded;  // name with each unit case-folded
    };
    const Listing& listing(const QString& folder);

    FileSystem& fs_;
    QHash<QString, Listing> listings_;
};

}  // namespace kalvane
