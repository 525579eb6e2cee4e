#pragma once
// The renaming of a folder's files to lower-case names, as plain functions over the listing,
// and its execution over a FileSystem.

#include <QString>
#include <QStringList>
#include <vector>

namespace kalvane {

class FileSystem;

// Names within one folder.
struct RenameStep {
    QString from;
    QString to;
};

struct KeptName {
    QString name;
    QString reason;
};

struct LowerCasePlan {
    std::vector<RenameStep> renames;
    std::vector<KeptName> kept;
};

// The listing taken first: every name that is not all lower case yet is renamed to its
// lower case (the toolkit's Unicode rules) once, unless a file of the folder, or a file
// renamed before it, already has that name; that one keeps its name. Names that are not valid
// UTF-8 (undecodable, as FileSystem::undecodable_names shows them) cannot be renamed from a
// text: those that hold capitals keep their names, with the reason, after the others.
LowerCasePlan lower_case_plan(const QStringList& listing, const QStringList& undecodable = {});

struct LowerCaseOutcome {
    std::vector<RenameStep> renamed;
    std::vector<KeptName> kept;
};

// Renames the plan's files in folder, never replacing a file. On a file system that ignores
// letter case (the lower-case name is the same file), the file goes through a temporary name.
// A name taken by a folder is said to be a folder's.
// The outcome's kept holds the plan's kept names, then those whose renaming failed.
LowerCaseOutcome rename_to_lower_case(FileSystem& fs, const QString& folder,
                                      const LowerCasePlan& plan);

// The closing message: "These files kept their names:" and a line "name: reason" for each, at
// most 20, then "... and N more"; lines joined by CR LF. "" when every file was renamed.
QString kept_names_message(const std::vector<KeptName>& kept);

}  // namespace kalvane
