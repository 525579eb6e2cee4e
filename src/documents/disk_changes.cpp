#include "documents/disk_changes.h"

#include <QPointer>

#include "app/main_window.h"
#include "documents/child.h"
#include "documents/editing.h"
#include "documents/file_loading.h"
#include "documents/recovery.h"
#include "editor/editor_buffer.h"
#include "platform/desktop.h"

namespace kalvane {

void DiskChanges::check_all() {
    // A question below takes the activation away and gives it back: no second round then.
    if (checking_ || main_.busy()) {
        return;
    }
    checking_ = true;
    FileSystem& fs = main_.file_system();
    std::vector<QPointer<Child>> docs;
    for (Child* c : main_.documents()) {
        docs.emplace_back(c);
    }
    for (const QPointer<Child>& c : docs) {
        if (!c || c->noname) {
            continue;
        }
        const FileSystem::FileStamp now = fs.stamp(c->filename);
        if (now == c->seen_stamp) {
            continue;
        }
        // A link that took the file's place is never read through: the page's file is gone
        // as much as a deleted one.
        if (!now.exists || now.new_link_since(c->loaded_stamp)) {
            // Only the document holds the text now.
            c->seen_stamp = now;
            c->datachanged = true;
            Child* was = main_.current_form();
            main_.set_current_form(c);
            main_.do_status(false);
            main_.set_current_form(was);
            continue;
        }
        if (!c->datachanged) {
            if (reload(*c)) {
                continue;
            }
        } else if (c->asked_stamp != now) {
            c->asked_stamp = now;
            const int answer = main_.desktop().message(
                Message{c->filename + QStringLiteral(" was changed by another program. Reload it "
                                                     "and lose your changes?"),
                        QStringLiteral("Kalvane"), Icon::Question, Buttons::YesNo});
            if (c && answer == kYes && reload(*c)) {
                continue;
            }
        }
        if (c) {
            c->seen_stamp = now;
        }
    }
    checking_ = false;
}

bool DiskChanges::reload(Child& c) {
    LoadedFile loaded = load_document_file(main_.file_system(), c.filename);
    if (!loaded.ok) {
        return false;
    }
    Child* was = main_.current_form();
    main_.set_current_form(&c);
    main_.editing().undo_push();
    EditorBuffer& e = c.editor();
    const int caret = e.SelStart();
    c.suppress_changes = true;
    e.setText(loaded.decoded.text);
    e.setSelStart(caret);
    c.suppress_changes = false;
    c.file_format = loaded.decoded.format;
    if (loaded.decoded.keep_original) {
        c.keep_original(loaded.original, loaded.decoded.text);
    } else {
        c.keep_original(QByteArray(), QString());
    }
    c.loaded_stamp = loaded.stamp;
    c.seen_stamp = loaded.stamp;
    c.datachanged = false;
    main_.recovery().document_clean(&c);
    main_.do_status(false);
    main_.set_current_form(was);
    return true;
}

}  // namespace kalvane
