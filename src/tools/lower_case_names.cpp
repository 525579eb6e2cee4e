// Renaming the files of the active document's folder to their lower-case names.

#include <QStringList>
#include <map>

#include "documents/document.h"
#include "platform/desktop.h"
#include "platform/file_system.h"
#include "platform/progress_window.h"
#include "tools/lower_case_plan.h"
#include "tools/site_tools.h"
#include "tools/tools_host.h"

namespace kalvane {

// Asks first, then plans, renames and tells the host, in that order. The early returns all come
// before the first rename, so leaving by one of them changes no file.
void SiteTools::lower_case_names() {
    // Not while a long operation (a cross-reference reading the pages) is under way.
    if (host_.progress_window().busy()) {
        return;
    }
    Desktop& d = host_.desktop();
    const QString title = QStringLiteral("Convert File Names to lowercase");
    Document* doc = host_.active_document();
    // The folder to work on is the active document's pathname, so without a document that has one
    // there is nothing to list.
    if (host_.files_open() <= 0 || doc == nullptr || doc->pathname().isEmpty()) {
        d.message(Message{QStringLiteral("You must have an open, saved document to use this "
                                         "feature."),
                          QStringLiteral("Document not Saved"), Icon::Information, Buttons::Ok});
        return;
    }
    const QStringList question{
        QStringLiteral("Internet Servers care about the CASE of file names."),
        QStringLiteral("Windows 95 doesn't care, not even a little bit."),
        QStringLiteral("You can save yourself from mysterious bugs by"),
        QStringLiteral("converting all your file names to lowercase before"),
        QStringLiteral("trying to upload your page(s) onto the server."),
        QStringLiteral("You must also use lowercase references in your pages."),
        QStringLiteral("Do you want to do this now?")};
    // Anything but Yes, so No and Cancel alike, leaves the folder as it is.
    if (d.message(Message{question.join(QStringLiteral("\r\n")), title, Icon::Question,
                          Buttons::YesNoCancel}) != kYes) {
        return;
    }

    FileSystem& fs = host_.file_system();
    const QString folder = doc->pathname();
    // "/site" becomes "/site/", while a folder that already ends in a slash, such as the root "/",
    // gets no second one.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const LowerCasePlan plan = lower_case_plan(fs.list_matching(folder, QStringLiteral("*.*")),
                                               fs.undecodable_names(folder));

    // Open documents are known by their files' identities while the files still have their
    // old names.
    std::map<QString, Document*> by_file;
    for (Document* c : host_.open_documents()) {
        if (!c->noname()) {
            by_file[fs.canonical(c->filename())] = c;
        }
    }
    std::map<QString, Document*> document_of;
    // Notes each document under its step's old name. Once the file is renamed, the old path no
    // longer leads to it and could not be matched this way.
    for (const RenameStep& step : plan.renames) {
        const auto it = by_file.find(fs.canonical(prefix + step.from));
        if (it != by_file.end()) {
            document_of[step.from] = it->second;
        }
    }

    const LowerCaseOutcome outcome = rename_to_lower_case(fs, folder, plan);
    // Goes by the outcome and not the plan, since a planned step can still fail. The host hears
    // only of renames that took place, with nullptr for a file that matched no open document.
    for (const RenameStep& step : outcome.renamed) {
        const auto it = document_of.find(step.from);
        host_.file_renamed(prefix + step.from, prefix + step.to,
                           it == document_of.end() ? nullptr : it->second);
    }
    // The text is empty when no file kept its name, and then no closing message appears.
    const QString kept = kept_names_message(outcome.kept);
    if (!kept.isEmpty()) {
        d.message(Message{kept, title, Icon::Exclamation, Buttons::Ok});
    }
    host_.test_refocus();
}

}  // namespace kalvane
