#pragma once
// Replace in Files: the ticked files of a plan (the results of a FindInFiles search with a
// replacement) are changed once the user confirms it. An open document is changed in the
// editor through the host, one undo step of its own. A closed file is rewritten on a worker
// thread through FileSystem::write_file, the path Save takes (encoding, byte-order mark and
// line ends as read; owner, permissions, hard links and the atomic replace are the file
// system's), after a copy of its old bytes went to the state folder (ReplaceCopies). A file
// changed since the search is skipped and listed. Cancel stops between files, so each file
// is either old or new.
//
// Undo Replace in Files puts every rewritten file back from its copy while the file is as the
// replace left it, and takes back the open documents' steps.

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <vector>

#include "sitesearch/find_in_files.h"

namespace kalvane {

class SiteSearchHost;

struct ReplaceReport {
    struct Skipped {
        QString path;
        QString reason;
    };
    qint64 occurrences = 0;
    int files = 0;
    std::vector<QString> done;  // files and documents changed, in the plan's order
    std::vector<Skipped> skipped;
    std::vector<QString> left;  // not reached: Cancel came first
    bool cancelled = false;
};

struct UndoReport {
    std::vector<QString> restored;  // files put back, documents whose step was taken back
    std::vector<ReplaceReport::Skipped> kept;  // left as they are, with the reason
    std::vector<QString> left;                 // not reached: Cancel came first
    bool cancelled = false;
};

// "Replaced N occurrence(s) in M file(s)." and what was skipped; after a Cancel, which files
// were done and which were left.
QString replaced_message(const ReplaceReport& report);
// The plan's button: "Replace in N Files", N the files ticked.
QString replace_button_caption(int ticked_files);
// "Put back N file(s)." and what was left as it is.
QString undo_message(const UndoReport& report);

class ReplaceInFiles : public QObject {
    Q_OBJECT
  public:
    ReplaceInFiles(FileSystemFactory files, SiteSearchHost* host, QObject* parent = nullptr);
    ~ReplaceInFiles() override;

    // Makes the ticked changes of plan, found for query. The copies of the last replace go
    // first. False when there is nothing to do or the query cannot be searched.
    bool start(const SiteQuery& query, const std::vector<FileResult>& plan);
    // Whether Undo Replace in Files has something to put back.
    bool can_undo();
    bool start_undo();
    // Stops the writing after the files being written now; finished follows once they are.
    void cancel();
    bool running() const { return job_ != nullptr; }

    const ReplaceReport& report() const { return report_; }
    const UndoReport& undo_report() const { return undo_report_; }

    int batch_ms = 30;

  signals:
    // Files written (or put back) so far, of total.
    void progress(int done, int total);
    void finished();

  private:
    struct Job;
    struct Document {
        quint64 id = 0;
        QString path;
    };
    void poll();
    void finish_replace();
    void finish_undo();

    FileSystemFactory files_;
    SiteSearchHost* host_;
    std::shared_ptr<Job> job_;
    ReplaceReport report_;
    UndoReport undo_report_;
    std::vector<Document> documents_;  // changed by the last replace
    QTimer timer_;
};

}  // namespace kalvane
