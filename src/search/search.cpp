/*
 * Creates both dialogs once, as children of the host's frame, and opens one of them on request.
 */
#include "search/search.h"

#include "search/find_dialog.h"
#include "search/replace_dialog.h"
#include "search/search_host.h"

namespace kalvane {

Search::Search(SearchHost& host)
    : find_(new Find_dialog(host, host.frame())), replace_(new Replace_dialog(host, host.frame())) {
    find_->open_replace = [this] { do_find(true); };
}

Search::~Search() {
    // If the frame has already deleted its children, the QPointers are null and these deletes do
    // nothing.
    delete find_.data();
    delete replace_.data();
}

Find_dialog& Search::find_dialog() const {
    return *find_;
}

Replace_dialog& Search::replace_dialog() const {
    return *replace_;
}

void Search::do_find(bool replace) {
    // Replace takes its undo snapshots itself, one per document before its first replacement.
    if (replace) {
        // Must be set before find_do shows the dialog, which hides itself when activated with
        // hello at 0.
        replace_->hello = -1;
        replace_->find_do();
    } else {
        find_->hello = -1;
        find_->find_do();
    }
}

}  // namespace kalvane
