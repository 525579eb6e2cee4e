#include "editor/editor_widget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "editor/key_edits.h"
#include "editor/rich_insert.h"

namespace kalvane {

EditorWidget::EditorWidget(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("RTB1"));
    // Lines always wrap within the text area: there is nothing to scroll sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void EditorWidget::set_wrap_width(int px) {
    wrap_px_ = std::max(0, px);
    fit_text_area();
}

void EditorWidget::fit_text_area() {
    if (fitting_) {
        return;  // the margins below resize the text area, which comes back here
    }
    fitting_ = true;
    // The widget wraps at the width of its text area, so a narrower wrap is a text area
    // narrowed by a margin on the right. Setting the margins lays the scroll bars and the
    // text area out for the widget's present size, shown or not.
    const QMargins old = viewportMargins();
    setViewportMargins(old);
    const int natural = viewport()->width() + old.right();
    const int right = wrap_px_ > 0 ? std::max(0, natural - wrap_px_) : 0;
    if (right != old.right()) {
        setViewportMargins(0, 0, right, 0);
    }
    fitting_ = false;
    const int width = viewport()->width();
    if (width != laid_out_width_) {
        laid_out_width_ = width;
        // The base lays every paragraph out again for a width that differs from the old one.
        QResizeEvent e(viewport()->size(), QSize(-1, -1));
        QPlainTextEdit::resizeEvent(&e);
        emit relaidOut();
    }
}

void EditorWidget::place(const QRect& px) {
    setGeometry(px);
    // A hidden widget hears of its new size only when it shows; the wrap must follow now.
    fit_text_area();
}

bool EditorWidget::event(QEvent* e) {
    // The editor claims these keys before any shortcut sees them; leaving them unclaimed lets a
    // menu command bound to them run instead. Without such a command the key still reaches
    // the editor as an ordinary key press.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key == QKeySequence::Undo || key == QKeySequence::Redo || key == QKeySequence::Cut ||
            key == QKeySequence::Copy || key == QKeySequence::Paste ||
            key == QKeySequence::SelectAll) {
            e->ignore();
            return false;
        }
    }
    return QPlainTextEdit::event(e);
}

void EditorWidget::focusInEvent(QFocusEvent* e) {
    QPlainTextEdit::focusInEvent(e);
    emit focusGained();
}

void EditorWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    QPlainTextEdit::mouseDoubleClickEvent(e);
    double_click_.start();
    double_click_at_ = e->position().toPoint();
}

void EditorWidget::mousePressEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    const bool triple =
        lines_joined_ && e->button() == Qt::LeftButton && double_click_.isValid() &&
        double_click_.elapsed() < QApplication::doubleClickInterval() &&
        (at - double_click_at_).manhattanLength() < QApplication::startDragDistance();
    const QTextCursor clicked = cursorForPosition(at);
    const int scrolled = verticalScrollBar()->value();
    QPlainTextEdit::mousePressEvent(e);
    if (!triple || !textCursor().hasSelection()) {
        return;
    }
    // The widget selected the paragraph with its end, and scrolled to that end; the line
    // clicked is what is meant, where it was.
    double_click_.invalidate();
    const QTextBlock block = clicked.block();
    const QString text = block.text();
    const int in_block = clicked.positionInBlock();
    const qsizetype start =
        in_block > 0 ? text.lastIndexOf(QChar(QChar::LineSeparator), in_block - 1) + 1 : 0;
    qsizetype end = text.indexOf(QChar(QChar::LineSeparator), in_block);
    if (end < 0) {
        end = text.size();
    }
    QTextCursor line(document());
    line.setPosition(block.position() + int(start));
    line.setPosition(std::min(block.position() + int(end) + 1, document()->characterCount() - 1),
                     QTextCursor::KeepAnchor);
    setTextCursor(line);
    verticalScrollBar()->setValue(scrolled);
}

qreal EditorWidget::line_top(int position) const {
    const QTextBlock b = document()->findBlock(position);
    if (!b.isValid() || b.layout() == nullptr) {
        return 0;
    }
    const QTextLine line = b.layout()->lineForTextPosition(position - b.position());
    return blockBoundingGeometry(b).translated(contentOffset()).top() +
           (line.isValid() ? line.y() : 0);
}

void EditorWidget::scroll_to_line(int line, int position, qreal top) {
    // Where a font's line height is not a whole number of pixels, the widget keeps a fraction
    // of a pixel in its scroll position, which it sets only as a side effect of scrolling (to
    // none when it scrolls unseen): the ways of reaching the line are tried until one draws it
    // where it is to be, or else the closest is kept.
    QScrollBar* bar = verticalScrollBar();
    const auto off = [&] { return std::abs(line_top(position) - top); };
    bar->setValue(line);
    qreal best = off();
    std::array<int, 2> best_way{line, 0};
    for (int from : {line, line + 1, line - 1}) {
        for (int unseen : {1, 2, 0}) {
            if (best < 1.0 / 64) {
                return;
            }
            if (from < bar->minimum() || from > bar->maximum() || (from == line && unseen != 1)) {
                continue;
            }
            // unseen 1: both steps unseen; 2: only the first.
            viewport()->setUpdatesEnabled(unseen == 0);
            bar->setValue(from);
            viewport()->setUpdatesEnabled(unseen != 1);
            bar->setValue(line);
            viewport()->setUpdatesEnabled(true);
            if (const qreal now = off(); now < best) {
                best = now;
                best_way = {from, unseen};
            }
        }
    }
    const auto [from, unseen] = best_way;
    viewport()->setUpdatesEnabled(unseen == 0);
    bar->setValue(from);
    viewport()->setUpdatesEnabled(unseen != 1);
    bar->setValue(line);
    viewport()->setUpdatesEnabled(true);
}

void EditorWidget::mouseReleaseEvent(QMouseEvent* e) {
    QPlainTextEdit::mouseReleaseEvent(e);
    int button = 0;
    switch (e->button()) {
        case Qt::LeftButton:
            button = 1;
            break;
        case Qt::RightButton:
            button = 2;
            break;
        case Qt::MiddleButton:
            button = 4;
            break;
        default:
            break;
    }
    int shift = 0;
    if (e->modifiers() & Qt::ShiftModifier) {
        shift |= 1;
    }
    if (e->modifiers() & Qt::ControlModifier) {
        shift |= 2;
    }
    if (e->modifiers() & Qt::AltModifier) {
        shift |= 4;
    }
    // Mouse events arrive in the coordinates of the scrolled viewport.
    const QPoint pos = viewport()->mapTo(this, e->position().toPoint());
    emit mouseReleased(button, shift, pos);
}

void EditorWidget::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Insert && e->modifiers() == Qt::NoModifier) {
        setOverwriteMode(!overwriteMode());
        e->accept();
        emit overwriteToggled(overwriteMode());
        return;
    }
    const KeyEdit edit = isReadOnly() ? KeyEdit::None : key_edit(*e);
    if (edit == KeyEdit::None) {
        const int before = textCursor().position();
        QPlainTextEdit::keyPressEvent(e);
        // A step over one of the copy's own paragraph ends moves over no character: one step
        // more.
        const bool step =
            e == QKeySequence::MoveToNextChar || e == QKeySequence::MoveToPreviousChar ||
            e == QKeySequence::SelectNextChar || e == QKeySequence::SelectPreviousChar;
        const int after = textCursor().position();
        if (sink_ != nullptr && step && std::abs(after - before) == 1 &&
            sink_->is_cut(std::min(before, after))) {
            QPlainTextEdit::keyPressEvent(e);
        }
        return;
    }
    e->accept();
    if (edit == KeyEdit::Ignored) {
        return;
    }
    if (sink_ == nullptr && lines_joined_ && separate_lines_) {
        // Each keystroke lays out and draws the whole paragraph it edits: typing in a share of
        // joined lines would cost that share on every key.
        const int at = textCursor().position();
        separate_lines_(at, at);
    }
    const QTextCursor span = key_span(edit, textCursor(), overwriteMode(), [this](int position) {
        return sink_ != nullptr && sink_->is_cut(position);
    });
    if (edit == KeyEdit::Cut) {
        if (!span.hasSelection()) {
            return;
        }
        copy();
    }
    edit_span(span, key_text(edit, *e));
}

void EditorWidget::edit_span(QTextCursor span, const QString& text) {
    if (!span.hasSelection() && text.isEmpty()) {
        return;
    }
    if (sink_ != nullptr) {
        sink_->replace(span, text);
        return;
    }
    // One edit, so that the buffer hears of one change.
    if (text.isEmpty()) {
        span.removeSelectedText();
    } else {
        span.insertText(text);
    }
    setTextCursor(span);
    ensureCursorVisible();
}

void EditorWidget::showEvent(QShowEvent* e) {
    // First, so that the layout and the selection are in place before the widget shows them.
    emit shown();
    QPlainTextEdit::showEvent(e);
}

void EditorWidget::resizeEvent(QResizeEvent* e) {
    // Both the widget's and the text area's resizes arrive here. The base would lay out every
    // paragraph again whenever the event's width changed, even where the text area kept its
    // width; fit_text_area() does that when it is due, and the base is left the scroll bars.
    fit_text_area();
    QResizeEvent same_width(e->size(), QSize(e->size().width(), e->oldSize().height()));
    QPlainTextEdit::resizeEvent(&same_width);
    emit resized();
}

void EditorWidget::paintEvent(QPaintEvent* e) {
    // The paragraphs that this paint draws: those meeting the painted rectangle.
    const QRect area = e->rect();
    QTextBlock first;
    QTextBlock last;
    qreal top = 0;
    QTextBlock b = firstVisibleBlock();
    if (b.isValid()) {
        top = blockBoundingGeometry(b).translated(contentOffset()).top();
    }
    for (; b.isValid() && top <= area.bottom(); b = b.next()) {
        const qreal bottom = top + blockBoundingRect(b).height();
        if (bottom >= area.top() && b.isVisible()) {
            if (!first.isValid()) {
                first = b;
            }
            last = b;
        }
        top = bottom;
    }
    if (first.isValid()) {
        emit aboutToPaint(first, last);
    }
    QPlainTextEdit::paintEvent(e);
}

void EditorWidget::contextMenuEvent(QContextMenuEvent* e) {
    e->accept();
}

bool EditorWidget::canInsertFromMimeData(const QMimeData* source) const {
    if (!dropped_local_files(source).isEmpty()) {
        return true;
    }
    const RichInsert* rich = rich_insert();
    return rich != nullptr ? rich->can_insert(source)
                           : QPlainTextEdit::canInsertFromMimeData(source);
}

void EditorWidget::insertFromMimeData(const QMimeData* source) {
    const QStringList files = dropped_local_files(source);
    if (!files.isEmpty()) {
        emit filesDropped(files);
        return;
    }
    if (sink_ != nullptr) {
        sink_->insert(source, textCursor(), QTextCursor());
        return;
    }
    const RichInsert* rich = rich_insert();
    const int from = textCursor().selectionStart();
    if (rich == nullptr) {
        QPlainTextEdit::insertFromMimeData(source);
        QTextCursor c = textCursor();
        remove_nul_characters(c, from, c.position());
        setTextCursor(c);
        return;
    }
    if (lines_joined_ && separate_lines_) {
        // Pasted paragraphs may bring formats of their own, which must not reach the other
        // lines sharing the paragraph they go into.
        const QTextCursor at = textCursor();
        separate_lines_(at.selectionStart(), at.selectionEnd());
    }
    QTextCursor c = textCursor();
    if (rich->insert(source, c, screen_layout_dpi())) {
        remove_nul_characters(c, from, c.position());
        setTextCursor(c);
        ensureCursorVisible();
    }
}

}  // namespace kalvane

namespace kalvane {

QMimeData* EditorWidget::createMimeDataFromSelection() const {
    return sink_ != nullptr ? sink_->selection_data(textCursor())
                            : QPlainTextEdit::createMimeDataFromSelection();
}

void EditorWidget::dropEvent(QDropEvent* e) {
    if (sink_ == nullptr) {
        QPlainTextEdit::dropEvent(e);
        return;
    }
    // The base would take a move out of its document itself.
    QDragLeaveEvent leave;
    QPlainTextEdit::dragLeaveEvent(&leave);  // clears the drop caret
    const QMimeData* data = e->mimeData();
    if (!canInsertFromMimeData(data)) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    const QStringList files = dropped_local_files(data);
    if (!files.isEmpty()) {
        emit filesDropped(files);
        return;
    }
    const bool move =
        e->dropAction() == Qt::MoveAction && (e->source() == viewport() || e->source() == this);
    sink_->insert(data, cursorForPosition(e->position().toPoint()),
                  move ? textCursor() : QTextCursor());
}

void EditorWidget::inputMethodEvent(QInputMethodEvent* e) {
    if (sink_ == nullptr) {
        QPlainTextEdit::inputMethodEvent(e);
        return;
    }
    // Composed text goes in when the input method commits it.
    if (!e->commitString().isEmpty()) {
        sink_->replace(textCursor(), e->commitString());
    }
    e->accept();
}

}  // namespace kalvane
