/*
 * Enters names at the front of the caller's array, where the last one drops out.
 */
#include "documents/recent_files.h"

namespace kalvane {

void RecentFiles::show_stored() {
    int i = 0;
    while (i < kShown && !names_[i].isEmpty()) {
        ++i;
    }
    recent_count_ = i;
}

void RecentFiles::process_recent(const QString& n) {
    for (int i = 0; i < recent_count_; ++i) {
        if (same_(names_[i], n)) {
            return;
        }
    }
    // The count stops at eight, while the shift below covers all nine.
    if (recent_count_ < kShown) {
        ++recent_count_;
    }
    for (int i = kStored - 1; i > 0; --i) {
        names_[i] = names_[i - 1];
    }
    names_[0] = n;
}

}  // namespace kalvane
