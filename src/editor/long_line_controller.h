#pragma once
// The editor buffer's side of the display copy (long_line_view.h): when the widget shows the
// copy instead of the text's document, the selection between the two, the edits the widget
// hands over meanwhile (EditSink: they are made in the text, which the copy then follows), and
// the pieces a key edits cut at their display lines until typing pauses, the line at the top
// of the widget kept where it was through both.

#include <QObject>
#include <QStringView>
#include <QTextCursor>
#include <functional>
#include <utility>

#include "editor/editor_widget.h"
#include "editor/long_line_view.h"

class QTextDocument;
class QTimer;

namespace kalvane {

// Whether a line that meets [from, to] of text is too long for the widget to lay out.
bool has_long_line(QStringView text, qsizetype from, qsizetype to);

// What the controller needs of the buffer it serves. Cursors are on the text's document.
class LongLineHost {
  public:
    virtual ~LongLineHost() = default;
    // The selection.
    virtual QTextCursor selection() const = 0;
    // Runs step as one operation of the buffer: what the widget reports meanwhile is the
    // operation's own doing, and the buffer's notifications follow once, at its end.
    virtual void operation(const std::function<void()>& step) = 0;
    // Runs step with the widget's reports ignored and nothing raised (a switch of documents).
    virtual void quietly(const std::function<void()>& step) = 0;
    // Makes at the selection and runs edit on it, as EditorBuffer::apply_edit.
    virtual void edit_at(const QTextCursor& at, const std::function<void(QTextCursor&)>& edit) = 0;
    // Gives the lines that meet [from, to] paragraphs of their own (see joined_lines.h).
    virtual void separate_lines(int from, int to) const = 0;
    // The widget shows another document now; keep becomes the selection.
    virtual void shown_switched(const QTextCursor& keep) = 0;
    // The copy, shown, changed at [from, from + added).
    virtual void copy_changed(int from, int added) = 0;
};

class LongLineController : public QObject, private EditSink {
    Q_OBJECT
  public:
    LongLineController(LongLineHost& host, EditorWidget& widget, QTextDocument& text,
                       LongLineView::TextView chars, double dpi);
    ~LongLineController() override;

    // Whether the widget shows the copy.
    bool shown() const { return widget_.document() != &text_; }
    // The copy while the widget shows it, else nullptr.
    const LongLineView* view() const { return shown() ? view_ : nullptr; }
    // The copy's base font follows the text's.
    void set_font(const QFont& font);

    // The widget shows the copy from now on; build: copy the text into it now (else the next
    // change of the whole text fills it).
    void enter(bool build);
    // write fills the text's document with a text that holds no long line, while the copy is
    // shown; the widget then shows the text's document again.
    void leave_after(const std::function<void()>& write);
    // write fills the text's document, shown by the widget, with a text known to hold no long
    // line: the check for one stays out.
    void fill_checked(const std::function<void()>& write);

    // Whether the copy follows the changes of the text's document: it is shown, and no text
    // is being written that takes it away.
    bool follows() const { return shown() && !leaving_; }
    // A change of the text's characters or formats, which the copy takes over.
    void text_changed(int from, int removed, int added);
    // [from, from + added) of the text, which the widget shows itself, holds new characters:
    // a line they make too long brings the copy in at the end of the edit.
    void note_new_characters(int from, int added);
    // Whether an edit made a line too long for the widget since the last check_long_lines.
    bool long_line_made() const { return long_line_made_; }
    // Switches to the copy when an edit made a line too long for the widget since the last
    // call.
    void check_long_lines();

    // The selection as the widget shows it on the copy, on the text's document; and the other
    // way round, the widget's cursor set to show text_cursor.
    QTextCursor to_text(const QTextCursor& shown) const;
    void show(const QTextCursor& text_cursor);
    // The text changed: the selection last shown is no longer known to stand as it was put.
    void forget_shown() { shown_at_ = {-1, -1}; }

  private:
    void leave();
    // Runs reshape, which may change the copy's paragraphs but no character, and, when it says
    // it did, keeps the line at the top of the widget there.
    void keep_top_line(const std::function<bool()>& reshape);

    // EditSink: the widget's edits while it shows the copy.
    bool is_cut(int position) const override;
    void replace(const QTextCursor& span, const QString& text) override;
    void insert(const QMimeData* data, const QTextCursor& span, const QTextCursor& moved) override;
    QMimeData* selection_data(const QTextCursor& span) const override;

    LongLineHost& host_;
    EditorWidget& widget_;
    QTextDocument& text_;
    LongLineView::TextView chars_;
    double dpi_;
    LongLineView* view_ = nullptr;
    // While the widget shows the copy: the selection last put, as long as the widget's cursor
    // stays where it went (shown_at_, anchor and position in the copy). It keeps what a text
    // offset at a cut cannot tell the copy, and the format typing at a caret is to use.
    QTextCursor shown_put_;
    std::pair<int, int> shown_at_{-1, -1};
    // An edit made a line too long for the widget to lay out.
    bool long_line_made_ = false;
    // The text is being replaced by one the widget can show itself.
    bool leaving_ = false;
    // The text being written is known to hold no long line.
    bool checked_fill_ = false;
    // Puts the copy's pieces cut at display lines back together once typing pauses.
    QTimer* merge_lines_ = nullptr;
};

}  // namespace kalvane
