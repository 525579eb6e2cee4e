/*
 * Runs each check on a background thread and hands its results to Qt slots from a timer, so no
 * worker ever emits a signal itself. The worker fills a Run under its mutex; deliver() empties it
 * at every tick and ends the run once the worker is done. A cancelled run moves to stopping_,
 * which keeps it alive until its thread is joined.
 */
#include "linkcheck/link_checker.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "linkcheck/link_check_host.h"

namespace kalvane::links {

// One check: what the workers found and not yet handed over, written by them and taken by the
// window thread.
struct LinkChecker::Run {
    LinkCheckRequest request;
    std::atomic_bool cancelled{false};
    // Set as the thread's last step, after the summary is stored, so a reader that sees it true
    // also finds every entry and the summary.
    std::atomic_bool done{false};
    std::mutex mutex;
    std::vector<LinkEntry> pending;
    int done_steps = 0;
    int total_steps = 0;
    LinkCheckSummary summary;
    std::thread thread;
};

LinkChecker::LinkChecker(SiteFiles& files, LinkCheckHost* host, QObject* parent)
    : QObject(parent), files_(files), host_(host) {
    timer_.setInterval(kBatchMs);
    connect(&timer_, &QTimer::timeout, this, &LinkChecker::deliver);
}

LinkChecker::~LinkChecker() {
    if (run_) {
        run_->cancelled = true;
        stopping_.push_back(std::move(run_));
    }
    // The threads use their Run through a raw pointer, so no Run may be freed before its thread
    // has ended.
    for (const std::shared_ptr<Run>& r : stopping_) {
        if (r->thread.joinable()) {
            r->thread.join();
        }
    }
}

void LinkChecker::start(LinkCheckRequest request) {
    cancel();
    // Runs stopped earlier whose workers are gone by now.
    std::erase_if(stopping_, [](const std::shared_ptr<Run>& r) {
        if (!r->done) {
            return false;
        }
        // The thread has nothing left to do after setting done, so this hardly waits; destroying a
        // std::thread that is still joinable would terminate the program.
        r->thread.join();
        return true;
    });
    if (request.open.empty() && host_ != nullptr) {
        request.open = host_->link_check_open_pages();
    }
    auto run = std::make_shared<Run>();
    run->request = std::move(request);
    Run* r = run.get();
    SiteFiles& files = files_;
    run->thread = std::thread([r, &files] {
        LinkCheckSink sink;
        sink.entries = [r](std::vector<LinkEntry> entries) {
            std::lock_guard lock(r->mutex);
            r->pending.insert(r->pending.end(), std::make_move_iterator(entries.begin()),
                              std::make_move_iterator(entries.end()));
        };
        sink.progress = [r](int done, int total) {
            std::lock_guard lock(r->mutex);
            r->done_steps = done;
            r->total_steps = total;
        };
        const LinkCheckSummary summary = run_link_check(r->request, files, sink, r->cancelled);
        {
            std::lock_guard lock(r->mutex);
            r->summary = summary;
        }
        r->done = true;
    });
    run_ = std::move(run);
    timer_.start();
}

void LinkChecker::cancel() {
    if (!run_) {
        return;
    }
    run_->cancelled = true;
    // Entries not yet delivered are dropped with the run, as deliver() looks at run_ alone.
    stopping_.push_back(std::move(run_));
    timer_.stop();
    LinkCheckSummary summary;
    summary.cancelled = true;
    emit finished(summary);
}

void LinkChecker::deliver() {
    if (!run_) {
        timer_.stop();
        return;
    }
    // A slot may cancel or restart the check from inside an emit; this copy keeps the Run alive
    // and shows whether run_ is still the same one.
    const std::shared_ptr<Run> run = run_;
    const bool done = run->done;  // read before the entries, so none is left behind
    std::vector<LinkEntry> batch;
    int steps = 0;
    int total = 0;
    LinkCheckSummary summary;
    {
        std::lock_guard lock(run->mutex);
        batch.swap(run->pending);
        steps = run->done_steps;
        total = run->total_steps;
        summary = run->summary;
    }
    if (!batch.empty()) {
        emit entries_found(batch);
    }
    if (run_ != run) {
        return;  // a slot started or cancelled a check meanwhile
    }
    emit progress(steps, total);
    if (done && run_ == run) {
        timer_.stop();
        run->thread.join();
        run_.reset();
        emit finished(summary);
    }
}

}  // namespace kalvane::links
