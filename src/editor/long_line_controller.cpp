/*
 * Switches the widget between the text's document and a display copy, and carries selections and
 * edits from the copy to the text. An edit that makes a line too long is only marked by
 * note_new_characters; check_long_lines then calls enter, and leave_after goes back. While the
 * copy is shown, replace and insert map the widget's cursors to the text and edit there through
 * the host, and text_changed passes changes of the text on to the copy. shown_put_ and shown_at_
 * belong together and are reset at each switch, since positions in one document mean nothing in
 * the other.
 */
#include "editor/long_line_controller.h"

#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTimer>

#include "editor/rich_insert.h"

namespace kalvane {

namespace {

// Typing pauses this long before the copy's pieces cut at display lines are put back.
constexpr int kMergeLinesAfterMs = 300;

}  // namespace

// Starts at the beginning of the line that holds from: in "ab\ncd" with from at 4, the newline
// found at 2 makes start 3. A from of 0 is kept out of the search, because lastIndexOf takes -1 to
// mean the last character.
bool has_long_line(QStringView text, qsizetype from, qsizetype to) {
    qsizetype start = from > 0 ? text.lastIndexOf(u'\n', from - 1) + 1 : 0;
    // A line that starts exactly at to is still looked at. After the last line start becomes size
    // + 1, which ends the loop.
    while (start <= to && start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0) {
            end = text.size();
        }
        if (end - start > LongLineView::kLongLine) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

LongLineController::LongLineController(LongLineHost& host, EditorWidget& widget,
                                       QTextDocument& text, LongLineView::TextView chars,
                                       double dpi)
    : host_(host), widget_(widget), text_(text), chars_(std::move(chars)), dpi_(dpi) {
    merge_lines_ = new QTimer(this);
    merge_lines_->setSingleShot(true);
    merge_lines_->setInterval(kMergeLinesAfterMs);
    connect(merge_lines_, &QTimer::timeout, this, [this] {
        // The widget may have gone back to the text, or the cuts may be gone, by the time the
        // timer fires.
        if (view_ != nullptr && view_->has_line_cuts() && shown()) {
            keep_top_line([this] {
                view_->merge_lines();
                return true;
            });
        }
    });
}

LongLineController::~LongLineController() = default;

void LongLineController::set_font(const QFont& font) {
    // Once made, the copy outlives a switch back to the text, so it takes the font even while it
    // is not shown.
    if (view_ != nullptr) {
        view_->document()->setDefaultFont(font);
    }
}

void LongLineController::enter(bool build) {
    if (view_ == nullptr) {
        view_ = new LongLineView(text_, chars_, this);
        // Connected once, when the copy is made. Changes to the copy while the widget shows the
        // text, such as the rebuild further down, are not reported to the host.
        connect(view_->document(), &QTextDocument::contentsChange, this,
                [this](int from, int, int added) {
                    if (widget_.document() == view_->document()) {
                        host_.copy_changed(from, added);
                    }
                });
        connect(view_, &LongLineView::rebuilt, this, [this] {
            const QTextCursor c = host_.selection();
            host_.quietly([&] {
                // During a rebuild from enter the widget still shows the text, and the selection,
                // a cursor on the text, can be set as it is.
                if (shown()) {
                    show(c);
                } else {
                    widget_.setTextCursor(c);
                }
            });
        });
    }
    // Taken before the documents change places and handed back through shown_switched after it.
    const QTextCursor keep = host_.selection();
    if (build) {
        view_->rebuild();
    } else {
        view_->clear();
    }
    host_.quietly([this] {
        widget_.setDocument(view_->document());
        widget_.set_edit_sink(this);
        // Nothing lays the text's own paragraphs out any more: the widget's layout would lay
        // out a long line whole on every change.
        leave_unlaid(text_);
    });
    // The switch answers any mark left by an edit, so check_long_lines has nothing more to do.
    long_line_made_ = false;
    shown_at_ = {-1, -1};
    shown_put_ = QTextCursor();
    host_.shown_switched(keep);
}

void LongLineController::leave() {
    merge_lines_->stop();
    const QTextCursor keep = host_.selection();
    host_.quietly([this] {
        // Comes before setDocument: a plain text widget takes only a document whose layout is a
        // QPlainTextDocumentLayout. The document owns the new layout.
        text_.setDocumentLayout(new QPlainTextDocumentLayout(&text_));
        widget_.set_edit_sink(nullptr);
        widget_.setDocument(&text_);
        // Emptied only after the widget has let go of it. view_ itself stays for the next enter.
        view_->clear();
    });
    shown_at_ = {-1, -1};
    shown_put_ = QTextCursor();
    host_.shown_switched(keep);
}

void LongLineController::leave_after(const std::function<void()>& write) {
    // Makes follows() false, so that the copy, about to be emptied, need not take over the new
    // text.
    leaving_ = true;
    checked_fill_ = true;
    write();
    checked_fill_ = false;
    leaving_ = false;
    leave();
}

void LongLineController::fill_checked(const std::function<void()>& write) {
    checked_fill_ = true;
    write();
    checked_fill_ = false;
}

// Needs the copy to exist, which holds whenever follows() is true.
void LongLineController::text_changed(int from, int removed, int added) {
    view_->text_changed(from, removed, added);
}

void LongLineController::note_new_characters(int from, int added) {
    if (long_line_made_ || checked_fill_) {
        return;
    }
    // Begins with the paragraph that holds from, so a line that grew in its middle is measured
    // whole. Here the line is only marked, as the edit is still under way.
    for (QTextBlock b = text_.findBlock(from); b.isValid() && b.position() <= from + added;
         b = b.next()) {
        if (b.length() > LongLineView::kLongLine) {
            long_line_made_ = true;
            return;
        }
    }
}

void LongLineController::check_long_lines() {
    if (!long_line_made_) {
        return;
    }
    long_line_made_ = false;
    if (!shown()) {
        // The text is already in place, so the copy is built from it at once.
        enter(true);
        widget_.ensureCursorVisible();
    }
}

QTextCursor LongLineController::to_text(const QTextCursor& shown) const {
    // Anchor and position both have to match, so a selection made the other way round is mapped
    // afresh. The {-1, -1} of a reset matches no cursor on a document, where positions start at 0.
    if (std::pair{shown.anchor(), shown.position()} == shown_at_ && !shown_put_.isNull()) {
        return shown_put_;
    }
    return view_->to_text(shown);
}

void LongLineController::show(const QTextCursor& text_cursor) {
    widget_.setTextCursor(view_->to_view(text_cursor));
    // Read back from the widget, so that shown_at_ holds the positions to_text will be compared
    // with.
    const QTextCursor now = widget_.textCursor();
    shown_put_ = text_cursor;
    shown_at_ = {now.anchor(), now.position()};
}

void LongLineController::keep_top_line(const std::function<bool()>& reshape) {
    QTextCursor top = widget_.cursorForPosition(QPoint(0, 0));
    top.movePosition(QTextCursor::StartOfLine);
    // Kept as a position in the text, which reshape leaves alone, while positions in the copy
    // shift with its cuts: with three more cuts ahead of it, the same character stands three
    // further on.
    const int text_top = view_->to_text(top.position());
    const qreal drawn = widget_.line_top(top.position());
    const int scrolled = widget_.verticalScrollBar()->value();
    if (!reshape()) {
        return;
    }
    // The widget scrolls by displayed lines, counted over the paragraphs before: the line that
    // was at the top is found again where the paragraphs now put it.
    QTextDocument* shown_doc = view_->document();
    const int at = view_->to_view(text_top);
    const QTextBlock b = shown_doc->findBlock(at);
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(shown_doc->documentLayout());
    // Without a paragraph or layout to measure, the old scroll value is the nearest thing left.
    if (!b.isValid() || layout == nullptr) {
        widget_.verticalScrollBar()->setValue(scrolled);
        return;
    }
    layout->ensureBlockLayout(b);
    const QTextLine line = b.layout()->lineForTextPosition(at - b.position());
    widget_.scroll_to_line(b.firstLineNumber() + (line.isValid() ? line.lineNumber() : 0), at,
                           drawn);
}

bool LongLineController::is_cut(int position) const {
    // Before the first enter there is no copy, and so no cut.
    return view_ != nullptr && view_->is_cut(position);
}

void LongLineController::replace(const QTextCursor& span, const QString& text) {
    // A span on any other document has positions that view_ cannot map.
    if (!shown() || span.document() != widget_.document()) {
        return;
    }
    host_.operation([&] {
        // The selection as put keeps the typing format set at a caret.
        const bool as_put = std::pair{span.anchor(), span.position()} == shown_at_;
        // Mapped before cut_at_lines, which moves positions in the copy; the target is a cursor on
        // the text and stays right.
        const QTextCursor target =
            as_put && !shown_put_.isNull() ? shown_put_ : view_->to_text(span);
        // The widget lays out and draws the whole piece an edit touches: a line of it costs
        // less.
        const int at = span.position();
        keep_top_line([&] { return view_->cut_at_lines(at); });
        // Starting a running timer sets it back to the full interval, so the pieces are merged
        // only after the last key edit of a run.
        merge_lines_->start();
        host_.edit_at(target, [&text](QTextCursor& c) {
            if (c.hasSelection()) {
                c.removeSelectedText();
            }
            if (!text.isEmpty()) {
                c.insertText(text);
            }
        });
        widget_.ensureCursorVisible();
    });
}

// The paragraph ends of the copy's cuts would show up as line breaks in what is copied; the text
// has none there. The caller owns the returned data.
QMimeData* LongLineController::selection_data(const QTextCursor& span) const {
    // What the widget's own copy would carry, from the text.
    const QTextDocumentFragment fragment(view_->to_text(span));
    auto* data = new QMimeData;
    data->setText(fragment.toPlainText());
    data->setHtml(fragment.toHtml());
    return data;
}

void LongLineController::insert(const QMimeData* data, const QTextCursor& span,
                                const QTextCursor& moved) {
    if (!shown() || span.document() != widget_.document()) {
        return;
    }
    host_.operation([&] {
        // Both cursors are mapped before anything changes. A null moved means that nothing is to
        // be taken away elsewhere.
        const QTextCursor at = view_->to_text(span);
        const QTextCursor gone = moved.isNull() ? QTextCursor() : view_->to_text(moved);
        host_.separate_lines(at.selectionStart(), at.selectionEnd());
        host_.edit_at(at, [&](QTextCursor& c) {
            if (!gone.isNull() && gone.hasSelection()) {
                // The cursor at the drop follows the removal by itself.
                QTextCursor(gone).removeSelectedText();
            }
            // Read after the removal, which may have shifted the cursor: moving 0 to 5 to a drop
            // at 20 makes this 15.
            const int from = c.selectionStart();
            const RichInsert* rich = rich_insert();
            bool inserted = false;
            if (rich != nullptr) {
                // Without a rich inserter plain text is the fallback, and data without text
                // inserts nothing.
                inserted = rich->insert(data, c, dpi_);
            } else if (data->hasText()) {
                c.insertText(data->text());
                inserted = true;
            }
            if (inserted) {
                // Covers just what was inserted, from the old start of the selection to where the
                // insertion left the cursor.
                remove_nul_characters(c, from, c.position());
            }
        });
        widget_.ensureCursorVisible();
    });
}

}  // namespace kalvane
