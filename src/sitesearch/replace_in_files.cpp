/*
 * Carries out a planned replace and its undo. Open documents are changed through the host at once,
 * on the calling thread; closed files become tasks of a Job, whose lead thread starts up to four
 * writers and waits for them. The writers take task indexes from one atomic counter and fill the
 * result of the same index. Meanwhile a timer polls the job, reports progress and, once it is
 * complete, joins it and merges the results into the report begun at the start. Only one job runs
 * at a time, and the list of copies saved by a replace is what an undo loads.
 */
#include "sitesearch/replace_in_files.h"

#include <QDateTime>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "platform/text_codec.h"
#include "sitesearch/replace_copies.h"
#include "sitesearch/site_search_host.h"

namespace kalvane {
namespace {

// Writing is mostly waiting for the disk to take each file: a few writers at once keep it busy.
constexpr int kWriters = 4;
// Names a message lists of one kind before it only counts the rest.
constexpr int kListedNames = 20;

// A result starts as Pending and a writer gives it one of the other states. Left means the stop
// flag was seen before the file was touched.
enum class State { Pending, Done, Skipped, Left };

// A replace fills in everything but kept; an undo sets only path and kept, since restore compares
// the file with kept.written instead of stamp.
struct Task {
    int index = 0;  // in the plan
    QString path;
    FileSystem::FileStamp stamp;  // as searched
    int occurrences = 0;
    KeptCopy kept;  // undoing: the copy and the file as the replace left it
};

struct Result {
    State state = State::Pending;
    QString reason;
    int occurrences = 0;
    KeptCopy kept;
};

// With 25 names the first 20 are listed and "(and 5 more)" follows; with 20 or fewer that line is
// left out.
void append_names(QString& text, const std::vector<QString>& names) {
    const int shown = std::min<int>(kListedNames, int(names.size()));
    for (int i = 0; i < shown; ++i) {
        text += u'\n' + names[std::size_t(i)];
    }
    if (int(names.size()) > shown) {
        text += QStringLiteral("\n(and %1 more)").arg(names.size() - std::size_t(shown));
    }
}

// An empty list adds nothing, so no heading stands without names under it.
void append_skipped(QString& text, const QString& heading,
                    const std::vector<ReplaceReport::Skipped>& skipped) {
    if (skipped.empty()) {
        return;
    }
    std::vector<QString> lines;
    for (const ReplaceReport::Skipped& s : skipped) {
        lines.push_back(s.path + QStringLiteral(": ") + s.reason);
    }
    text += QStringLiteral("\n\n") + heading;
    append_names(text, lines);
}

}  // namespace

QString replaced_message(const ReplaceReport& report) {
    QString text = QStringLiteral("Replaced %1 occurrence(s) in %2 file(s).")
                       .arg(report.occurrences)
                       .arg(report.files);
    append_skipped(text, QStringLiteral("Skipped:"), report.skipped);
    if (report.cancelled) {
        text += QStringLiteral("\n\nCancelled while writing. Done:");
        if (report.done.empty()) {
            text += QStringLiteral("\n(none)");
        }
        append_names(text, report.done);
        text += QStringLiteral("\nLeft as they were:");
        append_names(text, report.left);
    }
    return text;
}

QString replace_button_caption(int ticked_files) {
    return QStringLiteral("Replace in %1 Files").arg(ticked_files);
}

QString undo_message(const UndoReport& report) {
    QString text = QStringLiteral("Put back %1 file(s).").arg(report.restored.size());
    append_skipped(text, QStringLiteral("Left as they are:"), report.kept);
    if (report.cancelled) {
        text += QStringLiteral("\n\nCancelled; still to put back:");
        append_names(text, report.left);
    }
    return text;
}

// The vectors are sized before lead starts and keep their size until it is joined, so a writer can
// hold a reference into results without a lock. What several threads do change in common is
// atomic.
struct ReplaceInFiles::Job {
    bool undo = false;
    SiteQuery query;
    FileSystemFactory files;
    qint64 made_ms = 0;
    std::vector<Task> tasks;
    std::vector<Result> results;  // one for each task, written by the thread that took it

    std::atomic<bool> stop{false};
    std::atomic<int> next{0};
    std::atomic<int> handled{0};
    std::atomic<bool> complete{false};
    std::thread lead;

    void run();
    void write(FileSystem& fs, ReplaceCopies& copies, const SiteMatcher& matcher, const Task& t,
               Result& r);
    void restore(FileSystem& fs, ReplaceCopies& copies, const Task& t, Result& r);
};

// Starts from Skipped, so each early return only has to give its reason. The checks that can
// refuse the file come before the copy is made, and the copy before the file is written.
void ReplaceInFiles::Job::write(FileSystem& fs, ReplaceCopies& copies, const SiteMatcher& matcher,
                                const Task& t, Result& r) {
    r.state = State::Skipped;
    const QString changed = QStringLiteral("It was changed since the search.");
    if (fs.stamp(t.path) != t.stamp) {
        r.reason = changed;
        return;
    }
    FileSystem::ReadResult read = fs.read_regular(t.path, kMaxSearchedBytes);
    if (read.error != FileSystem::ReadError::None) {
        r.reason = read_failure_reason(read);
        if (r.reason.isEmpty()) {
            r.reason = QStringLiteral("It could not be read.");
        }
        return;
    }
    std::optional<DecodedText> decoded = decode_text_file(read.bytes);
    if (!decoded) {
        r.reason = changed;
        return;
    }
    const std::vector<TextEdit> edits = matcher.edits(decoded->text);
    // A second check behind the stamp, on the content itself: a file searched with 3 occurrences
    // that now yields 2 is not the one the user confirmed, so it is skipped.
    if (int(edits.size()) != t.occurrences) {
        r.reason = changed;
        return;
    }
    const QString text = apply_edits(decoded->text, edits);
    TextFormat format = decoded->format;
    // A replacement may bring in characters that the file's own charset lacks. Checking before
    // encoding keeps them from being lost and leaves the file as it is.
    if (!can_encode(text, format)) {
        r.reason = QStringLiteral("It was read as %1, which cannot hold the replacement.")
                       .arg(charset_name(format));
        return;
    }
    const QByteArray bytes = encode_text_file(text, &format);
    // The copy holds the bytes as read, not the decoded text encoded again, so that an undo gives
    // back exactly the old content.
    const QString copy = copies.keep(t.index, read.bytes);
    if (copy.isEmpty()) {
        r.reason = QStringLiteral(
            "No copy of it could be kept in the state folder, so it was left as it was.");
        return;
    }
    if (!fs.write_file(t.path, bytes)) {
        // The result stays Skipped and so is not put in the saved list; without this the copy
        // would stay behind with nothing naming it.
        copies.drop(copy);
        r.reason = fs.last_write_note();
        if (r.reason.isEmpty()) {
            r.reason = QStringLiteral("It could not be written.");
        }
        return;
    }
    r.state = State::Done;
    r.occurrences = int(edits.size());
    // The stamp is taken again after the write, because the write changes it. Undo compares the
    // file with this one, not with the stamp of the search.
    r.kept = {t.path, copy, fs.stamp(t.path)};
}

void ReplaceInFiles::Job::restore(FileSystem& fs, ReplaceCopies& copies, const Task& t, Result& r) {
    r.state = State::Skipped;
    r.kept = t.kept;
    // Anything that altered the file after the replace would be overwritten by the old bytes, so a
    // different stamp leaves it alone.
    if (fs.stamp(t.path) != t.kept.written) {
        r.reason = QStringLiteral("It was changed since the replace.");
        return;
    }
    const std::optional<QByteArray> old = copies.read(t.kept.copy);
    if (!old) {
        r.reason = QStringLiteral("Its copy in the state folder is gone.");
        return;
    }
    if (!fs.write_file(t.path, *old)) {
        r.reason = fs.last_write_note();
        if (r.reason.isEmpty()) {
            r.reason = QStringLiteral("It could not be written.");
        }
        return;
    }
    r.state = State::Done;
}

// Runs on the lead thread. The list is made only after all writers are joined, when the results no
// longer change, and complete is set last, as poll takes it to mean that nothing is left to do.
void ReplaceInFiles::Job::run() {
    const std::unique_ptr<FileSystem> fs = files();
    ReplaceCopies copies(*fs);
    // Must come before the writers start, or it would remove the copies they are making. An undo
    // needs the old copies and skips it.
    if (!undo) {
        copies.clear();
    }
    // Each writer has its own file system, so the note read after a failed write belongs to that
    // thread's write. In an undo the query is empty and the matcher is not used.
    const auto writer = [this] {
        const std::unique_ptr<FileSystem> own = files();
        ReplaceCopies own_copies(*own);
        const SiteMatcher matcher(query);
        // The atomic increment gives each index to one writer only. The first index past the end
        // stops a writer, so next ends up larger than the number of tasks.
        for (int i = next++; i < int(tasks.size()); i = next++) {
            Result& r = results[std::size_t(i)];
            // A stopped job still runs through the remaining indexes, only marking them, so that
            // each task gets a state and handled reaches the total.
            if (stop.load()) {
                r.state = State::Left;
            } else if (undo) {
                restore(*own, own_copies, tasks[std::size_t(i)], r);
            } else {
                write(*own, own_copies, matcher, tasks[std::size_t(i)], r);
            }
            ++handled;
        }
    };
    std::vector<std::thread> writers;
    // 2 tasks get 2 writers and 50 get 4. With no tasks there is still one, which finds index 0
    // past the end and returns.
    const int n = std::clamp(int(tasks.size()), 1, kWriters);
    for (int i = 0; i < n; ++i) {
        writers.emplace_back(writer);
    }
    for (std::thread& t : writers) {
        t.join();
    }
    ReplaceCopies::List list;
    // For an undo this is the time loaded from the old list, so copies left by a cancelled undo
    // keep the age of their replace.
    list.made_ms = made_ms;
    if (!undo) {
        for (const Result& r : results) {
            if (r.state == State::Done) {
                list.copies.push_back(r.kept);
            }
        }
        copies.save(list);
    } else {
        // What was put back or is kept as it is now needs no copy; what Cancel left does.
        for (const Result& r : results) {
            if (r.state == State::Left) {
                list.copies.push_back(r.kept);
            } else {
                copies.drop(r.kept.copy);
            }
        }
        copies.save(list);
    }
    complete = true;
}

ReplaceInFiles::ReplaceInFiles(FileSystemFactory files, SiteSearchHost* host, QObject* parent)
    : QObject(parent), files_(std::move(files)), host_(host) {
    connect(&timer_, &QTimer::timeout, this, &ReplaceInFiles::poll);
}

// Destroying a std::thread that is still joinable ends the program, so a running job has to be
// joined here. This can block until the files in hand are written, and finished is not emitted.
ReplaceInFiles::~ReplaceInFiles() {
    if (job_) {
        // The files being written are finished: none is left half written.
        job_->stop = true;
        job_->lead.join();
    }
}

// The refusals come before any member is changed, so the last report survives them. A plan without
// closed files still starts a job, with no tasks, so that finished arrives by the same path.
bool ReplaceInFiles::start(const SiteQuery& query, const std::vector<FileResult>& plan) {
    const SiteMatcher matcher(query);
    if (job_ || !query.replacing || !matcher.valid()) {
        return false;
    }
    report_ = ReplaceReport{};
    // The documents of the previous replace can no longer be undone from here on, just as run
    // clears its copies.
    documents_.clear();
    auto job = std::make_shared<Job>();
    job->query = query;
    job->files = files_;
    job->made_ms = QDateTime::currentMSecsSinceEpoch();
    // A closed file opened since the search is the document's now.
    std::set<std::pair<quint64, quint64>> open;
    if (host_) {
        const std::unique_ptr<FileSystem> fs = files_();
        for (const SiteSearchHost::OpenDocument& doc : host_->open_documents()) {
            const FileSystem::FileStamp s = fs->stamp(doc.path);
            if (s.exists) {
                // Device and inode identify the file itself, so one opened under another path,
                // such as a hard link, is recognised too.
                open.insert({s.device, s.inode});
            }
        }
    }
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const FileResult& file = plan[i];
        if (!file.ticked || file.occurrences == 0) {
            continue;
        }
        // Document ids are never 0, so 0 marks a result that came from a closed file.
        if (file.document == 0) {
            if (open.count({file.stamp.device, file.stamp.inode})) {
                report_.skipped.push_back(
                    {file.path, QStringLiteral("It was opened since the search.")});
            } else {
                job->tasks.push_back({int(i), file.path, file.stamp, file.occurrences, {}});
            }
            continue;
        }
        const std::optional<QString> now =
            host_ ? host_->document_text(file.document) : std::nullopt;
        if (!now) {
            report_.skipped.push_back(
                {file.path, QStringLiteral("Its document was closed since the search.")});
        } else if (*now != file.searched_text) {
            report_.skipped.push_back(
                {file.path, QStringLiteral("Its document was changed since the search.")});
        } else {
            // The text equals the one searched, so the edits' offsets fit the document. host_
            // cannot be null here, because now was obtained from it.
            const std::vector<TextEdit> edits = matcher.edits(*now);
            if (!edits.empty() && host_->replace_in_document(file.document, edits)) {
                report_.done.push_back(file.path);
                report_.occurrences += qint64(edits.size());
                ++report_.files;
                documents_.push_back({file.document, file.path});
            } else {
                report_.skipped.push_back(
                    {file.path, QStringLiteral("Its document could not be changed.")});
            }
        }
    }
    job->results.resize(job->tasks.size());
    job_ = job;
    // The lambda holds its own reference to the job, and the results must have their full size
    // before the thread starts.
    job->lead = std::thread([job] { job->run(); });
    timer_.start(batch_ms);
    return true;
}

// Changed documents are known in memory, so the state folder is looked at only when there are
// none.
bool ReplaceInFiles::can_undo() {
    if (!documents_.empty()) {
        return true;
    }
    const std::unique_ptr<FileSystem> fs = files_();
    return ReplaceCopies(*fs).has_list();
}

// Documents are taken back at once and then forgotten, so a second undo does not try them again.
// Files follow in a job built from the saved list; if that is empty, the job simply ends.
bool ReplaceInFiles::start_undo() {
    if (job_) {
        return false;
    }
    undo_report_ = UndoReport{};
    for (const Document& d : documents_) {
        if (host_ && host_->undo_replace_in_document(d.id)) {
            undo_report_.restored.push_back(d.path);
        } else {
            undo_report_.kept.push_back(
                {d.path, QStringLiteral("Its document was changed since the replace.")});
        }
    }
    documents_.clear();
    auto job = std::make_shared<Job>();
    job->undo = true;
    job->files = files_;
    {
        const std::unique_ptr<FileSystem> fs = files_();
        const ReplaceCopies::List list = ReplaceCopies(*fs).load();
        job->made_ms = list.made_ms;
        for (const KeptCopy& c : list.copies) {
            Task t;
            t.path = c.path;
            t.kept = c;
            job->tasks.push_back(std::move(t));
        }
    }
    job->results.resize(job->tasks.size());
    for (std::size_t i = 0; i < job->tasks.size(); ++i) {
        job->results[i].kept = job->tasks[i].kept;  // what a Cancel keeps for later
    }
    job_ = job;
    job->lead = std::thread([job] { job->run(); });
    timer_.start(batch_ms);
    return true;
}

// Only raises the flag and does not wait: poll still has to see the job complete before finished
// is emitted.
void ReplaceInFiles::cancel() {
    if (job_) {
        job_->stop = true;
    }
}

// Joining before the results are read ensures the threads are done with them. The job is released
// before finished is emitted, so a slot connected to it finds running() false and can start
// another.
void ReplaceInFiles::poll() {
    if (!job_) {
        return;
    }
    emit progress(job_->handled.load(), int(job_->tasks.size()));
    if (!job_->complete.load()) {
        return;
    }
    timer_.stop();
    job_->lead.join();
    if (job_->undo) {
        finish_undo();
    } else {
        finish_replace();
    }
    job_.reset();
    emit finished();
}

// Adds to the report that start began, so done names the changed documents first and then the
// files in task order. cancelled follows from the results: a cancel after the last file was taken
// does not set it.
void ReplaceInFiles::finish_replace() {
    for (std::size_t i = 0; i < job_->tasks.size(); ++i) {
        const Task& t = job_->tasks[i];
        const Result& r = job_->results[i];
        switch (r.state) {
            case State::Done:
                report_.done.push_back(t.path);
                report_.occurrences += r.occurrences;
                ++report_.files;
                break;
            case State::Skipped:
                report_.skipped.push_back({t.path, r.reason});
                break;
            case State::Left:
            case State::Pending:
                report_.left.push_back(t.path);
                report_.cancelled = true;
                break;
        }
    }
}

// Adds the files to the report that start_undo began with the documents. Any state other than Done
// and Skipped counts as not reached.
void ReplaceInFiles::finish_undo() {
    for (std::size_t i = 0; i < job_->tasks.size(); ++i) {
        const Task& t = job_->tasks[i];
        const Result& r = job_->results[i];
        if (r.state == State::Done) {
            undo_report_.restored.push_back(t.path);
        } else if (r.state == State::Skipped) {
            undo_report_.kept.push_back({t.path, r.reason});
        } else {
            undo_report_.left.push_back(t.path);
            undo_report_.cancelled = true;
        }
    }
}

}  // namespace kalvane
