#pragma once
// The link check as the window thread runs it: the check goes on in the background, its
// entries arrive in batches on the window thread, and Cancel ends it at once (the workers stop
// at their next page or stretch of a long one).

#include <QObject>
#include <QTimer>
#include <memory>
#include <vector>

#include "linkcheck/link_check.h"

namespace kalvane {
class SiteFiles;
}

namespace kalvane::links {

class LinkCheckHost;

class LinkChecker : public QObject {
    Q_OBJECT
  public:
    // host gives the open documents' texts; it may be nullptr (files only).
    LinkChecker(SiteFiles& files, LinkCheckHost* host, QObject* parent = nullptr);
    // Cancels a running check and waits for its workers.
    ~LinkChecker() override;

    // Starts a check; a running one is cancelled first. The open documents are taken from the
    // host now, unless the request names them already.
    void start(LinkCheckRequest request);
    // Stops the running check: finished() follows at once, with cancelled set.
    void cancel();
    bool running() const { return run_ != nullptr; }

    // How often batches are handed over while a check runs.
    static constexpr int kBatchMs = 30;

  signals:
    void entries_found(const std::vector<kalvane::links::LinkEntry>& batch);
    void progress(int done, int total);
    void finished(const kalvane::links::LinkCheckSummary& summary);

  private:
    struct Run;
    void deliver();

    SiteFiles& files_;
    LinkCheckHost* host_;
    QTimer timer_;
    std::shared_ptr<Run> run_;
    // Runs cancelled but whose workers may still be stopping.
    std::vector<std::shared_ptr<Run>> stopping_;
};

}  // namespace kalvane::links
