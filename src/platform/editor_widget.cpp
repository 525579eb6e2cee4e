#include "platform/editor_widget.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>

namespace kalvane {

EditorWidget::EditorWidget(QWidget* parent) : QTextEdit(parent) {
    setObjectName(QStringLiteral("RTB1"));
    setAcceptRichText(true);
}

bool EditorWidget::event(QEvent* e) {
    // QTextEdit claims these keys before any shortcut sees them; leaving them unclaimed lets a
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
    return QTextEdit::event(e);
}

void EditorWidget::focusInEvent(QFocusEvent* e) {
    QTextEdit::focusInEvent(e);
    emit focusGained();
}

void EditorWidget::mouseReleaseEvent(QMouseEvent* e) {
    QTextEdit::mouseReleaseEvent(e);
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
    QTextEdit::keyPressEvent(e);
}

void EditorWidget::showEvent(QShowEvent* e) {
    QTextEdit::showEvent(e);
    emit shown();
}

void EditorWidget::resizeEvent(QResizeEvent* e) {
    QTextEdit::resizeEvent(e);
    emit resized();
}

void EditorWidget::contextMenuEvent(QContextMenuEvent* e) {
    e->accept();
}

}  // namespace kalvane
