/*
 * Searches a folder tree, or plans the changes of a replacement, with one walking thread, several
 * searching threads and a timer that collects results. walk turns the tree into numbered items,
 * each worker takes the next item and stores its result in the slot of the same number, and
 * deliver empties the slots in that order, so the output does not depend on which thread was
 * faster. A Job holds what the threads share, under its mutex or fixed before they start. start
 * builds the Job; end stops it and sets it aside until its threads are joined.
 */
#include "sitesearch/find_in_files.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "platform/folder_listing.h"
#include "platform/text_codec.h"
#include "sitesearch/site_search_host.h"

namespace kalvane {
namespace {

// walk can tell four of these from a listing; Binary and TooLarge come only from search, which may
// also turn a file into Special or Unreadable when it tries to read it.
enum class Outcome { Searched, Binary, TooLarge, Special, LinkToFolder, Unreadable };

struct Item {
    QString path;
    Outcome kind = Outcome::Searched;  // Searched: a file still to search
    QString reason;
};

// The result for one item. Only a Searched one uses the identity below, and device and inode mean
// something only when has_identity is set.
struct Done {
    Outcome outcome = Outcome::Searched;
    QString reason;
    FileResult result;
    bool has_identity = false;
    quint64 device = 0;
    quint64 inode = 0;
};

// An open document's text as taken when the search starts. It is found by device and inode rather
// than by path, so a hard link to the file leads to it too.
struct OpenText {
    quint64 id = 0;
    QString text;
    quint64 device = 0;
    quint64 inode = 0;
};

// Text files that open with a byte-order mark of UTF-16 or UTF-32 hold NUL bytes as a matter
// of course; any other file with one in its first 8 KB is taken for a binary file.
bool looks_binary(const QByteArray& bytes) {
    const QByteArrayView head =
        QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), kBinaryProbeBytes));
    // The first mark also covers little-endian UTF-32, whose FF FE 00 00 begins the same way. The
    // third needs its length spelled out: it starts with a NUL, where the literal would otherwise
    // be taken to end.
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF") ||
        head.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4))) {
        return false;
    }
    return head.contains('\0');
}

// The root folder already ends in a slash: "/" and "a" give "/a", not "//a".
QString joined(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// Leaves one core free, within 1 to 8: 4 cores give 3 workers and 16 give 8. An unknown count is
// reported as 0, which becomes -1 and is raised to 1.
int worker_count() {
    const int cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 1, 8);
}

}  // namespace

QString searching_text(int files, qint64 matches) {
    return QStringLiteral("Searching: %1 files, %2 matches").arg(files).arg(matches);
}

QString summary_text(const SearchSummary& s) {
    QString text = QStringLiteral("%1 match(es) in %2 of %3 file(s) searched.")
                       .arg(s.matches)
                       .arg(s.files_matched)
                       .arg(s.files);
    if (s.cancelled) {
        text += QStringLiteral(" Cancelled.");
    }
    if (s.listing_cut) {
        text += QStringLiteral(" Only the first %1 are listed.").arg(kMaxListedMatches);
    }
    QStringList skipped;
    // Kinds with a count of zero are left out: 3 binary and 1 special give " Skipped: 3 binary
    // file(s), 1 special file(s)."
    const auto count = [&](int n, const QString& what) {
        if (n > 0) {
            skipped << QStringLiteral("%1 %2").arg(n).arg(what);
        }
    };
    count(s.binary, QStringLiteral("binary file(s)"));
    // The size is written out here, so it has to change together with kMaxSearchedBytes.
    count(s.too_large, QStringLiteral("file(s) over 64 MB"));
    count(s.special, QStringLiteral("special file(s)"));
    count(s.same_file, QStringLiteral("file(s) already searched under another name"));
    if (!skipped.isEmpty()) {
        text += QStringLiteral(" Skipped: ") + skipped.join(QStringLiteral(", ")) + u'.';
    }
    if (s.links_to_folders > 0) {
        text += QStringLiteral(" Not followed: %1 link(s) to folders.").arg(s.links_to_folders);
    }
    for (const SearchSummary::Unreadable& u : s.unreadable) {
        text += u'\n' + u.path + QStringLiteral(": ") + u.reason;
    }
    return text;
}

// request, globs and open are filled before the first thread starts and only read after that, so
// they need no lock. The mutex guards items, done, next_item and walked. Each thread holds a
// shared_ptr to its Job, which therefore stays alive while the thread runs.
struct FindInFiles::Job {
    SiteSearchRequest request;
    QStringList globs;
    std::vector<OpenText> open;
    std::atomic<bool> stop{false};

    std::mutex mutex;
    std::condition_variable more;
    std::vector<Item> items;
    std::deque<std::optional<Done>> done;  // by item; filled at once for all but files
    std::size_t next_item = 0;             // the next item a worker looks at
    bool walked = false;
    std::size_t delivered = 0;  // read only by the user-interface thread

    std::vector<std::thread> threads;
    std::atomic<int> running{0};  // threads not yet at their end

    void walk();
    void work(FileSystem& fs);
    Done search(FileSystem& fs, const SiteMatcher& matcher, const QString& path);
    void push(std::vector<Item>& batch);
};

// items and done grow together under one lock, so an index means the same entry in both. Files get
// an empty slot for a worker to fill; other kinds are finished here, and the workers pass over
// them.
void FindInFiles::Job::push(std::vector<Item>& batch) {
    if (batch.empty()) {
        return;
    }
    {
        const std::lock_guard lock(mutex);
        for (Item& item : batch) {
            if (item.kind == Outcome::Searched) {
                done.emplace_back();
            } else {
                Done d;
                d.outcome = item.kind;
                d.reason = item.reason;
                d.result.path = item.path;
                done.emplace_back(std::move(d));
            }
            items.push_back(std::move(item));
        }
    }
    batch.clear();
    more.notify_all();
}

// Hands over one batch per folder, so the workers can search while the walk goes on.
void FindInFiles::Job::walk() {
    // Depth first, a folder's own files before its subfolders, each in order of name.
    std::vector<QString> folders{request.folder};
    std::vector<Item> batch;
    while (!folders.empty() && !stop.load(std::memory_order_relaxed)) {
        const QString folder = std::move(folders.back());
        folders.pop_back();
        const FolderListing listing = list_folder(folder);
        if (!listing.ok) {
            // The folder itself takes a place in the order, and the walk goes on with the next
            // one. An unreadable starting folder thus gives one item and a search that ends
            // normally.
            batch.push_back({folder, Outcome::Unreadable, listing.reason});
            push(batch);
            continue;
        }
        std::vector<QString> subfolders;
        for (const FolderEntry& e : listing.entries) {
            if (e.name.startsWith(u'.')) {
                continue;
            }
            const QString path = joined(folder, e.name);
            switch (e.kind) {
                case FolderEntry::Kind::Folder:
                    if (request.subfolders) {
                        subfolders.push_back(path);
                    }
                    break;
                case FolderEntry::Kind::LinkToFolder:
                    if (request.subfolders) {
                        batch.push_back({path, Outcome::LinkToFolder, {}});
                    }
                    break;
                case FolderEntry::Kind::File:
                    // File Types filter files only; folders are entered whatever their name.
                    if (matches_file_types(e.name, globs)) {
                        batch.push_back({path, Outcome::Searched, {}});
                    }
                    break;
                case FolderEntry::Kind::Special:
                    if (matches_file_types(e.name, globs)) {
                        batch.push_back({path, Outcome::Special, {}});
                    }
                    break;
                case FolderEntry::Kind::Unreadable:
                    if (matches_file_types(e.name, globs)) {
                        batch.push_back({path, Outcome::Unreadable, e.reason});
                    }
                    break;
            }
        }
        push(batch);
        // The last folder of the stack is taken next, so the subfolders go on in reverse: a, b, c
        // are pushed as c, b, a and a is walked first, with all its subfolders, before b.
        folders.insert(folders.end(), std::make_move_iterator(subfolders.rbegin()),
                       std::make_move_iterator(subfolders.rend()));
    }
    {
        // Reached after a stop as well, so a worker still asleep is woken and can return.
        const std::lock_guard lock(mutex);
        walked = true;
    }
    more.notify_all();
}

// Runs without the mutex and touches only its own Done and the fixed parts of the Job. Each early
// return leaves an outcome for deliver to count.
Done FindInFiles::Job::search(FileSystem& fs, const SiteMatcher& matcher, const QString& path) {
    Done d;
    d.result.path = path;
    // The stamp first: a change that lands while reading then shows as a change later.
    const FileSystem::FileStamp stamp = fs.stamp(path);
    d.has_identity = stamp.exists;
    d.device = stamp.device;
    d.inode = stamp.inode;
    QString text;
    // An open document wins over the file on disk and goes through neither the size nor the binary
    // test. Its result carries the document's id and text instead of a stamp.
    const auto doc = std::find_if(open.begin(), open.end(), [&](const OpenText& o) {
        return stamp.exists && o.device == stamp.device && o.inode == stamp.inode;
    });
    if (doc != open.end()) {
        text = doc->text;
        d.result.document = doc->id;
        d.result.searched_text = doc->text;
    } else {
        FileSystem::ReadResult r = fs.read_regular(path, kMaxSearchedBytes);
        switch (r.error) {
            case FileSystem::ReadError::None:
                break;
            case FileSystem::ReadError::TooLarge:
                d.outcome = Outcome::TooLarge;
                return d;
            case FileSystem::ReadError::NotRegular:
                d.outcome = Outcome::Special;
                return d;
            default:
                d.outcome = Outcome::Unreadable;
                d.reason = read_failure_reason(r);
                if (d.reason.isEmpty()) {
                    d.reason = QStringLiteral("It could not be read.");
                }
                return d;
        }
        std::optional<DecodedText> decoded;
        if (!looks_binary(r.bytes)) {
            decoded = decode_text_file(r.bytes);
        }
        // Empty for two reasons, a NUL byte in the probe or a failed decoding; both count as
        // binary.
        if (!decoded) {
            d.outcome = Outcome::Binary;
            return d;
        }
        text = std::move(decoded->text);
        d.result.stamp = stamp;
    }
    // The edits are not limited, so occurrences is their full number; only the listed entries stop
    // at the limit.
    if (request.query.replacing) {
        const std::vector<TextEdit> edits = matcher.edits(text, &stop);
        d.result.occurrences = int(edits.size());
        d.result.changes = plan_lines(text, edits, kMaxListedMatches);
        return d;
    }
    const std::vector<Span> spans = matcher.find_all(text, kMaxListedMatches, &stop);
    d.result.occurrences = int(spans.size());
    d.result.matches.reserve(spans.size());
    // The cursor only moves forward, so the spans have to come in ascending order.
    LineCursor lines(text);
    for (const Span& s : spans) {
        FileMatch m;
        m.line = lines.move_to(s.start);
        // Columns count from 1: a match at offset 12 on a line that starts at 10 is in column 3.
        m.column = int(s.start - lines.line_start() + 1);
        m.offset = s.start;
        m.length = s.length;
        // Ends at the line the match starts on; shown_line trims the mark of a match that runs
        // past it.
        m.shown =
            shown_line(text, lines.line_start(), lines.line_end(), s.start, s.start + s.length);
        d.result.matches.push_back(std::move(m));
    }
    return d;
}

// Holds the mutex except while searching, so taking an item and storing a result are each one step
// to the other threads. Each worker has a matcher and a file system of its own.
void FindInFiles::Job::work(FileSystem& fs) {
    const SiteMatcher matcher(request.query);
    std::unique_lock lock(mutex);
    for (;;) {
        more.wait(lock, [&] {
            return stop.load(std::memory_order_relaxed) || next_item < items.size() || walked;
        });
        if (stop.load(std::memory_order_relaxed)) {
            return;
        }
        // These slots were filled by push. Skipping them may use up all the items, which is why
        // the size is tested again below.
        while (next_item < items.size() && items[next_item].kind != Outcome::Searched) {
            ++next_item;
        }
        if (next_item >= items.size()) {
            if (walked) {
                return;
            }
            continue;
        }
        const std::size_t index = next_item++;
        // Copied while the lock is held: walk may add items during the search, and the vector may
        // then move its contents.
        const QString path = items[index].path;
        lock.unlock();
        Done d = search(fs, matcher, path);
        lock.lock();
        // If the search was stopped meanwhile, this lands in a Job that deliver no longer reads.
        done[index] = std::move(d);
    }
}

FindInFiles::FindInFiles(FileSystemFactory files, SiteSearchHost* host, QObject* parent)
    : QObject(parent), files_(std::move(files)), host_(host) {
    connect(&timer_, &QTimer::timeout, this, &FindInFiles::deliver);
}

// Every thread is joined before the members go, so destruction may wait for the files still being
// searched. finished is not emitted.
FindInFiles::~FindInFiles() {
    if (job_) {
        job_->stop = true;
        job_->more.notify_all();
        retired_.push_back(std::move(job_));
    }
    retire(true);
}

// A running search is cancelled, with its finished signal, before the new query is checked, so it
// is gone even when this returns false.
bool FindInFiles::start(const SiteSearchRequest& request, QString* error) {
    if (job_) {
        cancel();
    }
    retire(false);
    const SiteMatcher matcher(request.query);
    if (!matcher.valid()) {
        if (error) {
            *error = matcher.invalid_message();
        }
        return false;
    }
    auto job = std::make_shared<Job>();
    job->request = request;
    // "/srv/www/" becomes "/srv/www", so result paths have a single slash; the size test keeps "/"
    // as it is.
    if (job->request.folder.size() > 1 && job->request.folder.endsWith(u'/')) {
        job->request.folder.chop(1);
    }
    job->globs = file_type_globs(request.file_types);
    if (host_) {
        const std::unique_ptr<FileSystem> fs = files_();
        for (SiteSearchHost::OpenDocument& doc : host_->open_documents()) {
            const FileSystem::FileStamp stamp = fs->stamp(doc.path);
            // A document with no file on disk has no identity to match and is left out.
            if (stamp.exists) {
                job->open.push_back({doc.id, std::move(doc.text), stamp.device, stamp.inode});
            }
        }
    }
    // Cleared here and not in end, so that summary() still answers after finished.
    summary_ = SearchSummary{};
    job_ = job;
    job->threads.emplace_back([job] { job->walk(); });
    for (int i = 0, n = worker_count(); i < n; ++i) {
        job->threads.emplace_back(
            [job, fs = std::shared_ptr<FileSystem>(files_())] { job->work(*fs); });
    }
    timer_.start(batch_ms);
    return true;
}

void FindInFiles::cancel() {
    if (job_) {
        end(true);
    }
}

// Runs on each timer tick. Slots are moved out under the lock; counting and signals come after it
// is released, so the workers are not held up by the receivers.
void FindInFiles::deliver() {
    if (!job_) {
        return;
    }
    Job& job = *job_;
    std::vector<Done> ready;
    bool complete = false;
    {
        const std::lock_guard lock(job.mutex);
        // Stops at the first unfinished slot: with 0 and 2 done but not 1, only 0 goes out, and 2
        // waits for 1.
        while (job.delivered < job.done.size() && job.done[job.delivered]) {
            ready.push_back(std::move(*job.done[job.delivered]));
            job.done[job.delivered].reset();
            ++job.delivered;
        }
        // Having caught up is not enough, since walk may still add items; once walked is set, the
        // number of items is final.
        complete = job.walked && job.delivered == job.items.size();
    }
    std::vector<FileResult> batch;
    for (Done& d : ready) {
        switch (d.outcome) {
            case Outcome::Binary:
                ++summary_.binary;
                continue;
            case Outcome::TooLarge:
                ++summary_.too_large;
                continue;
            case Outcome::Special:
                ++summary_.special;
                continue;
            case Outcome::LinkToFolder:
                ++summary_.links_to_folders;
                continue;
            case Outcome::Unreadable:
                summary_.unreadable.push_back({d.result.path, d.reason});
                continue;
            case Outcome::Searched:
                break;
        }
        // Checked in walk order, so the first name wins even if a worker finished the second one
        // earlier. Other outcomes never get here: a binary file with two names counts twice.
        if (d.has_identity && !seen_.insert({d.device, d.inode}).second) {
            ++summary_.same_file;
            continue;
        }
        ++summary_.files;
        if (d.result.occurrences == 0) {
            continue;
        }
        ++summary_.files_matched;
        summary_.matches += d.result.occurrences;
        if (d.result.occurrences >= kMaxListedMatches) {
            summary_.listing_cut = true;  // the file's search stopped there
        }
        // With 99,990 listed, a file with 25 matches has room for 10. It still adds 25 to the
        // total, and later files are only counted.
        const qint64 room = kMaxListedMatches - listed_;
        if (room <= 0) {
            summary_.listing_cut = true;
            continue;
        }
        // Applied to both lists, of which a search fills only one; the empty one adds nothing.
        const auto cut = [&](auto& list) {
            if (qint64(list.size()) > room) {
                list.resize(std::size_t(room));
                summary_.listing_cut = true;
            }
            listed_ += qint64(list.size());
        };
        cut(d.result.matches);
        cut(d.result.changes);
        batch.push_back(std::move(d.result));
    }
    if (!batch.empty()) {
        emit found(batch);
    }
    emit progress(summary_.files, summary_.matches);
    if (complete) {
        end(false);
    }
}

// The one way a search ends, complete or cancelled. Once job_ is empty, running() is false and
// deliver returns at once.
void FindInFiles::end(bool cancelled) {
    timer_.stop();
    job_->stop = true;
    job_->more.notify_all();
    retired_.push_back(std::move(job_));
    job_.reset();
    seen_.clear();
    listed_ = 0;
    summary_.cancelled = cancelled;
    // Last, when the state is already reset, so a receiver may start the next search from here.
    emit finished();
}

void FindInFiles::retire(bool wait) {
    // A stopped job's threads end after the file each one is on; until then the next search
    // does not wait for them.
    std::erase_if(retired_, [wait](const std::shared_ptr<Job>& job) {
        if (!wait && job->running.load() > 0) {
            return false;
        }
        for (std::thread& t : job->threads) {
            t.join();
        }
        return true;
    });
}

}  // namespace kalvane
