#pragma once
// Find in Files: the files of a folder (and its subfolders) whose names match the File Types,
// searched on worker threads, each decoded as Open decodes it, open documents in their current
// text instead. The results reach the user-interface thread in batches, in the order of the
// walk, with a running count; Cancel takes effect at once there.
//
// Skipped and counted: files with a NUL byte in their first 8 KB (a file that opens with a
// UTF-16 or UTF-32 byte-order mark is text all the same), files over 64 MB, special files
// (FIFOs, devices, sockets). Listed with the reason: what could not be read. Symbolic links
// to folders are not followed, hidden names (".git") are left out, and a file reached twice
// (hard links, links to files) is searched once, under the first name the walk meets.

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "sitesearch/match_lines.h"
#include "sitesearch/site_query.h"

namespace kalvane {

class SiteSearchHost;

// Makes a file system for one worker thread's own use: the engine calls it on the
// user-interface thread and hands each worker its own (the real one: a LocalFileSystem).
using FileSystemFactory = std::function<std::unique_ptr<FileSystem>()>;

inline constexpr qint64 kMaxSearchedBytes = 64 * 1024 * 1024;
inline constexpr qint64 kBinaryProbeBytes = 8 * 1024;
// Matches beyond this many are counted but not listed.
inline constexpr qint64 kMaxListedMatches = 100'000;

struct SiteSearchRequest {
    QString folder;
    QString file_types = kDefaultFileTypes.toString();
    bool subfolders = true;
    SiteQuery query;
};

struct FileMatch {
    int line = 0;          // from 1
    int column = 0;        // from 1, in UTF-16 units of the line
    qsizetype offset = 0;  // in the text searched (the document's Text for an open one)
    qsizetype length = 0;
    ShownLine shown;
};

struct FileResult {
    QString path;                 // the folder's path, "/" and the names the walk took
    quint64 document = 0;         // the open document searched instead of the file; 0 for none
    FileSystem::FileStamp stamp;  // of the file as it was read
    QString searched_text;        // an open document's text as searched ("" for files)
    int occurrences = 0;
    std::vector<FileMatch> matches;  // when finding
    std::vector<PlanLine> changes;   // when replacing: what Replace in Files would change
    bool ticked = true;              // the plan's check box
};

struct SearchSummary {
    struct Unreadable {
        QString path;
        QString reason;
    };
    int files = 0;  // searched
    int files_matched = 0;
    qint64 matches = 0;
    int binary = 0;
    int too_large = 0;
    int special = 0;
    int links_to_folders = 0;
    int same_file = 0;  // reached again under another name
    std::vector<Unreadable> unreadable;
    bool listing_cut = false;  // more than kMaxListedMatches: only those are listed
    bool cancelled = false;
};

// "Searching: N files, M matches"
QString searching_text(int files, qint64 matches);
// The line under the results once the search ends: what was found, what was skipped and not
// followed, then each file or folder that could not be read with its reason, one a line.
QString summary_text(const SearchSummary& s);

class FindInFiles : public QObject {
    Q_OBJECT
  public:
    // host may be null: then no document is open.
    FindInFiles(FileSystemFactory files, SiteSearchHost* host, QObject* parent = nullptr);
    ~FindInFiles() override;

    // Starts a search (a running one is cancelled first). False, with nothing searched, when
    // the query cannot be searched (*error: the message for a pattern that does not compile).
    bool start(const SiteSearchRequest& request, QString* error = nullptr);
    // Stops the search; finished follows at once, with summary().cancelled set.
    void cancel();
    bool running() const { return job_ != nullptr; }
    const SearchSummary& summary() const { return summary_; }

    // How often results are handed over while the search runs.
    int batch_ms = 30;

  signals:
    // Files with matches (or changes), in the order of the walk.
    void found(const std::vector<kalvane::FileResult>& batch);
    // The running count, with each batch: searching_text(files, matches).
    void progress(int files, qint64 matches);
    void finished();

  private:
    struct Job;
    void deliver();
    void end(bool cancelled);
    // Joins the threads of stopped jobs: those that have ended, or all when wait is set.
    void retire(bool wait);

    FileSystemFactory files_;
    SiteSearchHost* host_;
    std::shared_ptr<Job> job_;
    std::vector<std::shared_ptr<Job>> retired_;  // stopped, their threads not yet joined
    SearchSummary summary_;
    std::set<std::pair<quint64, quint64>> seen_;  // device and inode of the files delivered
    qint64 listed_ = 0;                           // matches or changes handed over
    QTimer timer_;
};

}  // namespace kalvane
