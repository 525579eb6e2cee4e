#include "editor/editor_widget.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <algorithm>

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
    QPlainTextEdit::keyPressEvent(e);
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
    const RichInsert* rich = rich_insert();
    const int from = textCursor().selectionStart();
    if (rich == nullptr) {
        QPlainTextEdit::insertFromMimeData(source);
        QTextCursor c = textCursor();
        remove_nul_characters(c, from, c.position());
        setTextCursor(c);
        return;
    }
    QTextCursor c = textCursor();
    if (rich->insert(source, c, screen_layout_dpi())) {
        remove_nul_characters(c, from, c.position());
        setTextCursor(c);
        ensureCursorVisible();
    }
}

}  // namespace kalvane
