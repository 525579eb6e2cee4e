#include "editor/editor_buffer.h"

#include <QPlainTextDocumentLayout>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "editor/editor_buffer_operation.h"
#include "editor/editor_widget.h"
#include "editor/format_runs.h"
#include "editor/joined_lines.h"
#include "editor/line_counter.h"
#include "editor/long_line_view.h"
#include "editor/plain_text_mirror.h"
#include "editor/text_search.h"

namespace kalvane {

QString normalized_breaks(const QString& text) {
    if (!text.contains(u'\r')) {
        return text;
    }
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

namespace {

QFont font_of(const FontChoice& choice) {
    QFont font(choice.name);
    font.setPointSizeF(choice.size > 0 ? choice.size : 10);
    font.setBold(choice.bold);
    font.setItalic(choice.italic);
    font.setUnderline(choice.underline);
    font.setStrikeOut(choice.strikethrough);
    return font;
}

// From this many characters on, a write of Text replaces only what differs from the text it
// overwrites.
constexpr qsizetype kPartialFrom = 65'536;

}  // namespace

EditorBuffer::EditorBuffer(QWidget* parent, double dpi)
    : QObject(parent),
      edit_(new EditorWidget(parent)),
      edit_alive_(edit_),
      dpi_(dpi > 0 ? dpi : 96) {
    // The buffer owns the text's document, so that the widget can show another one in its
    // place (see long_line_view.h).
    doc_ = new QTextDocument(this);
    doc_->setDocumentLayout(new QPlainTextDocumentLayout(doc_));
    edit_->setDocument(doc_);
    // The program keeps its own undo history of whole-text snapshots.
    doc_->setUndoRedoEnabled(false);
    mirror_ = std::make_unique<PlainTextMirror>(*doc_);
    runs_ = std::make_unique<FormatRuns>(*doc_);
    lines_ = std::make_unique<LineCounter>();
    long_lines_ = std::make_unique<LongLineController>(
        static_cast<LongLineHost&>(*this), *edit_, *doc_,
        [this](qsizetype from, qsizetype n, QString& scratch) {
            return mirror_->view(from, n, scratch);
        },
        dpi_);
    writer_ = std::make_unique<JoinedLinesWriter>(*doc_, *edit_, *mirror_, *long_lines_, *lines_);
    apply_font(FontChoice{});

    connect(doc_, &QTextDocument::contentsChange, this, &EditorBuffer::on_contents_change);
    connect(doc_, &QTextDocument::contentsChanged, this, &EditorBuffer::on_contents_changed);
    connect(edit_, &QPlainTextEdit::cursorPositionChanged, this,
            &EditorBuffer::on_widget_cursor_moved);
    connect(edit_, &QPlainTextEdit::selectionChanged, this, &EditorBuffer::on_widget_cursor_moved);
    connect(edit_, &EditorWidget::shown, this, &EditorBuffer::on_widget_shown);
    edit_->set_line_separation([this](int from, int to) { separate_lines(from, to); });
    idle_ = new QTimer(this);
    idle_->setInterval(0);
    connect(idle_, &QTimer::timeout, this, &EditorBuffer::do_idle_work);
    connect(this, &EditorBuffer::SelChange, this, [this] {
        if (!idle_->isActive()) {
            idle_->start();
        }
    });
    connect(edit_, &EditorWidget::relaidOut, this, [this] { lines_->forget(); });
    connect(edit_, &EditorWidget::focusGained, this, &EditorBuffer::GotFocus);
    connect(edit_, &EditorWidget::overwriteToggled, this, &EditorBuffer::OverwriteToggled);
    connect(edit_, &EditorWidget::mouseReleased, this, [this](int button, int shift, QPoint pos) {
        emit MouseUp(button, shift, px_to_twips(pos.x()), px_to_twips(pos.y()));
    });
}

EditorBuffer::~EditorBuffer() {
    if (edit_alive_) {
        disconnect(doc_, nullptr, this, nullptr);
        disconnect(edit_, nullptr, this, nullptr);
        delete edit_;
    }
}

QTextDocument* EditorBuffer::document() const {
    return doc_;
}

// ---- notifications and the selection ----

void EditorBuffer::on_contents_change(int from, int removed, int added) {
    runs_->forget();
    const bool copy_shown = long_lines_->follows();
    if (!copy_shown) {
        lines_->note_change(*doc_, from, added);
    }
    long_lines_->forget_shown();
    if (writer_->rewriting()) {
        return;
    }
    if (formatting_only_ && removed == added && length() == doc_->characterCount() - 1) {
        if (copy_shown) {
            long_lines_->text_changed(from, removed, added);
        }
        return;
    }
    const bool spliced = mirror_->update(from, removed, added);
    if (copy_shown) {
        long_lines_->text_changed(from, removed, added);
    } else if (spliced) {
        const PlainTextMirror::Splice& splice = mirror_->last_splice();
        long_lines_->note_new_characters(splice.from, splice.added);
    }
    if (spliced) {
        text_dirty_ = true;
        const PlainTextMirror::Splice& splice = mirror_->last_splice();
        emit TextSpliced(splice.from, splice.removed, splice.added);
    }
}

void EditorBuffer::on_contents_changed() {
    if (depth_ > 0 || !text_dirty_) {
        return;
    }
    // Typing, deleting or dropping in the widget.
    text_dirty_ = false;
    if (long_lines_->long_line_made()) {
        // Not while the document is still telling of its change.
        QTimer::singleShot(0, this, [this] {
            if (depth_ == 0) {
                long_lines_->check_long_lines();
            }
        });
    }
    emit Change();
    const QTextCursor c = current();
    last_selection_ = {c.anchor(), c.position()};
    emit SelChange();
}

void EditorBuffer::on_widget_cursor_moved() {
    if (depth_ > 0) {
        return;
    }
    // The widget moved its own cursor (the user, or a call on the widget): that is the
    // selection now.
    deferred_ = false;
    pending_ = QTextCursor();
    if (text_dirty_) {
        return;  // a content change is under way; its end raises SelChange with Change
    }
    const QTextCursor c = current();
    const std::pair<int, int> now{c.anchor(), c.position()};
    if (now != last_selection_) {
        last_selection_ = now;
        emit SelChange();
    }
}

void EditorBuffer::on_widget_shown() {
    if (!deferred_) {
        return;
    }
    ++depth_;
    show_cursor(pending_);
    --depth_;
    deferred_ = false;
    pending_ = QTextCursor();
}

void EditorBuffer::finish_operation() {
    long_lines_->check_long_lines();
    const bool changed = text_dirty_ || force_change_;
    text_dirty_ = false;
    force_change_ = false;
    if (changed) {
        emit Change();
    }
    const QTextCursor c = current();
    const std::pair<int, int> now{c.anchor(), c.position()};
    if (changed || now != last_selection_) {
        last_selection_ = now;
        emit SelChange();
    }
}

void EditorBuffer::do_idle_work() {
    // A few milliseconds of copying at a time, so that a key pressed meanwhile waits little.
    constexpr qsizetype kGapStep = 2 << 20;
    if (!mirror_->prepare_gap(current().selectionStart(), kGapStep)) {
        idle_->stop();
    }
}

QTextCursor EditorBuffer::current() const {
    if (deferred_) {
        return pending_;
    }
    const QTextCursor shown = edit_->textCursor();
    return shown.document() == doc_ ? shown : long_lines_->to_text(shown);
}

void EditorBuffer::show_cursor(const QTextCursor& cursor) {
    if (long_lines_->shown()) {
        long_lines_->show(cursor);
    } else {
        edit_->setTextCursor(cursor);
    }
}

void EditorBuffer::put(const QTextCursor& cursor) {
    ++depth_;
    if (edit_->isVisible()) {
        show_cursor(cursor);
        deferred_ = false;
        pending_ = QTextCursor();
    } else {
        pending_ = cursor;
        deferred_ = true;
    }
    --depth_;
}

QTextCursor EditorBuffer::cursor() const {
    return current();
}

int EditorBuffer::offset_at(QPoint widget_px) const {
    const QTextCursor at = edit_->cursorForPosition(edit_->viewport()->mapFrom(edit_, widget_px));
    const LongLineView* view = long_lines_->view();
    return view == nullptr ? at.position() : view->to_text(at.position());
}

QRect EditorBuffer::caret_rect() const {
    const QTextCursor c = current();
    const LongLineView* view = long_lines_->view();
    return edit_->cursorRect(view == nullptr ? c : view->to_view(c));
}

const LongLineView* EditorBuffer::long_line_view() const {
    return long_lines_->view();
}

QTextDocument* EditorBuffer::shown() const {
    return edit_->document();
}

// ---- the display copy's host ----

void EditorBuffer::operation(const std::function<void()>& step) {
    Operation op(*this);
    step();
}

void EditorBuffer::quietly(const std::function<void()>& step) {
    ++depth_;
    step();
    --depth_;
}

void EditorBuffer::edit_at(const QTextCursor& at, const std::function<void(QTextCursor&)>& edit) {
    Operation op(*this);
    put(at);
    apply_edit(edit);
}

void EditorBuffer::shown_switched(const QTextCursor& keep) {
    // Line counts are the shown document's, and so is the widget's cursor.
    lines_->start_over(*shown());
    runs_->forget();
    put(keep);
}

void EditorBuffer::copy_changed(int from, int added) {
    lines_->note_change(*shown(), from, added);
}

// ---- edits ----

void EditorBuffer::apply_edit(const std::function<void(QTextCursor&)>& edit) {
    Operation op(*this);
    QTextCursor c = current();
    c.beginEditBlock();
    edit(c);
    c.endEditBlock();
    // An announcement that no change took up must not apply to a later one.
    mirror_->expect_change(-1, 0, QString());
    put(c);
}

void EditorBuffer::expect_change(int from, int removed, const QString& inserted) {
    mirror_->expect_change(from, removed, inserted);
}

// ---- text and selection ----

QString EditorBuffer::Text() const {
    return mirror_->text();
}

const QString& EditorBuffer::plain_text() const {
    return mirror_->text();
}

QStringView EditorBuffer::plain_prefix(qsizetype end) const {
    return mirror_->prefix(end);
}

QStringView EditorBuffer::plain_view(qsizetype from, qsizetype n, QString& scratch) const {
    return mirror_->view(from, n, scratch);
}

void EditorBuffer::setText(const QString& text) {
    Operation op(*this);
    force_change_ = true;
    QString plain = normalized_breaks(text);
    if (plain.contains(QChar(u'\0'))) {
        plain.remove(QChar(u'\0'));
    }
    const QString& old = mirror_->text();
    const qsizetype shorter = std::min(old.size(), plain.size());
    if (shorter >= kPartialFrom) {
        // A large text rewritten with most of it as it was (an undo step, a conversion): only
        // the stretch that differs is replaced, and the paragraphs around it keep their layout
        // and line counts. Formatting would survive there, so this holds for plain text only.
        const qsizetype head =
            std::mismatch(old.begin(), old.begin() + shorter, plain.begin()).first - old.begin();
        const qsizetype tail =
            std::mismatch(old.rbegin(), old.rbegin() + (shorter - head), plain.rbegin()).first -
            old.rbegin();
        if (head + tail >= shorter / 2 && plain_document(*doc_)) {
            if (!long_lines_->shown() && has_long_line(plain, head, plain.size() - tail)) {
                long_lines_->enter(true);
            }
            QTextCursor c = placed_cursor(*doc_, int(head), int(old.size() - tail));
            // In an edit block the cursor does not measure where it ends up, which on a very
            // long line analyses the whole line.
            c.beginEditBlock();
            c.insertText(plain.mid(head, plain.size() - head - tail));
            c.endEditBlock();
            put(QTextCursor(doc_));
            return;
        }
    }
    writer_->write(plain);
    put(QTextCursor(doc_));
}

void EditorBuffer::separate_lines(int from, int to) const {
    if (!writer_->joined()) {
        return;
    }
    // Characters stay as they are, so the buffer has nothing to tell.
    formatting_only_ = true;
    writer_->separate(from, to);
    formatting_only_ = false;
}

void EditorBuffer::separate_all_lines() const {
    if (!writer_->joined()) {
        return;
    }
    if (shown() != doc_ || !plain_document(*doc_)) {
        separate_lines(0, length());
        return;
    }
    // The same text written again with a paragraph for each line: far faster than
    // separating them one by one.
    auto& self = const_cast<EditorBuffer&>(*this);
    Operation op(self);
    const QTextCursor c = current();
    const std::pair<int, int> keep{c.anchor(), c.position()};
    // A copy of its own: a document filled from the mirror's string would share it, and the
    // next keystroke would copy the page.
    const QString& text = mirror_->text();
    writer_->rewrite(QString(text.constData(), text.size()));
    QTextCursor back(doc_);
    back.setPosition(keep.first);
    back.setPosition(keep.second, QTextCursor::KeepAnchor);
    self.put(back);
}

int EditorBuffer::length() const {
    return int(mirror_->size());
}

int EditorBuffer::SelStart() const {
    return current().selectionStart();
}

void EditorBuffer::setSelStart(int offset) {
    Operation op(*this);
    const int at = std::clamp(offset, 0, length());
    put(placed_cursor(*doc_, at, at));
}

int EditorBuffer::SelLength() const {
    const QTextCursor c = current();
    return c.selectionEnd() - c.selectionStart();
}

void EditorBuffer::setSelLength(int length) {
    Operation op(*this);
    const int start = SelStart();
    const qint64 end = std::min<qint64>(qint64(start) + std::max(length, 0), this->length());
    put(placed_cursor(*doc_, start, int(end)));
}

QString EditorBuffer::SelText() const {
    const QTextCursor c = current();
    const PlainTextMirror& text = *mirror_;
    const int start = c.selectionStart();
    const int end = std::min(c.selectionEnd(), int(text.size()));
    if (start >= end || (end - start == 1 && text.at(start) == u'\n')) {
        return QString();
    }
    return text.mid(start, end - start);
}

void EditorBuffer::setSelText(const QString& text) {
    QString insert = normalized_breaks(text);
    if (insert.contains(QChar(u'\0'))) {
        insert.remove(QChar(u'\0'));  // no page may hold one (it could not be opened again)
    }
    if (!long_lines_->shown() && insert.size() > LongLineView::kLongLine &&
        has_long_line(insert, 0, insert.size())) {
        // Before the widget's layout would meet the long line whole.
        Operation op(*this);
        long_lines_->enter(true);
    }
    apply_edit([&insert](QTextCursor& c) {
        if (c.hasSelection()) {
            c.removeSelectedText();
        }
        if (!insert.isEmpty()) {
            c.insertText(insert);
        }
    });
}

int EditorBuffer::Find(const QString& what, int start, int end, int options) {
    const QString needle = normalized_breaks(what);
    const QString& text = mirror_->text();
    if (end < 0 || end > text.size()) {
        end = int(text.size());
    }
    TextSearch how;
    how.match_case = (options & kMatchCase) != 0;
    how.whole_word = (options & kWholeWord) != 0;
    const qsizetype found = find_text(text, mirror_->keys(), needle, std::max(start, 0), end, how);
    if (found < 0) {
        return -1;
    }
    Operation op(*this);
    put(placed_cursor(*doc_, int(found), int(found + needle.size())));
    return int(found);
}

const QByteArray& EditorBuffer::text_keys() const {
    return mirror_->keys();
}

void EditorBuffer::Span(const QString& set, bool forward, bool negate) {
    QString chars = set;
    if (chars.contains(u'\r') && !chars.contains(u'\n')) {
        chars.append(u'\n');  // a carriage return stands for the line break
    }
    const PlainTextMirror& text = *mirror_;
    const auto spans = [&](QChar c) { return chars.contains(c) != negate; };
    const QTextCursor c = current();
    int start = c.selectionStart();
    int end = c.selectionEnd();
    int anchor = 0;
    int position = 0;
    if (forward) {
        const int old_end = end;
        while (end < text.size() && spans(text.at(end))) {
            ++end;
        }
        if (end == old_end) {
            return;
        }
        anchor = start;
        position = end;
    } else {
        const int old_start = start;
        while (start > 0 && spans(text.at(start - 1))) {
            --start;
        }
        if (start == old_start) {
            return;
        }
        anchor = end;
        position = start;
    }
    Operation op(*this);
    put(placed_cursor(*doc_, anchor, position));
}

// ---- base font and wrapping ----

FontChoice EditorBuffer::Font() const {
    return font_;
}

void EditorBuffer::setFont(const FontChoice& font) {
    // Every change of the base font lays the whole text out again.
    if (font == font_ && doc_->defaultFont() == base_ && edit_->font() == base_) {
        return;
    }
    apply_font(font);
}

void EditorBuffer::apply_font(const FontChoice& font) {
    font_ = font;
    base_ = font_of(font);
    edit_->setFont(base_);
    doc_->setDefaultFont(base_);
    long_lines_->set_font(base_);
    lines_->forget();
}

int EditorBuffer::RightMargin() const {
    return right_margin_;
}

void EditorBuffer::setRightMargin(int twips) {
    const int px = twips > 0 ? std::max(1, twips_to_px(twips)) : 0;
    right_margin_ = twips;
    // A new wrap width lays every paragraph out again (and says so through relaidOut).
    edit_->set_wrap_width(px);
}

int EditorBuffer::GetLineFromChar(int offset) const {
    return *count_lines_to(offset, -1);
}

std::optional<int> EditorBuffer::line_from_char_within(int offset, int budget_ms) const {
    return count_lines_to(offset, std::max(0, budget_ms));
}

std::optional<int> EditorBuffer::count_lines_to(int offset, int budget_ms) const {
    offset = std::clamp(offset, 0, length());
    // Lines are counted in the document shown; the text's offsets are found there through the
    // copy's cuts.
    const LongLineView* copy = long_lines_->view();
    if (copy != nullptr) {
        offset = copy->to_view(offset);
    }
    const PlainTextMirror& text = *mirror_;
    return lines_->line_of(
        *shown(), offset, edit_->layout_width(),
        [copy, &text](int position, int n, QString& scratch) {
            return text.view(copy != nullptr ? copy->to_text(position) : position, n, scratch);
        },
        budget_ms);
}

// ---- printing, focus, visibility ----

bool EditorBuffer::SelPrint(PrintJob& job) const {
    QTextDocument content;
    content.setDefaultFont(base_);
    QTextCursor(&content).insertFragment(current().selection());
    return job.print(content);
}

void EditorBuffer::Refresh() {
    edit_->viewport()->update();
}

void EditorBuffer::SetFocus() {
    edit_->setFocus(Qt::OtherFocusReason);
}

void EditorBuffer::setVisible(bool visible) {
    edit_->setVisible(visible);
}

bool EditorBuffer::isVisible() const {
    return !edit_->isHidden();
}

bool EditorBuffer::overwriteMode() const {
    return edit_->overwriteMode();
}

int EditorBuffer::twips_to_px(int twips) const {
    return qRound(twips * dpi_ / 1440.0);
}

int EditorBuffer::px_to_twips(int px) const {
    return qRound(px * 1440.0 / dpi_);
}

qreal EditorBuffer::twips_to_layout(int twips, double dpi) {
    return twips * dpi / 1440.0;
}

int EditorBuffer::layout_to_twips(qreal px, double dpi) {
    return qRound(px * 1440.0 / dpi);
}

}  // namespace kalvane
