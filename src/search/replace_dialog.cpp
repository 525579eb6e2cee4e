#include "search/replace_dialog.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <optional>

#include "documents/document.h"
#include "editor/editor_buffer.h"
#include "platform/desktop.h"
#include "platform/progress_window.h"
#include "search/search_host.h"
#include "search/search_steps.h"

namespace kalvane {

Replace_dialog::Replace_dialog(SearchHost& host, QWidget* parent)
    : SearchDialog(host, QStringLiteral("Replace_dialog"), QStringLiteral("Replace"), parent) {
    combo2_ = make_combo(QStringLiteral("Combo2"));
    add_text_row(QStringLiteral("Label1(0)"), QStringLiteral("Search For:"), combo1());
    add_text_row(QStringLiteral("Label1(1)"), QStringLiteral("Replace With:"), combo2_);
    connect(add_button(QStringLiteral("FindNext"), QStringLiteral("&Find Next")),
            &QPushButton::clicked, this, [this] { find_process(false); });
    connect(add_button(QStringLiteral("Replace"), QStringLiteral("&Replace")),
            &QPushButton::clicked, this, &Replace_dialog::replace_clicked);
    connect(add_button(QStringLiteral("ReplaceAll"), QStringLiteral("Replace &All")),
            &QPushButton::clicked, this, [this] { find_process(true); });
    add_button(QStringLiteral("Help"), QStringLiteral("Help"));
    add_button(QStringLiteral("Cancel"), QStringLiteral("Close"));
    finish_layout();
}

void Replace_dialog::find_do() {
    match_pending = 0;
    snapshots_.clear();
    prepare_and_show();
    // Close leaves this at -1 and replace_all doesn't reset it, so without this line a reopened
    // dialog would stop each Replace All after its first slice.
    stop_requested = 0;
}

void Replace_dialog::report(const QString& text) {
    Message m;
    m.text = text;
    m.title = QStringLiteral("Replace");
    m.icon = Icon::Information;
    m.buttons = Buttons::Ok;
    host_.desktop().message(m);
}

// Entries whose editor is gone are dropped first. undo_push takes no editor, and both callers pass
// the host's current one. The call must come before the text changes, or the snapshot would
// already hold the replacement.
void Replace_dialog::snapshot_once(EditorBuffer& ed) {
    snapshots_.erase(std::remove_if(snapshots_.begin(), snapshots_.end(),
                                    [](const QPointer<EditorBuffer>& p) { return p.isNull(); }),
                     snapshots_.end());
    if (std::find(snapshots_.begin(), snapshots_.end(), &ed) != snapshots_.end()) {
        return;
    }
    host_.undo_push();
    snapshots_.emplace_back(&ed);
}

void Replace_dialog::find_process(bool replace_all) {
    EditorBuffer* ed = editor();
    // While Replace All runs, a second one (from a click let through) must not start.
    if (host_.files_open() <= 0 || !ed || host_.progress_window().busy()) {
        return;
    }
    update_history(combo1(), last_search);
    update_history(combo2_, last_replace);
    search_text = Translate_Specials(combo1()->currentText());
    replace_text = Translate_Specials(combo2_->currentText());
    if (search_all) {
        ed->setSelStart(0);
        range_end = SearchRange{};
    }
    if (replace_all) {
        this->replace_all(*ed, options());
        return;
    }
    // A line break is one offset: the search starts one past the selection's start, or at
    // the very top with Search Entire Document.
    const int start = search_all ? 0 : ed->SelStart() + 1;
    if (find_step(*ed, search_text, start, range_end, options()) < 0) {
        match_pending = 0;
        report(QStringLiteral("Finished Searching Selection"));
        return;
    }
    match_pending = -1;
    found_in_ = ed;
    found_start_ = ed->SelStart();
    found_length_ = ed->SelLength();
}

void Replace_dialog::replace_all(EditorBuffer& ed, int options) {
    Progress& progress = host_.progress_window();
    const Progress::Busy busy(progress);
    // The progress window takes the focus while it shows; the box that had it gets it back.
    const QPointer<QWidget> had_focus = focusWidget();
    // The edits do not mark the document changed one by one; it is marked once, below.
    const QPointer<Document> doc = host_.current_document();
    std::optional<SuppressChanges> quiet;
    if (doc) {
        quiet.emplace(*doc);
    }
    ed.setVisible(false);

    const int start = ed.SelStart();
    const int end = range_end.progress_end(ed.length());
    // Close stops the run (stop_requested): the progress window lets its clicks through.
    progress.let_through(button(QStringLiteral("Cancel")));
    progress.pbar_setup(start, end, QStringLiteral("Replacing"));

    ReplaceAll job(ed, search_text, replace_text, options, start,
                   range_end.limited ? std::max(range_end.end, 0) : -1);
    if (job.count() > 0) {
        snapshot_once(ed);
    }
    EventPump pump;
    bool stopped = false;
    int bar_max = end;
    while (!job.finished()) {
        job.run(slice_ms);
        bar_max = int(std::max<qint64>(end + job.growth(), start));
        progress.set_max(bar_max);
        progress.pbar_val(ed.SelStart());
        pump.pump();
        // Close and Cancel were let through just now.
        if (stop_requested || progress.pbar_val(ed.SelStart())) {
            stopped = !job.finished();
            break;
        }
    }
    if (range_end.limited) {
        range_end.end = int(range_end.end + job.growth());
    }
    progress.pbar_val(bar_max);
    ed.setVisible(true);
    quiet.reset();
    if (job.replaced() > 0 && doc) {
        doc->set_datachanged(true);
    }
    // Whatever stopped it, the next Replace click searches first.
    match_pending = 0;
    if (!stopped) {
        report(job.replaced() > 0 ? QStringLiteral("Replaced ") + QString::number(job.replaced()) +
                                        QStringLiteral(" occurrence(s).")
                                  : QStringLiteral("Search String Not Found"));
    }
    progress.unload();
    if (had_focus && isVisible()) {
        had_focus->setFocus(Qt::OtherFocusReason);
    }
}

void Replace_dialog::replace_clicked() {
    EditorBuffer* ed = editor();
    if (host_.files_open() <= 0 || !ed || host_.progress_window().busy()) {
        return;
    }
    // Only the match that was found, still selected as it was, is replaced.
    if (match_pending && found_in_ == ed && ed->SelStart() == found_start_ &&
        ed->SelLength() == found_length_ && selection_matches(*ed, search_text, options())) {
        snapshot_once(*ed);
        replace_selection(*ed, replace_text);
        match_pending = 0;
        return;
    }
    find_process(false);
}

void Replace_dialog::close_clicked() {
    last_search = combo1()->currentText();
    last_replace = combo2_->currentText();
    hide();
    // A running replace_all sees this after its current pump and leaves its loop; text already
    // replaced stays replaced.
    stop_requested = -1;
    finish_close();
}

}  // namespace kalvane
