#pragma once
// The rich-text editor widget RTB1 behind EditorBuffer: a QTextEdit that reports focus, mouse
// releases, showing and resizing, toggles overwrite mode on the Insert key, and leaves the
// editing shortcuts (undo, cut, copy, paste, select all) to the program's own commands when
// the window binds them.

#include <QTextEdit>

namespace kalvane {

class EditorWidget : public QTextEdit {
    Q_OBJECT
  public:
    explicit EditorWidget(QWidget* parent);

  signals:
    void focusGained();
    // button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt; pos in pixels from the
    // widget's top-left corner.
    void mouseReleased(int button, int shift, QPoint pos);
    void overwriteToggled(bool overwrite);
    void shown();
    void resized();

  protected:
    bool event(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // The program shows its own popup on the right button's release.
    void contextMenuEvent(QContextMenuEvent* e) override;
};

}  // namespace kalvane
