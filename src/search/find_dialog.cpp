/*
 * Wires a dialog's buttons to a forward search of the active document. The constructor adds the
 * search row and the buttons before calling finish_layout. Each Find Next click reads the search
 * box afresh and hands find_step a start and range_end, and a negative result brings up the
 * closing message.
 */
#include "search/find_dialog.h"

#include <QComboBox>
#include <QPushButton>

#include "editor/editor_buffer.h"
#include "platform/desktop.h"
#include "search/search_host.h"
#include "search/search_steps.h"

namespace kalvane {

Find_dialog::Find_dialog(SearchHost& host, QWidget* parent)
    : SearchDialog(host, QStringLiteral("Find_dialog"), QStringLiteral("Find"), parent) {
    add_text_row(QStringLiteral("Label1"), QStringLiteral("Search For:"), combo1());
    connect(add_button(QStringLiteral("FindNext"), QStringLiteral("&Find Next")),
            &QPushButton::clicked, this, &Find_dialog::find_next);
    connect(add_button(QStringLiteral("Command1"), QStringLiteral("&Replace")),
            &QPushButton::clicked, this, [this] {
                hide();
                // Calling an empty std::function throws, so with no handler set the click just
                // hides this dialog.
                if (open_replace) {
                    open_replace();
                }
            });
    add_button(QStringLiteral("Help"), QStringLiteral("Help"));
    add_button(QStringLiteral("Cancel"), QStringLiteral("Close"));
    finish_layout();
}

void Find_dialog::find_do() {
    prepare_and_show();
}

void Find_dialog::find_next() {
    EditorBuffer* ed = editor();
    // Leaves before the history is touched when there is nothing to search.
    if (host_.files_open() <= 0 || !ed) {
        return;
    }
    update_history(combo1(), last_search);
    const QString s = Translate_Specials(combo1()->currentText());
    // A line break is one offset, so the step past the last match is always one; with Search
    // Entire Document every search starts at the top, the top itself included.
    int start = ed->SelStart() + 1;
    if (search_all) {
        ed->setSelStart(0);
        range_end = SearchRange{};
        start = 0;
    }
    // With the selection at 10 the start passed is 11, so the match selected by the previous click
    // is not offered again.
    if (find_step(*ed, s, start, range_end, options()) < 0) {
        Message m;
        m.text = QStringLiteral("Finished Searching Selection");
        m.title = QStringLiteral("Find");
        m.icon = Icon::Information;
        m.buttons = Buttons::Ok;
        host_.desktop().message(m);
    }
}

void Find_dialog::close_clicked() {
    // Keeps text that was typed but never searched for, which find_next had no chance to record.
    last_search = combo1()->currentText();
    finish_close();
}

}  // namespace kalvane
