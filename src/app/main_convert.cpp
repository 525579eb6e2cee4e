// The frame's side of the conversions: the converter and the ConvertHost procedures.

#include "app/main_window.h"
#include "convert/converter.h"
#include "documents/child.h"
#include "documents/document.h"
#include "tags/palettes.h"
#include "tags/tab_dialog.h"
#include "tags/tag_engine.h"

namespace kalvane {

// The converter registers its commands with the tag engine, so tags_ must exist before this runs.
void Main::install_conversions() {
    convert_ = std::make_unique<Converter>(*this);
    convert_->register_commands(*tags_);
}

void Main::document_changed(Document& d) {
    d.set_datachanged(true);
}

// Drops the snapshot when no document is open or undo is switched off. The controls are refreshed
// because this may be the first step to undo.
void Main::undo_push_snapshot(const QString& text, int sel_start, int sel_length) {
    if (files_open_ <= 0 || !prefs.undo_ok || !current_form_) {
        return;
    }
    current_form_->document().undo_store.push(UndoEntry{text, sel_start, sel_length});
    update_undo_controls();
}

}  // namespace kalvane
