// Main's side of the site tools, of Find and Replace and of the end of a session.

#include <QAction>
#include <QCoreApplication>
#include <QTimer>

#include "app/main_window.h"
#include "app/preferences.h"
#include "convert/progress_window.h"
#include "documents/child.h"
#include "documents/recovery.h"
#include "platform/file_system.h"
#include "search/search.h"

namespace kalvane {

// --- site tools -------------------------------------------------------------

void Main::check_browser_item(int slot, bool checked) {
    // An unknown slot has no action and is ignored.
    if (QAction* a = action(QStringLiteral("Sel_browser(%1)").arg(slot))) {
        a->setChecked(checked);
    }
}

void Main::palettes_away_for_outside_program() {
    hide_the_toolbars();
    restore_me = true;
}

void Main::file_renamed(const QString& from, const QString& to, Child* document) {
    // Taken before the document's name is overwritten, because the recent list is searched for it
    // below.
    const QString old_name = document ? document->filename : from;
    if (document) {
        document->filename = to;
        document->setWindowTitle(document->filename + (document->datachanged
                                                           ? QStringLiteral(" (Changed)")
                                                           : QString()));
        // Records the state the new title shows, so do_status(false) does not write it again. The
        // title is set here because document need not be the current one.
        document->oldchanged = document->datachanged;
    }
    bool changed = false;
    for (QString& entry : prefs.recent_files) {
        // Empty slots are skipped. The two plain comparisons come first; the canonical forms catch
        // another spelling of the same file.
        if (!entry.isEmpty() &&
            (entry == from || entry == old_name || fs_.canonical(entry) == fs_.canonical(from))) {
            entry = to;
            changed = true;
        }
    }
    if (changed) {
        update_recent_menu();
    }
}

void Main::end_session() {
    // A second request must not start another timer or finish the session twice.
    if (ending_session_) {
        return;
    }
    ending_session_ = true;
    if (!busy()) {
        finish_session();
        return;
    }
    // The operation ends at its next step and leaves its document as it was.
    progress().request_cancel();
    // Polls every 10 ms instead of waiting in place, so that control returns and the operation can
    // reach its end.
    auto* wait = new QTimer(this);
    connect(wait, &QTimer::timeout, this, [this, wait] {
        if (!busy()) {
            wait->stop();
            finish_session();
        }
    });
    wait->start(10);
}

void Main::finish_session() {
    recovery_->write_all_now();
    recovery_->freeze();
    capture_geometry();
    // Before start-up read them, the preferences in memory are only the defaults.
    if (preferences_read_) {
        write_preferences(store_, prefs);
    }
    if (!preview_file.isEmpty()) {
        fs_.remove(preview_file);
        preview_file.clear();
    }
    session_over_ = true;
    // Ends every event loop running, a start-up dialog's among them; one started later returns
    // at once, and start-up stops at its next step, so that main() ends instead of running
    // the main loop.
    QCoreApplication::exit(0);
}

// --- find and replace -------------------------------------------------------

Search& Main::search() {
    // Made on first use; startup() calls this early so that it exists for the whole run.
    if (!search_) {
        search_ = std::make_unique<Search>(*this);
    }
    return *search_;
}

void Main::do_find(bool replace) {
    if (files_open_ > 0 && current_form_) {
        search().do_find(replace);
    }
}

void Main::set_suppress_changes(bool on) {
    // The flag belongs to the document, so only the current one is affected.
    if (current_form_) {
        current_form_->suppress_changes = on;
    }
}

void Main::mark_changed() {
    if (current_form_) {
        // The flag is set first, because do_status() compares it with the state the title shows.
        current_form_->datachanged = true;
        do_status(false);
    }
}

}  // namespace kalvane
