#pragma once
// EditorBuffer: the text of one document with a selection and formatting, over the document
// window's rich-text editor RTB1. Offsets are 0-based characters; a line break is one offset
// and reads as "\n". Member names follow the program's long-standing vocabulary (SelStart,
// SelText, ...), which every other part of the program uses. The buffer holds the text façade
// and its notifications; its parts are the line counting (line_counter.h), the display copy for
// very long lines (long_line_controller.h), the writing of a whole text with joined lines
// (joined_lines.h) and the format lookup (format_runs.h). RTF in and out of a buffer lives
// with the codec (rtf/editor_buffer_rtf.h).

#include <QFont>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QTextCursor>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "editor/editor_widget.h"
#include "editor/long_line_controller.h"
#include "platform/desktop.h"

class QTextCharFormat;
class QTextDocument;
class QTimer;
class QWidget;

namespace kalvane {

class FormatRuns;
class JoinedLinesWriter;
class LineCounter;
class LongLineController;
class LongLineView;
class PlainTextMirror;

// Every line-break form (CR LF, CR, LF) as the one "\n" that stands for a paragraph end, so that
// what is written has the length the document stores (the caret after SelText depends on it).
QString normalized_breaks(const QString& text);

// Find options, summed.
enum FindOptions : int { kWholeWord = 2, kMatchCase = 4 };

enum Alignment : int { kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2 };
// The Alignment code of a paragraph's alignment: left, justified and unset all read as left.
int alignment_code(Qt::Alignment a);

class EditorBuffer : public QObject, private LongLineHost {
    Q_OBJECT
  public:
    // Creates the editor widget RTB1 as a child of parent; the buffer is a child of parent as
    // well and takes the widget with it when deleted.
    explicit EditorBuffer(QWidget* parent, double dpi);
    ~EditorBuffer() override;

    // The widget, for layout and focus (its place in the window: EditorWidget::place). Its
    // textCursor() lags behind while the widget is hidden; read and set the selection through
    // the buffer (cursor(), SelStart, SelLength).
    EditorWidget* widget() const { return edit_; }

    QString Text() const;
    // The same characters without a copy; valid until the next change.
    const QString& plain_text() const;
    // The characters before end, without the cost of closing the mirror's gap (see
    // PlainTextMirror::prefix).
    QStringView plain_prefix(qsizetype end) const;
    // The characters in [from, from + n) without moving the mirror's gap; valid until the next
    // change or read (scratch may hold them).
    QStringView plain_view(qsizetype from, qsizetype n, QString& scratch) const;
    void setText(const QString& text);
    int length() const;

    int SelStart() const;
    void setSelStart(int offset);
    int SelLength() const;
    void setSelLength(int length);
    // A selection at or beyond the end of the text, and a selection of one line break alone,
    // read as "" (callers find line ends that way); a line break within a longer selection
    // reads as "\n".
    QString SelText() const;
    // Replaces the selection (CR LF, CR and LF each make one line break) and leaves the caret
    // after the text, nothing selected.
    void setSelText(const QString& text);

    // Offset of the first match of what in [start, end) (end -1: to the end), or -1; a match
    // becomes the selection. In what, a lone CR or CR LF stands for a line break.
    int Find(const QString& what, int start = 0, int end = -1, int options = 0);
    // fold_keys(Text()), kept beside the text, for searches that must leave the selection alone
    // (find_text over Text()).
    const QByteArray& text_keys() const;
    // Forward: the end of the selection moves over the run of characters in set (not in set
    // with negate) that begins there; backward: the start moves back over the run that ends
    // just before it. A CR in set stands for the line break.
    void Span(const QString& set, bool forward, bool negate);

    // Formatting of the selection; nullopt means mixed. Line breaks inside a longer selection
    // are left out of the comparison; a caret reads the format that typing there would use.
    // What a character's format leaves unset reads as the base font's value.
    std::optional<bool> SelBold() const;
    void setSelBold(bool on);
    std::optional<bool> SelItalic() const;
    void setSelItalic(bool on);
    std::optional<bool> SelUnderline() const;
    void setSelUnderline(bool on);
    std::optional<bool> SelStrikethru() const;
    void setSelStrikethru(bool on);
    std::optional<QString> SelFontName() const;
    void setSelFontName(const QString& name);
    std::optional<double> SelFontSize() const;
    void setSelFontSize(double points);
    std::optional<std::uint32_t> SelColor() const;  // 0x00BBGGRR; no colour of its own: 0
    std::optional<int> SelAlignment() const;
    void setSelAlignment(int alignment);
    // Left indent (left margin plus indent levels) of the paragraph holding SelStart, in twips.
    int SelIndent() const;

    FontChoice Font() const;
    void setFont(const FontChoice& font);

    // Wrap width in twips; 0 wraps at the editor's width.
    int RightMargin() const;
    void setRightMargin(int twips);
    // 0-based displayed line, after wrapping, of the character at offset (clamped to the text).
    // The first call far into a freshly written text lays the paragraphs out up to there;
    // later calls lay out only what changed since.
    int GetLineFromChar(int offset) const;
    // The same, unless telling it takes more than about budget_ms of counting: then nullopt,
    // and what was counted is kept, so that asking again goes on from there. A question on the
    // input path (the line label) asks this way and comes back later for the rest.
    std::optional<int> line_from_char_within(int offset, int budget_ms) const;

    // Prints the selected content with its formatting into job.
    bool SelPrint(PrintJob& job) const;
    void Refresh();
    void SetFocus();
    void setVisible(bool visible);
    bool isVisible() const;

    bool overwriteMode() const;

    int twips_to_px(int twips) const;
    int px_to_twips(int px) const;

    // Distances inside the document (margins, indents) are in layout pixels at the dpi given
    // to the constructor: 1 px = 1440 / dpi twips. Everything that writes or reads such
    // distances converts through these two.
    static qreal twips_to_layout(int twips, double dpi);
    static int layout_to_twips(qreal px, double dpi);

    double dpi() const { return dpi_; }

    // The document behind the editor. Edit it through apply_edit so that the notifications
    // and the selection stay right.
    QTextDocument* document() const;
    // Readers of document() that go paragraph by paragraph (the RTF writer, the format readers)
    // call this first: a large page written whole keeps several lines in one paragraph,
    // joined by line separators (see joined_lines.h), and this gives each line its own. No
    // character changes and nothing is raised.
    void separate_all_lines() const;
    // The same for the lines of the paragraphs that meet [from, to], as they are about to
    // receive a paragraph format. The call is const for the readers that need it.
    void separate_lines(int from, int to) const override;
    // The selection as a cursor on document() (anchor and position).
    QTextCursor cursor() const;
    // The character offset under a point of the widget (pixels from its top-left corner), and
    // the caret's rectangle in the widget's viewport.
    int offset_at(QPoint widget_px) const;
    QRect caret_rect() const;
    // The display copy the widget shows while the page has a very long line; nullptr while
    // the widget shows document() itself.
    const LongLineView* long_line_view() const;
    // Runs edit on a cursor that holds the selection, as one step: afterwards the cursor's
    // position and anchor become the selection, Change is raised once when any character
    // changed, then SelChange. The plain-text view of the content follows by itself.
    void apply_edit(const std::function<void(QTextCursor&)>& edit);
    // Within an edit of apply_edit: announces that it replaces [from, from + removed) of Text()
    // by inserted (line breaks as "\n", as Text() will read them), which spares reading the
    // new text back from the document. A change that turns out otherwise is read back.
    void expect_change(int from, int removed, const QString& inserted);

  signals:
    // The characters changed: typing, deleting, dropping, or a write of Text, SelText or
    // SelRTF; once per write. A change of formatting alone does not count.
    void Change();
    // The caret or the selection moved, or the characters changed.
    void SelChange();
    void GotFocus();
    // button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt; x, y in twips from the
    // editor's top-left corner.
    void MouseUp(int button, int shift, int x, int y);
    // The Insert key switched between inserting and overwriting.
    void OverwriteToggled(bool overwrite);
    // The characters changed: added characters at from replaced removed ones (offsets as in
    // Text). Raised for every change as it happens, before Change; never for formatting.
    void TextSpliced(int from, int removed, int added);

  private:
    class Operation;

    void on_contents_change(int from, int removed, int added);
    void on_contents_changed();
    void on_widget_cursor_moved();
    void on_widget_shown();
    void finish_operation();
    // The selection as it stands, whether or not the widget shows it yet.
    QTextCursor current() const;
    void put(const QTextCursor& cursor);
    // Sets the widget's cursor to the selection cursor (on document()).
    void show_cursor(const QTextCursor& cursor);
    void merge_char_format(const QTextCharFormat& format);
    // One attribute of the selected characters, through get on each character format; nullopt
    // when they differ.
    template <class T, class Get>
    std::optional<T> read_format(Get get) const;
    // GetLineFromChar, giving up after budget_ms (below 0: never).
    std::optional<int> count_lines_to(int offset, int budget_ms) const;
    // Idle work: the mirror's gap moves to the caret before the next keystroke needs it there.
    void do_idle_work();
    void apply_font(const FontChoice& font);
    // The document the widget shows: document() or the display copy.
    QTextDocument* shown() const;

    // LongLineHost: what the display copy's controller asks of the buffer.
    QTextCursor selection() const override { return current(); }
    void operation(const std::function<void()>& step) override;
    void quietly(const std::function<void()>& step) override;
    void edit_at(const QTextCursor& at, const std::function<void(QTextCursor&)>& edit) override;
    void shown_switched(const QTextCursor& keep) override;
    void copy_changed(int from, int added) override;

    EditorWidget* edit_;
    // The widget, while it lives: the buffer deletes it unless its parent did first.
    QPointer<EditorWidget> edit_alive_;
    QTextDocument* doc_;
    double dpi_;
    int right_margin_ = 0;
    FontChoice font_;
    QFont base_;

    // Nesting of the buffer's own operations; while above 0 the widget's signals are not
    // passed on, and the operation raises the notifications once at its end.
    int depth_ = 0;
    // Set while the buffer changes formatting only, so that the plain text need not be
    // compared again.
    mutable bool formatting_only_ = false;
    bool text_dirty_ = false;
    bool force_change_ = false;
    std::pair<int, int> last_selection_{0, 0};
    // Moving the widget's cursor scrolls and repaints; while the widget is off screen (bulk
    // operations hide it) the selection lives here and reaches the widget when it shows.
    QTextCursor pending_;
    bool deferred_ = false;
    // Runs the idle work while there is some.
    QTimer* idle_ = nullptr;

    std::unique_ptr<PlainTextMirror> mirror_;
    std::unique_ptr<FormatRuns> runs_;
    std::unique_ptr<LineCounter> lines_;
    std::unique_ptr<LongLineController> long_lines_;
    std::unique_ptr<JoinedLinesWriter> writer_;
};

}  // namespace kalvane
