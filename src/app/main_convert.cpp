// The frame's side of the conversions: the ConvertHost procedures and the menu items of the
// RTF import and the Post Office.

#include <QAction>

#include "app/main_window.h"
#include "convert/converter.h"
#include "documents/child.h"
#include "documents/document.h"
#include "tags/palettes.h"
#include "tags/tab_dialog.h"
#include "tags/tag_engine.h"

namespace kalvane {

void Main::install_conversions() {
    convert_ = std::make_unique<Converter>(*this);
    convert_->register_commands(*tags_);
    const struct {
        const char* item;
        const char* title;
        int kind;
    } imports[] = {
        {"ImportTable", "Import RTF Formatted Table File", kToTable},
        {"ImportText", "Import RTF Formatted Text File", kToText},
        {"ImportOutline", "Import RTF Formatted Outline", kToOutline},
    };
    for (const auto& i : imports) {
        const QString title = QString::fromLatin1(i.title);
        const int kind = i.kind;
        connect(action(QString::fromLatin1(i.item)), &QAction::triggered, this,
                [this, title, kind] { convert_->import_rtf(title, kind); });
    }
    connect(action(QStringLiteral("OpenDragDrop")), &QAction::triggered, this,
            [this] { convert_->open_post_office(); });
}

void Main::document_changed(Document& d) {
    d.set_datachanged(true);
}

void Main::undo_push_snapshot(const QString& text, int sel_start, int sel_length) {
    if (files_open_ <= 0 || !prefs.undo_ok || !current_form_) {
        return;
    }
    current_form_->document().undo_store.push(UndoEntry{text, sel_start, sel_length});
    update_undo_controls();
}

}  // namespace kalvane
