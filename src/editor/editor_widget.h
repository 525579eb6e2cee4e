#pragma once
// The editor widget RTB1 behind EditorBuffer: a QPlainTextEdit, whose layout works paragraph by
// paragraph, so that an edit lays out only what it touched however long the page is. Character
// formats show; paragraph formats are kept in the document without being drawn, and no key
// treats them as anything but kept: Return always breaks the line, Backspace always deletes. Its
// keys edit alike whichever document it shows (key_edits.h). The widget reports focus, mouse
// releases, showing and resizing, toggles overwrite mode on the Insert key, leaves the editing
// shortcuts (undo, cut, copy, paste, select all) to the program's own commands when the window
// binds them, and wraps lines at a width of its own.

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlock>
#include <functional>

namespace kalvane {

// Takes the edits the user makes in the widget while it shows a display copy of the text (see
// long_line_view.h), which must never be edited itself. Cursors are on the widget's document.
class EditSink {
  public:
    virtual ~EditSink() = default;
    // Whether the paragraph end at position is one of the copy's own, not the text's.
    virtual bool is_cut(int position) const = 0;
    // Replaces what span covers by text, as typing does.
    virtual void replace(const QTextCursor& span, const QString& text) = 0;
    // Inserts what data holds in place of span; moved, unless null, is a selection dragged to
    // span, which goes from where it was.
    virtual void insert(const QMimeData* data, const QTextCursor& span,
                        const QTextCursor& moved) = 0;
    // What a copy or a drag of span carries: the text's characters, not the copy's.
    virtual QMimeData* selection_data(const QTextCursor& span) const = 0;
};

class EditorWidget : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit EditorWidget(QWidget* parent);

    // Lines wrap this many pixels from the text area's left edge; 0 (or a width the editor
    // does not have) wraps at the editor's width.
    void set_wrap_width(int px);
    int wrap_width() const { return wrap_px_; }
    // The width the paragraphs are laid out at, the text area's; 0 or less: not yet laid out
    // at any, so that lines do not wrap.
    int layout_width() const { return laid_out_width_; }
    // Brings the text area and the wrap in line with the widget's size, also while the widget
    // is hidden (a hidden widget gets its resize events only when it shows).
    void fit_text_area();
    // Places the widget in its parent (pixels); the wrap follows at once, shown or not.
    void place(const QRect& px);
    // While set, edits go to sink instead of the widget's document; nullptr: the widget edits
    // its document itself.
    void set_edit_sink(EditSink* sink) { sink_ = sink; }
    // While joined, several lines of the text share a paragraph, one line separator ending
    // each (a large page, see joined_lines): a triple click selects the line clicked, not
    // the paragraph; and before a key edits, or rich content that may bring paragraph formats
    // goes in, separate is asked to give each line of the paragraphs between two offsets a
    // paragraph of its own.
    void set_lines_joined(bool joined) { lines_joined_ = joined; }
    void set_line_separation(std::function<void(int from, int to)> separate) {
        separate_lines_ = std::move(separate);
    }
    // Where the top of the display line holding position is drawn, in pixels from the text
    // area's top, fractions included.
    qreal line_top(int position) const;
    // Scrolls so that the display line numbered line is the top one, drawn at top pixels.
    void scroll_to_line(int line, int position, qreal top);

  signals:
    void focusGained();
    // button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt; pos in pixels from the
    // widget's top-left corner.
    void mouseReleased(int button, int shift, QPoint pos);
    void overwriteToggled(bool overwrite);
    void shown();
    void resized();
    // Every paragraph is to be laid out again at a new width: line counts taken before are
    // void.
    void relaidOut();
    // Local files dropped from a file manager: they are for opening, not inserted as text.
    void filesDropped(QStringList paths);
    // The paragraphs first to last are about to be drawn (the paint's rectangle meets them):
    // the moment to give their layouts display-only formats.
    void aboutToPaint(QTextBlock first, QTextBlock last);

  protected:
    bool event(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    // The program shows its own popup on the right button's release.
    void contextMenuEvent(QContextMenuEvent* e) override;
    // Paste by the editor's own keys and drops take rich content (see rich_insert.h).
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void dropEvent(QDropEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;

  private:
    // Replaces span by text: in the document shown, or through the sink while there is one.
    void edit_span(QTextCursor span, const QString& text);

    EditSink* sink_ = nullptr;
    bool lines_joined_ = false;
    std::function<void(int, int)> separate_lines_;
    // The last double click, for telling a triple click.
    QElapsedTimer double_click_;
    QPoint double_click_at_;
    int wrap_px_ = 0;
    // Text-area width the paragraphs were last laid out at; -1 before the first layout.
    int laid_out_width_ = -1;
    bool fitting_ = false;
};

}  // namespace kalvane
