/*
 * Prints the current document through its editor and sets the default font. Printing borrows the
 * selection and the right margin and puts both back; a chosen font goes to the preferences and to
 * the current document, not to other open ones.
 */
#include "documents/printing.h"

#include "app/main_window.h"
#include "documents/child.h"
#include "editor/editor_buffer.h"
#include "platform/desktop.h"

namespace kalvane {

void Printing::do_print() {
    Child* c = main_.current_form();
    if (!c) {
        return;
    }
    EditorBuffer& e = c->editor();
    const int start = e.SelStart();
    const int length = e.SelLength();
    PrintChoice choice = main_.desktop().choose_printer(length > 0);
    if (choice.job) {
        // The dialog's choice decides: Selection prints the selection, All the whole text.
        if (!(choice.selection_only && length > 0)) {
            // SelPrint() is used for both choices, so the whole text is selected first.
            e.setSelStart(0);
            e.setSelLength(e.length());
        }
        const int margin = e.RightMargin();
        e.setRightMargin(choice.job->page_width_twips());
        choice.job->begin();
        e.SelPrint(*choice.job);
        choice.job->end();
        e.setRightMargin(margin);
    }
    // Also reached without a job, where it sets the same selection again.
    e.setSelStart(start);
    e.setSelLength(length);
}

void Printing::choose_font() {
    const auto chosen = main_.desktop().choose_font(main_.prefs.def_font);
    if (!chosen) {
        return;
    }
    main_.prefs.def_font = *chosen;
    if (main_.files_open() > 0) {
        if (Child* c = main_.current_form()) {
            c->editor().setFont(main_.prefs.def_font);
        }
    }
    main_.test_refocus();
}

}  // namespace kalvane
