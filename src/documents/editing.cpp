/*
 * Carries out undo, redo, clipboard, selection and date commands on the current document. An undo
 * step is a snapshot of the whole text with its selection, taken before an edit, and replay moves
 * between a document's two histories by saving the present state in one and restoring a step from
 * the other. The undo_ok setting is shared by all documents and gates both recording and
 * replaying.
 */
#include "documents/editing.h"

#include "documents/child.h"
#include "documents/document.h"
#include "documents/document_host.h"
#include "editor/editor_buffer.h"
#include "platform/desktop.h"

namespace kalvane {

namespace {

UndoEntry snapshot(Document& d) {
    EditorBuffer& e = d.editor();
    return UndoEntry{e.Text(), e.SelStart(), e.SelLength()};
}

}  // namespace

void Editing::undo_push() {
    if (Child* c = host_.current_form()) {
        undo_push(c->document());
    }
}

// Must be called before the edit, as it records the text as it stands. It takes the document
// explicitly so that a reload can record a step for a page that is not current_form.
void Editing::undo_push(Document& doc) {
    if (host_.files_open() <= 0 || !*host_.document_settings().undo_ok) {
        return;
    }
    doc.undo_store.push(snapshot(doc));
    host_.update_undo_controls();
}

void Editing::redo_push() {
    Child* c = host_.current_form();
    if (host_.files_open() <= 0 || !*host_.document_settings().undo_ok || !c) {
        return;
    }
    c->document().redo_store.push(snapshot(c->document()));
    host_.update_undo_controls();
}

void Editing::replay(bool from_undo) {
    Child* c = host_.current_form();
    if (host_.files_open() > 0 && c) {
        if (from_undo) {
            // The present state goes into the opposite history before setText replaces it. With
            // "a" in the undo history and "ab" on the page, undo stores "ab" for redo and then
            // shows "a".
            redo_push();
        } else {
            undo_push();
        }
        UndoHistory& h = from_undo ? c->document().undo_store : c->document().redo_store;
        if (h.count() > 0 && *host_.document_settings().undo_ok) {
            const UndoEntry e = h.pop();
            EditorBuffer& ed = c->editor();
            // Text first, then start, then length: the stored positions count characters of the
            // restored text, not of the one it replaces.
            ed.setText(e.text);
            ed.setSelStart(e.sel_start);
            ed.setSelLength(e.sel_length);
            host_.update_undo_controls();
        }
    }
    host_.test_refocus();
}

void Editing::do_undo() {
    replay(true);
}

void Editing::do_redo() {
    replay(false);
}

void Editing::clear_undo() {
    for (Child* c : host_.documents()) {
        c->document().undo_store.clear();
        c->document().redo_store.clear();
    }
}

bool Editing::any_undo_steps() const {
    for (Child* c : host_.documents()) {
        if (c->document().undo_store.count() > 0) {
            return true;
        }
    }
    return false;
}

void Editing::set_undo() {
    bool& undo_ok = *host_.document_settings().undo_ok;
    if (!undo_ok) {
        // Redo steps can outlast a switch-off that asked nothing, since any_undo_steps looks only
        // at the undo histories; clearing here makes recording start with both empty in each
        // document.
        clear_undo();
        undo_ok = true;
    } else if (!any_undo_steps()) {
        undo_ok = false;
    } else {
        const int answer = host_.desktop().message(
            Message{QStringLiteral("If you proceed, you will lose your Undo data."),
                    QStringLiteral("Disable Undo?"), Icon::Stop, Buttons::YesNoCancel});
        // No and Cancel both leave undo on and the histories untouched.
        if (answer == kYes) {
            undo_ok = false;
            clear_undo();
        }
    }
    host_.update_undo_controls();
}

int Editing::undo_count() const {
    Child* c = host_.current_form();
    return c ? c->document().undo_store.count() : 0;
}

int Editing::redo_count() const {
    Child* c = host_.current_form();
    return c ? c->document().redo_store.count() : 0;
}

void Editing::do_copy() {
    if (Child* c = host_.current_form()) {
        host_.desktop().set_clipboard_text(c->editor().SelText());
    }
    host_.test_refocus();
}

void Editing::do_cut() {
    if (Child* c = host_.current_form()) {
        // The step is taken while the selection is still in the text, so undo brings back both the
        // cut words and their selection.
        undo_push();
        host_.desktop().set_clipboard_text(c->editor().SelText());
        c->editor().setSelText(QString());
    }
    host_.test_refocus();
}

void Editing::do_paste() {
    if (Child* c = host_.current_form()) {
        undo_push();
        c->editor().setSelText(host_.desktop().clipboard_text());
    }
    host_.test_refocus();
}

void Editing::do_select_all() {
    if (Child* c = host_.current_form()) {
        c->editor().setSelStart(0);
        // The length is read from the buffer after the start is at 0, so the selection spans the
        // whole text.
        c->editor().setSelLength(c->editor().length());
    }
}

void Editing::insert_date() {
    Desktop& d = host_.desktop();
    host_.process_tag(d.short_date(d.now()) + QStringLiteral(" |"));
}

void Editing::insert_time() {
    Desktop& d = host_.desktop();
    host_.process_tag(d.short_time(d.now()) + QStringLiteral(" |"));
}

void Editing::InsertDateTime() {
    Desktop& d = host_.desktop();
    // The clock is read once for both parts. With two reads around midnight, the date of the old
    // day could be joined to a time such as 00:00 of the new one.
    const QDateTime t = d.now();
    host_.process_tag(d.short_date(t) + QStringLiteral(" ") + d.short_time(t) +
                      QStringLiteral(" |"));
}

}  // namespace kalvane
