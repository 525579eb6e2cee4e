#include "documents/disk_changes.h"

#include <QPointer>

#include "documents/child.h"
#include "documents/document.h"
#include "documents/document_host.h"
#include "documents/editing.h"
#include "documents/file_loading.h"
#include "documents/recovery.h"
#include "editor/editor_buffer.h"
#include "platform/desktop.h"

namespace kalvane {

void DiskChanges::check_all() {
    // A question below takes the activation away and gives it back: no second round then.
    if (checking_ || host_.busy()) {
        return;
    }
    checking_ = true;
    FileSystem& fs = host_.file_system();
    std::vector<QPointer<Child>> docs;
    for (Child* c : host_.documents()) {
        docs.emplace_back(c);
    }
    for (const QPointer<Child>& c : docs) {
        if (!c || c->document().noname()) {
            continue;
        }
        Document& doc = c->document();
        const FileSystem::FileStamp now = fs.stamp(doc.filename());
        if (now == doc.seen_stamp) {
            continue;
        }
        // A link that took the file's place is never read through: the page's file is gone
        // as much as a deleted one.
        if (!now.exists || now.new_link_since(doc.loaded_stamp)) {
            // Only the document holds the text now.
            doc.seen_stamp = now;
            doc.set_datachanged(true);
            continue;
        }
        if (!doc.datachanged()) {
            if (reload(*c)) {
                continue;
            }
        } else if (doc.asked_stamp != now) {
            doc.asked_stamp = now;
            const int answer = host_.desktop().message(
                Message{doc.filename() + QStringLiteral(" was changed by another program. Reload "
                                                        "it and lose your changes?"),
                        QStringLiteral("Kalvane"), Icon::Question, Buttons::YesNo});
            if (c && answer == kYes && reload(*c)) {
                continue;
            }
        }
        if (c) {
            c->document().seen_stamp = now;
        }
    }
    checking_ = false;
}

bool DiskChanges::reload(Child& c) {
    LoadedFile loaded = load_document_file(host_.file_system(), c.document().filename());
    if (!loaded.ok) {
        return false;
    }
    Document& doc = c.document();
    editing_.undo_push(doc);
    EditorBuffer& e = doc.editor();
    const int caret = e.SelStart();
    {
        const SuppressChanges quiet(doc);
        doc.fill(loaded);
        e.setSelStart(caret);
    }
    host_.recovery().document_clean(&doc);
    return true;
}

}  // namespace kalvane
