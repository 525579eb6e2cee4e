/*
 * Checks the links of a site's pages and of the style sheets they pull in, and hands what it finds
 * to a sink while it works. The sources come from the requested pages and, for a whole site, from
 * a walk of the folders; rounds of parallel loading then follow style sheet links until a round
 * adds nothing new. Checking starts only after the last loading round has been joined, so workers
 * may read one another's loaded sources without a lock. The list of sources grows only on the
 * calling thread between parallel phases, while sink calls and the shared anchor cache have a
 * mutex each. The counts are gathered in atomics and copied into the summary at the end.
 */
#include "linkcheck/link_check.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>

#include "linkcheck/link_extract.h"
#include "linkcheck/link_resolve.h"
#include "linkcheck/site_index.h"
#include "platform/site_files.h"
#include "platform/text_codec.h"

namespace kalvane::links {

namespace {

// The names a link to a folder may open, in the order a server tries them.
constexpr const char* kIndexNames[] = {"index.html", "index.htm", "default.htm"};

// Paths are map keys here and are compared byte for byte, so each is brought to one spelling
// first: "/site/a/../b/" becomes "/site/b". The length test keeps "/" itself from being chopped to
// nothing.
QByteArray native_path(const QString& path) {
    QString clean = QDir::cleanPath(path);
    while (clean.size() > 1 && clean.endsWith(u'/')) {
        clean.chop(1);
    }
    return QFile::encodeName(clean);
}

// Applied to entries met while walking folders only; a page named in the request or reached by a
// link is not filtered by it.
bool hidden_or_temporary(const QByteArray& name) {
    return name.startsWith('.') || name.startsWith('~');
}

// A page or a style sheet to check.
struct Source {
    QByteArray path;
    bool sheet = false;
    // Stays false when the text could not be read. Links and targets are then empty, and both
    // check() and anchors_of() pass the source over.
    bool loaded = false;
    PageLinks links;
    QUrl base;  // what its relative links resolve against
    // Runs parallel to links.links: targets[i] is where links.links[i] leads, with an empty Target
    // for a usemap so that the indexes stay in step.
    std::vector<Target> targets;
};

// A page read only for its anchors (a link's target that is not checked itself).
struct AnchorPage {
    // Lets the first worker that needs the page read it while others wanting the same page wait
    // for the result.
    std::once_flag once;
    bool loaded = false;
    PageLinks links;
};

// Per worker: where the targets it looked up lead.
struct WorkerCache {
    QHash<QByteArray, SiteIndex::Found> found;
};

// The state of one check, used for a single call of go(). It holds references to the request, the
// files, the sink and the cancel flag, so these must outlive it.
class Run {
  public:
    Run(const LinkCheckRequest& request, SiteFiles& files, const LinkCheckSink& sink,
        const std::atomic_bool& cancelled)
        : request_(request),
          files_(files),
          sink_(sink),
          cancelled_(cancelled),
          root_(native_path(request.root)),
          index_(files, root_) {
        // A requested thread count is held to 1..64, the machine's own to 1..8: on 16 cores with
        // no request 8 workers run, while a request for 100 gives 64.
        const int ideal = request.threads > 0 ? request.threads : QThread::idealThreadCount();
        threads_ = std::clamp(ideal, 1, request.threads > 0 ? 64 : 8);
        caches_.resize(std::size_t(threads_));
    }

    LinkCheckSummary go();

  private:
    // Relaxed order is enough, since the flag is only polled and no other data is passed on
    // through it.
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    // f(i, worker) for i below n on the workers, until done or (unless always) cancelled.
    template <class F>
    void parallel(std::size_t n, F f, bool always = false);

    void add_source(const QByteArray& path, bool sheet);
    void walk();
    // The text of a file: an open document's, or the file decoded; "" and the reason when it
    // cannot be read.
    bool text_of(const QByteArray& path, QString* text, QString* reason);
    void load(Source& s);
    void check(Source& s, WorkerCache& cache);
    SiteIndex::Found find(const QByteArray& path, WorkerCache& cache);
    // The anchors of the page at path; nullptr when it cannot be read.
    const PageLinks* anchors_of(const QByteArray& path);
    QString display(const QByteArray& path) const;
    void deliver(std::vector<LinkEntry> entries);
    void step_done();

    const LinkCheckRequest& request_;
    SiteFiles& files_;
    const LinkCheckSink& sink_;
    const std::atomic_bool& cancelled_;
    // Must stay declared before index_, which is constructed from it.
    QByteArray root_;
    SiteIndex index_;
    int threads_ = 1;
    std::vector<WorkerCache> caches_;

    // Held by pointer, so a Source keeps its address when the vector grows. Workers index it
    // without a lock, so nothing may be added during a parallel phase.
    std::vector<std::unique_ptr<Source>> sources_;
    QHash<QByteArray, std::size_t> source_at_;
    QHash<QByteArray, QString> open_text_;
    // The identity of each open page that exists on disk, with its text, for files reached by
    // another path than the one they were opened by.
    std::vector<std::pair<SiteFiles::Status, QString>> open_ids_;

    std::mutex anchors_mutex_;
    // Guarded by anchors_mutex_. Entries are not removed during a run, so the pointers
    // anchors_of() returns stay valid through the checking phase.
    QHash<QByteArray, std::shared_ptr<AnchorPage>> anchor_pages_;

    // Taken around both callbacks of the sink, so that two workers never call it at once. The
    // callbacks may run on worker threads.
    std::mutex sink_mutex_;
    std::atomic_int done_{0};
    std::atomic_int total_{0};
    std::atomic_int links_{0};
    std::atomic_int local_{0};
    std::atomic_int external_{0};
    std::atomic_int problems_{0};
    std::atomic_int unreadable_{0};
    // A plain int, unlike the counts above, because only walk() changes it, on the calling thread.
    int folders_skipped_ = 0;
};

// Workers draw the next index from a shared counter, so each index goes to one worker and a slow
// item does not hold up the rest. Returning after the joins makes everything the workers wrote
// visible to the caller.
template <class F>
void Run::parallel(std::size_t n, F f, bool always) {
    std::atomic<std::size_t> next{0};
    const auto work = [&](int worker) {
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= n || (!always && cancelled())) {
                return;
            }
            f(i, worker);
        }
    };
    // The calling thread is worker 0, hence one less: 8 threads and 3 items start 2 extra threads.
    // With no items this is -1, no thread starts, and work(0) returns at once. Worker numbers stay
    // below threads_, as the index into caches_ requires.
    const int extra = int(std::min<std::size_t>(std::size_t(threads_), n)) - 1;
    std::vector<std::thread> threads;
    threads.reserve(std::size_t(std::max(0, extra)));
    for (int k = 1; k <= extra; ++k) {
        threads.emplace_back(work, k);
    }
    work(0);
    for (std::thread& t : threads) {
        t.join();
    }
}

// The first call for a path decides whether it counts as a page or a sheet; later ones are
// ignored. This is also what ends the rounds in go() when sheets import each other.
void Run::add_source(const QByteArray& path, bool sheet) {
    if (source_at_.contains(path)) {
        return;
    }
    auto s = std::make_unique<Source>();
    s->path = path;
    s->sheet = sheet;
    // The index is the size before the push, so this has to come ahead of it.
    source_at_.insert(path, sources_.size());
    sources_.push_back(std::move(s));
}

// With the root "/site", "/site/a/b.html" is shown as "a/b.html"; the root itself and paths
// outside it are shown in full. The root "/" already ends in its slash, so only one character is
// cut there.
QString Run::display(const QByteArray& path) const {
    QByteArray shown = path;
    if (inside_folder(path, root_) && path != root_) {
        shown = root_ == "/" ? path.mid(1) : path.mid(root_.size() + 1);
    }
    return QString::fromUtf8(shown);
}

void Run::deliver(std::vector<LinkEntry> entries) {
    if (entries.empty()) {
        return;
    }
    // Counted before the test for a sink, so the summary is right without one. Entries for links
    // carry their line and were counted by check() already.
    for (const LinkEntry& e : entries) {
        if (e.line == 0) {
            ++problems_;  // a page or folder that could not be read
        }
    }
    if (!sink_.entries) {
        return;
    }
    std::lock_guard lock(sink_mutex_);
    sink_.entries(std::move(entries));
}

void Run::step_done() {
    const int done = ++done_;
    if (sink_.progress) {
        std::lock_guard lock(sink_mutex_);
        sink_.progress(done, total_.load());
    }
}

// Goes through the folders breadth first on the calling thread, adding pages as sources and
// reporting folders that cannot be listed. A cancel is noticed between folders.
void Run::walk() {
    // Folders are told apart by their identity, so that a link back to a folder already
    // walked (a loop among them) is not followed.
    QSet<QPair<quint64, quint64>> seen;
    const SiteFiles::Status root = files_.status(root_);
    if (root.kind != SiteFiles::Kind::Folder) {
        ++unreadable_;
        deliver({LinkEntry{display(root_), QFile::decodeName(root_), 0, 0, QString(),
                           QString::fromLatin1(kUnreadableFolder)
                               .arg(read_failure_reason({{}, FileSystem::ReadError::Missing, 0})),
                           false, false}});
        return;
    }
    seen.insert({root.device, root.inode});
    std::vector<QByteArray> folders{root_};
    // The list grows inside the loop, so it is walked by index, and the folder's path is copied
    // because a push may move the elements.
    for (std::size_t f = 0; f < folders.size() && !cancelled(); ++f) {
        const QByteArray folder = folders[f];
        const std::shared_ptr<const FolderListing> listing = index_.listing(folder);
        if (!listing->ok()) {
            ++unreadable_;
            FileSystem::ReadResult r;
            r.error = listing->error();
            deliver({LinkEntry{display(folder), QFile::decodeName(folder), 0, 0, QString(),
                               QString::fromLatin1(kUnreadableFolder).arg(read_failure_reason(r)),
                               false, false}});
            continue;
        }
        const QByteArray prefix = folder == "/" ? folder : folder + '/';
        for (const SiteFiles::Entry& e : listing->entries()) {
            if (hidden_or_temporary(e.name)) {
                continue;
            }
            if (e.kind == SiteFiles::Kind::Folder) {
                // The status is asked for again because it gives the device and inode that tell
                // folders apart. A folder that is gone by now or already seen is counted as
                // skipped.
                const SiteFiles::Status st = files_.status(prefix + e.name);
                if (st.kind != SiteFiles::Kind::Folder || seen.contains({st.device, st.inode})) {
                    ++folders_skipped_;
                    continue;
                }
                seen.insert({st.device, st.inode});
                folders.push_back(prefix + e.name);
            } else if (e.kind == SiteFiles::Kind::File && is_page_name(e.name)) {
                add_source(prefix + e.name, false);
            }
        }
    }
}

// Open text wins over the file on disk, so unsaved edits are what gets checked. It is looked up by
// path first, then by device and inode, which also catches a hard link to an open file.
bool Run::text_of(const QByteArray& path, QString* text, QString* reason) {
    const auto open = open_text_.constFind(path);
    if (open != open_text_.constEnd()) {
        *text = *open;
        return true;
    }
    // Spares a status call per file when no open page exists on disk.
    if (!open_ids_.empty()) {
        const SiteFiles::Status st = files_.status(path);
        for (const auto& [id, t] : open_ids_) {
            if (st.kind != SiteFiles::Kind::Missing && id.device == st.device &&
                id.inode == st.inode) {
                *text = t;
                return true;
            }
        }
    }
    FileSystem::ReadResult r = files_.read(path);
    if (r.error != FileSystem::ReadError::None) {
        *reason = read_failure_reason(r);
        return false;
    }
    std::optional<DecodedText> decoded = decode_text_file(r.bytes);
    if (!decoded) {
        *reason = QStringLiteral("It holds NUL characters.");
        return false;
    }
    *text = std::move(decoded->text);
    return true;
}

// Runs on a worker and writes only to its own Source. It extracts the links and resolves each
// against the base: a sheet's own address, or for a page the one document_base() derives from its
// address and any base it declares.
void Run::load(Source& s) {
    QString text;
    QString reason;
    if (!text_of(s.path, &text, &reason)) {
        ++unreadable_;
        deliver({LinkEntry{display(s.path), QFile::decodeName(s.path), 0, 0, QString(),
                           QString::fromLatin1(kUnreadable).arg(reason), false, false}});
        return;
    }
    const QUrl own = file_url(s.path);
    if (s.sheet) {
        s.links.links = sheet_links(text);
        s.base = own;
    } else {
        s.links = page_links(text, &cancelled_);
        s.base = document_base(own, s.links.has_base, s.links.base);
    }
    s.targets.reserve(s.links.links.size());
    for (const FoundLink& link : s.links.links) {
        // A usemap names a map of the page itself; it is not resolved.
        s.targets.push_back(link.attr == LinkAttr::Usemap ? Target{}
                                                          : resolve_link(link.url, s.base));
        s.targets.back().url = QUrl();  // not needed any more, and costly to keep
    }
    // Set last, once links and targets are both complete.
    s.loaded = true;
}

// Answers from the worker's own cache first, so that a target linked from many pages reaches the
// shared index once per worker. Missing targets are remembered too.
SiteIndex::Found Run::find(const QByteArray& path, WorkerCache& cache) {
    const auto it = cache.found.constFind(path);
    if (it != cache.found.constEnd()) {
        return *it;
    }
    SiteIndex::Found f = index_.find(path);
    cache.found.insert(path, f);
    return f;
}

// A page that is a source already has its anchors from load(). Any other target, including one
// loaded as a style sheet and so without anchors, is read once and shared by the workers. A
// failure to read it is neither reported nor counted here.
const PageLinks* Run::anchors_of(const QByteArray& path) {
    const auto at = source_at_.constFind(path);
    if (at != source_at_.constEnd() && !sources_[*at]->sheet) {
        const Source& s = *sources_[*at];
        return s.loaded ? &s.links : nullptr;
    }
    std::shared_ptr<AnchorPage> page;
    {
        // The lock covers only finding or making the slot; reading happens outside it, so workers
        // after different pages do not wait for each other. The copied pointer is needed because
        // the hash may move its slots when another worker inserts.
        std::lock_guard lock(anchors_mutex_);
        std::shared_ptr<AnchorPage>& slot = anchor_pages_[path];
        if (!slot) {
            slot = std::make_shared<AnchorPage>();
        }
        page = slot;
    }
    std::call_once(page->once, [&] {
        QString text;
        QString reason;
        if (text_of(path, &text, &reason)) {
            page->links = page_links(text, &cancelled_);
            page->loaded = true;
        }
    });
    return page->loaded ? &page->links : nullptr;
}

// Takes each link through tests that go from cheap to costly, and the first that fails is the one
// reported: kind of target, inside the root, existence, spelling, index page, anchor. The entries
// are delivered in one batch at the end, which takes the sink's lock once per source.
void Run::check(Source& s, WorkerCache& cache) {
    if (!s.loaded) {
        return;
    }
    std::vector<LinkEntry> out;
    // Keeps the same problem at the same line and column from being reported twice; a different
    // problem there still gets its own entry.
    QSet<QPair<QPair<int, int>, QString>> said;
    const QString page = display(s.path);
    const QString page_path = QFile::decodeName(s.path);
    const auto report = [&](const FoundLink& link, const QString& problem, bool warning,
                            bool external) {
        if (said.contains({{link.line, link.column}, problem})) {
            return;
        }
        said.insert({{link.line, link.column}, problem});
        out.push_back(LinkEntry{page, page_path, link.line, link.column, link.url, problem, warning,
                                external});
        // External links are handed on as entries but are not problems. Warnings do count as
        // problems.
        if (!external) {
            ++problems_;
        }
    };
    links_ += int(s.links.links.size());
    for (std::size_t i = 0; i < s.links.links.size(); ++i) {
        const FoundLink& link = s.links.links[i];
        const Target& t = s.targets[i];
        if (link.attr == LinkAttr::Usemap) {
            ++local_;
            // Both "#nav" and "nav" look for the map "nav" in this same page.
            const qsizetype hash = link.url.indexOf(u'#');
            const QString name = hash < 0 ? link.url : link.url.sliced(hash + 1);
            if (!s.links.has_map(name)) {
                report(link, QString::fromLatin1(kMissingAnchor).arg(name), false, false);
            }
            continue;
        }
        // Inside the switch, continue goes on to the next link; only a local target breaks out to
        // the tests below. An unsafe link counts as neither local nor external, so those two
        // counts need not add up to the links.
        switch (t.kind) {
            case TargetKind::Unsafe:
                report(link, QString::fromLatin1(kUnsafe), true, false);
                continue;
            case TargetKind::External:
                ++external_;
                report(link, t.scheme, false, true);
                continue;
            case TargetKind::Drive:
                ++local_;
                report(link, QString::fromLatin1(kMissingFile), false, false);
                continue;
            case TargetKind::Local:
                break;
        }
        ++local_;
        // Comes before the lookup, so a path outside the root is reported without being searched
        // for, whether or not it exists.
        if (!inside_folder(t.path, root_)) {
            report(link, QString::fromLatin1(kOutside), false, false);
            continue;
        }
        const SiteIndex::Found found = find(t.path, cache);
        if (found.kind == SiteFiles::Kind::Missing) {
            report(link, QString::fromLatin1(kMissingFile), false, false);
            continue;
        }
        if (found.case_differs) {
            report(link,
                   QString::fromLatin1(kCaseDiffers)
                       .arg(found.spelled.isEmpty() ? QStringLiteral(".")
                                                    : QString::fromUtf8(found.spelled)),
                   false, false);
            continue;
        }
        QByteArray target_page;
        if (found.kind == SiteFiles::Kind::Folder) {
            const std::shared_ptr<const FolderListing> listing = index_.listing(found.path);
            // The first name that is a file wins, and the match is exact: "Index.html" does not
            // serve as the folder's index.
            for (const char* name : kIndexNames) {
                const SiteFiles::Entry* e = listing->exact(QByteArray(name));
                if (e != nullptr && e->kind == SiteFiles::Kind::File) {
                    target_page = (found.path == "/" ? found.path : found.path + '/') + name;
                    break;
                }
            }
            if (target_page.isEmpty()) {
                report(link, QString::fromLatin1(kNoIndex), false, false);
                continue;
            }
        } else if (found.kind == SiteFiles::Kind::File) {
            const qsizetype slash = found.path.lastIndexOf('/');
            // For other files target_page stays empty, so the fragment of a link such as
            // "doc.pdf#page=2" is not checked.
            if (is_page_name(found.path.mid(slash + 1))) {
                target_page = found.path;
            }
        }
        // From here on only links with a fragment into a page remain: "docs/#intro" is looked up
        // in the index page found for "docs".
        if (!t.has_fragment || t.fragment.isEmpty() || target_page.isEmpty()) {
            continue;
        }
        const PageLinks* anchors = anchors_of(target_page);
        // A fragment matches an id or an <a name> decoded or as written; "top" is the top of
        // any page.
        if (anchors != nullptr && !anchors->has_anchor(t.fragment) &&
            !anchors->has_anchor(t.written_fragment) &&
            t.fragment.compare(QLatin1StringView("top"), Qt::CaseInsensitive) != 0) {
            report(link, QString::fromLatin1(kMissingAnchor).arg(t.written_fragment), false, false);
        }
    }
    deliver(std::move(out));
}

// The open pages must be registered before anything is loaded, as text_of() consults them. The
// walk comes after the requested pages, which keep their place at the front of the sources.
LinkCheckSummary Run::go() {
    for (const OpenPage& p : request_.open) {
        const QByteArray path = native_path(p.path);
        open_text_.insert(path, p.text);
        const SiteFiles::Status st = files_.status(path);
        if (st.kind != SiteFiles::Kind::Missing) {
            open_ids_.emplace_back(st, p.text);
        }
    }
    for (const QString& page : request_.pages) {
        add_source(native_path(page), false);
    }
    if (request_.whole_site) {
        walk();
    }
    // Pages first; then the style sheets they link, then those these import, and so on.
    std::size_t from = 0;
    // Each round loads the sources from "from" up to "to" and may append sheets behind them for
    // the next one; it ends when a round appends none.
    while (from < sources_.size() && !cancelled()) {
        const std::size_t to = sources_.size();
        // Two steps per source, one for loading and one for checking: 3 pages give a total of 6,
        // and 2 sheets found in them raise it to 10.
        total_ += int(to - from) * 2;
        parallel(to - from, [&](std::size_t i, int) {
            load(*sources_[from + i]);
            step_done();
        });
        // Done on the calling thread after the workers are joined, because add_source() changes
        // the list without a lock. A sheet that is missing or outside the root is left out here;
        // check() reports the link to it.
        for (std::size_t i = from; i < to; ++i) {
            const Source& s = *sources_[i];
            for (std::size_t k = 0; k < s.links.links.size(); ++k) {
                const Target& t = s.targets[k];
                if (!s.links.links[k].style_sheet || t.kind != TargetKind::Local ||
                    !inside_folder(t.path, root_)) {
                    continue;
                }
                const SiteIndex::Found f = index_.find(t.path);
                if (f.kind == SiteFiles::Kind::File) {
                    add_source(f.path, true);
                }
            }
        }
        from = to;
    }
    parallel(sources_.size(), [&](std::size_t i, int worker) {
        check(*sources_[i], caches_[std::size_t(worker)]);
        step_done();
    });

    // After a cancel the counts cover what was done until then, though pages and sheets count
    // every source found, loaded or not. They must be taken before the sources are freed below.
    LinkCheckSummary summary;
    for (const auto& s : sources_) {
        (s->sheet ? summary.sheets : summary.pages) += 1;
    }
    summary.links = links_;
    summary.local = local_;
    summary.external = external_;
    summary.problems = problems_;
    summary.unreadable = unreadable_;
    summary.folders_skipped = folders_skipped_;
    summary.cancelled = cancelled();
    // A large site's pages take a while to free; the workers share that too, so that a
    // cancelled check ends soon.
    parallel(
        sources_.size(), [&](std::size_t i, int) { sources_[i].reset(); }, true);
    return summary;
}

}  // namespace

// The last extension decides, in either case: "INDEX.HTML" and "a.b.xhtml" are pages, while a name
// without a dot or ending in one is not.
bool is_page_name(const QByteArray& name) {
    const qsizetype dot = name.lastIndexOf('.');
    if (dot < 0) {
        return false;
    }
    const QByteArray ext = name.mid(dot + 1).toLower();
    return ext == "html" || ext == "htm" || ext == "xhtml" || ext == "xht" || ext == "shtml";
}

// Blocks until the check is finished or cancelled. The calling thread works along, and the extra
// threads are joined before it returns, so the arguments need to live only as long as the call.
LinkCheckSummary run_link_check(const LinkCheckRequest& request, SiteFiles& files,
                                const LinkCheckSink& sink, const std::atomic_bool& cancelled) {
    Run run(request, files, sink, cancelled);
    return run.go();
}

}  // namespace kalvane::links
