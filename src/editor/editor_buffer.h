#pragma once
// EditorBuffer: the text of one document with a selection and formatting, over the document
// window's rich-text editor RTB1. Offsets are 0-based characters; a line break is one offset
// and reads as "\n". Member names follow the program's long-standing vocabulary (SelStart,
// SelText, ...), which every other part of the program uses.

#include <QObject>
#include <QPlainTextEdit>
#include <QString>
#include <QTextCursor>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "editor/editor_widget.h"
#include "platform/desktop.h"

class QTextCharFormat;
class QTextDocument;
class QWidget;

namespace kalvane {

class PlainTextMirror;
class EditorWidget;
class LongLineView;

// Every line-break form (CR LF, CR, LF) as the one "\n" that stands for a paragraph end, so that
// what is written has the length the document stores (the caret after SelText depends on it).
QString normalized_breaks(const QString& text);

// plain with its lines joined into paragraphs of at least paragraph_chars characters (lines
// longer than that stay paragraphs of their own): each line break but the first one reached
// after paragraph_chars characters becomes a line separator (U+2028). Text reads both as "\n",
// so the characters and their offsets stay what they were.
QString joined_lines(const QString& plain, qsizetype paragraph_chars);

// Find options, summed.
enum FindOptions : int { kWholeWord = 2, kMatchCase = 4 };

enum Alignment : int { kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2 };
// The Alignment code of a paragraph's alignment: left, justified and unset all read as left.
int alignment_code(Qt::Alignment a);

class EditorBuffer : public QObject, private EditSink {
    Q_OBJECT
  public:
    // Creates the editor widget RTB1 as a child of parent; the buffer is a child of parent as
    // well and takes the widget with it when deleted.
    explicit EditorBuffer(QWidget* parent, double dpi);
    ~EditorBuffer() override;

    // The widget, for layout and focus. Its textCursor() lags behind while the widget is
    // hidden; read and set the selection through the buffer (cursor(), setCursor()).
    QPlainTextEdit* widget() const;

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

    // Rich content in RTF.
    void setSelRTF(const QByteArray& rtf);
    QByteArray TextRTF() const;

    // Offset of the first match in [start, end) (end -1: to the end), or -1; a match becomes
    // the selection.
    // A lone CR, or CR LF, in what stands for a line break.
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

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void setGeometryTwips(int left, int top, int width, int height);
    void setLeft(int twips);
    void setTop(int twips);
    void setWidth(int twips);
    void setHeight(int twips);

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
    // joined by line separators (see joined_lines), and this gives each line its own. No
    // character changes and nothing is raised.
    void separate_all_lines() const;
    // The selection as a cursor on document() (anchor and position).
    QTextCursor cursor() const;
    // The character offset under a point of the widget (pixels from its top-left corner), and
    // the caret's rectangle in the widget's viewport.
    int offset_at(QPoint widget_px) const;
    QRect caret_rect() const;
    // The display copy the widget shows while the page has a very long line; nullptr while
    // the widget shows document() itself.
    const LongLineView* long_line_view() const;
    // Makes the cursor's selection the editor's; raises SelChange when it moved.
    void setCursor(const QTextCursor& cursor);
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
    struct State;
    class Operation;

    void on_contents_change(int from, int removed, int added);
    void on_contents_changed();
    void on_widget_cursor_moved();
    void on_widget_shown();
    void finish_operation(bool force_change);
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
    void forget_line_counts();
    // Keeps the widget's layout from measuring the whole page when its widest line shrinks.
    void pin_widest_line();
    // GetLineFromChar, giving up after budget_ms (below 0: never).
    std::optional<int> count_lines_to(int offset, int budget_ms) const;
    // Idle work: the mirror's gap moves to the caret before the next keystroke needs it there.
    void schedule_idle_work();
    void do_idle_work();
    void apply_font(const FontChoice& font);
    // The document the widget shows: document() or the display copy.
    QTextDocument* shown() const;
    // The widget shows the display copy from now on; build: copy the text into it now (else the
    // next change of the whole text fills it).
    void enter_view(bool build);
    void leave_view();
    // After the widget took another document: the selection keep goes to it.
    void shown_switched(const QTextCursor& keep);
    // Switches to the display copy when an edit made a line too long for the widget.
    void check_long_lines();
    // Runs reshape, which may change the display copy's paragraphs but no character, and, when
    // it says it did, keeps the line at the top of the widget there.
    void keep_top_line(const std::function<bool()>& reshape);
    // Writes plain as the whole text, its lines joined into longer paragraphs when join.
    void write_whole(const QString& plain, bool join);
    // While the lines of a large page share paragraphs (see joined_lines), gives each line of
    // the paragraphs that meet [from, to] a paragraph of its own, as it is about to receive a
    // paragraph format or to be read paragraph by paragraph. No character changes, so nothing
    // is raised; the call is const for the readers that need it.
    void separate_lines(int from, int to) const;

    // EditSink: the widget's edits while it shows the copy.
    bool is_cut(int position) const override;
    void replace(const QTextCursor& span, const QString& text) override;
    void insert(const QMimeData* data, const QTextCursor& span, const QTextCursor& moved) override;
    QMimeData* selection_data(const QTextCursor& span) const override;

    EditorWidget* edit_;
    std::unique_ptr<PlainTextMirror> mirror_;
    LongLineView* view_ = nullptr;
    double dpi_;
    int right_margin_ = 0;
    std::unique_ptr<State> state_;
};

}  // namespace kalvane
