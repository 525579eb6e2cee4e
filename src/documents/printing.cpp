/*
 * Prints the current document through its own editor and lets the user pick the default font.
 * Printing borrows the editor's selection and right margin, so both are put back afterwards.
 */
#include "documents/printing.h"

#include "documents/child.h"
#include "documents/document_host.h"
#include "editor/editor_buffer.h"
#include "platform/desktop.h"

namespace kalvane {

void Printing::do_print() {
    Child* c = host_.current_form();
    if (!c) {
        return;
    }
    EditorBuffer& e = c->editor();
    const int start = e.SelStart();
    const int length = e.SelLength();
    PrintChoice choice = host_.desktop().choose_printer(length > 0);
    if (choice.job) {
        // The dialog's choice decides: Selection prints the selection, All the whole text.
        if (!(choice.selection_only && length > 0)) {
            e.setSelStart(0);
            e.setSelLength(e.length());
        }
        const int margin = e.RightMargin();
        // The page's width stands in for the margin while the job runs.
        e.setRightMargin(choice.job->page_width_twips());
        choice.job->begin();
        e.SelPrint(*choice.job);
        choice.job->end();
        e.setRightMargin(margin);
    }
    // Reached after a cancelled dialog too, where it changes nothing.
    e.setSelStart(start);
    e.setSelLength(length);
}

void Printing::choose_font() {
    FontChoice& def_font = *host_.document_settings().def_font;
    const auto chosen = host_.desktop().choose_font(def_font);
    if (!chosen) {
        return;
    }
    // def_font refers to the shared setting, so this assignment changes the default itself; of the
    // open documents, the current one alone takes the font at once.
    def_font = *chosen;
    if (host_.files_open() > 0) {
        if (Child* c = host_.current_form()) {
            c->editor().setFont(def_font);
        }
    }
    host_.test_refocus();
}

}  // namespace kalvane
