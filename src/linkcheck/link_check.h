#pragma once
// The link check of one page or of a whole site folder: pages read once each, on worker
// threads, decoded as Open decodes them (open documents in their current text instead), every
// link resolved and its target looked up on disk, the linked local style sheets checked in
// their turn. The findings reach a sink in batches, one page at a time.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <vector>

#include "linkcheck/link_check_host.h"

namespace kalvane {
class SiteFiles;
}

namespace kalvane::links {

// The problems, as the report names them.
inline const char* const kMissingFile = "missing file";
inline const char* const kCaseDiffers = "letter case differs: %1 exists";
inline const char* const kMissingAnchor = "missing anchor #%1";
inline const char* const kNoIndex = "folder without index";
inline const char* const kOutside = "outside the site";
inline const char* const kUnsafe = "unsafe scheme";
inline const char* const kUnreadable = "unreadable page: %1";
inline const char* const kUnreadableFolder = "unreadable folder: %1";

struct LinkEntry {
    QString page;       // the page or style sheet, relative to the site folder ("/" between)
    QString page_path;  // absolute, for opening it
    int line = 0;       // 1-based; 0 for a finding about the page as a whole
    int column = 0;     // 1-based, in characters
    QString link;       // as written, references decoded
    QString problem;    // one of the problems above; for an external link, its scheme
    bool warning = false;
    bool external = false;
    bool operator==(const LinkEntry&) const = default;
};

struct LinkCheckRequest {
    QString root;                // the site folder, absolute: relative links may not climb above it
    QStringList pages;           // absolute paths of the pages to check
    bool whole_site = false;     // and every page in root and its subfolders
    std::vector<OpenPage> open;  // open documents, read instead of their files
    int threads = 0;             // worker threads; 0 for as many as the machine has (at most 8)
};

struct LinkCheckSummary {
    int pages = 0;            // pages checked
    int sheets = 0;           // style sheets checked
    int links = 0;            // every URL found
    int local = 0;            // of which local
    int external = 0;         // of which external
    int problems = 0;         // entries that are not external links
    int unreadable = 0;       // pages and folders that could not be read
    int folders_skipped = 0;  // folders met again through a link (loops among them)
    bool cancelled = false;
};

// Told each page's entries, from any worker thread (one call at a time); and the number of
// pages and sheets done so far and known in all.
struct LinkCheckSink {
    std::function<void(std::vector<LinkEntry>)> entries;
    std::function<void(int done, int total)> progress;
};

// Whether a file name is a page's: .htm, .html, .xhtml, .xht or .shtml, any letter case.
bool is_page_name(const QByteArray& name);

// Runs the check on the calling thread and its workers; returns once done or cancelled.
LinkCheckSummary run_link_check(const LinkCheckRequest& request, SiteFiles& files,
                                const LinkCheckSink& sink, const std::atomic_bool& cancelled);

}  // namespace kalvane::links
