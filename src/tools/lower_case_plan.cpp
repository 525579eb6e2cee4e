/*
 * Works out which names of a folder change to lower case and then carries the renames out.
 * lower_case_plan looks only at the names it is given and touches no file; rename_to_lower_case
 * follows the plan step by step, and one failed step does not stop the rest. A name that needed
 * changing but stays goes into a kept list with its reason, which kept_names_message turns into
 * the closing text.
 */
#include "tools/lower_case_plan.h"

#include <QSet>

#include "platform/file_system.h"

namespace kalvane {

namespace {

constexpr int kMessageLines = 20;

QString taken_reason(const QString& lower, bool folder = false) {
    return (folder ? QStringLiteral("a folder named ") : QStringLiteral("a file named ")) + lower +
           QStringLiteral(" already exists");
}

QString in_folder(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// A name of the folder that nothing holds yet, for the step through a temporary name.
QString free_temporary(FileSystem& fs, const QString& folder) {
    // Tries ~lower0.tmp, ~lower1.tmp and so on until one does not exist.
    for (int n = 0;; ++n) {
        const QString candidate = in_folder(folder, QStringLiteral("~lower%1.tmp").arg(n));
        if (!fs.exists(candidate))
            return candidate;
    }
}

}  // namespace

LowerCasePlan lower_case_plan(const QStringList& listing, const QStringList& undecodable) {
    LowerCasePlan plan;
    // Holds the names present and those already promised: with "A.htm" and "a.HTM" listed, the
    // first takes "a.htm" and the second is kept.
    QSet<QString> taken(listing.begin(), listing.end());
    for (const QString& name : listing) {
        const QString lower = name.toLower();
        if (lower == name)
            continue;
        if (taken.contains(lower)) {
            plan.kept.push_back({name, taken_reason(lower)});
            continue;
        }
        taken.insert(lower);
        plan.renames.push_back({name, lower});
    }
    for (const QString& name : undecodable) {
        if (name.toLower() != name)
            plan.kept.push_back({name, QStringLiteral("the name is not valid UTF-8")});
    }
    return plan;
}

LowerCaseOutcome rename_to_lower_case(FileSystem& fs, const QString& folder,
                                      const LowerCasePlan& plan) {
    LowerCaseOutcome outcome;
    outcome.kept = plan.kept;
    for (const RenameStep& step : plan.renames) {
        const QString from = in_folder(folder, step.from);
        const QString to = in_folder(folder, step.to);
        QString error;
        bool done = false;
        // Asked again just before the rename, because something the listing did not show, such as
        // a folder, may hold the name.
        if (fs.exists(to)) {
            if (!fs.same_file(from, to)) {
                outcome.kept.push_back({step.from, taken_reason(step.to, fs.is_folder(to))});
                continue;
            }
            // The file system ignores letter case: the new name is the file itself.
            const QString temporary = free_temporary(fs, folder);
            if (fs.rename_no_replace(from, temporary, &error)) {
                done = fs.rename_no_replace(temporary, to, &error);
                // Tries to put the file back under its old name. The undo writes to ignored, so
                // that error still tells why the renaming failed.
                if (!done) {
                    QString ignored;
                    fs.rename_no_replace(temporary, from, &ignored);
                }
            }
        } else {
            done = fs.rename_no_replace(from, to, &error);
        }
        if (done)
            outcome.renamed.push_back(step);
        else
            outcome.kept.push_back({step.from, error});
    }
    return outcome;
}

QString kept_names_message(const std::vector<KeptName>& kept) {
    if (kept.empty())
        return QString();
    QStringList lines{QStringLiteral("These files kept their names:")};
    // 25 kept names give 20 lines and then "... and 5 more".
    const int shown = std::min(int(kept.size()), kMessageLines);
    for (int i = 0; i < shown; ++i)
        lines << kept[std::size_t(i)].name + QStringLiteral(": ") + kept[std::size_t(i)].reason;
    if (int(kept.size()) > shown)
        lines << QStringLiteral("... and %1 more").arg(int(kept.size()) - shown);
    return lines.join(QStringLiteral("\r\n"));
}

}  // namespace kalvane
