#pragma once
// The document the editor widget shows while the page has a very long line. The toolkit lays a
// paragraph out as a whole, so a line of megabytes costs seconds on every keystroke, caret move
// and blink. This view holds a copy of the text in which such lines are cut into display
// paragraphs of a few thousand characters, at places where wrapping would break anyway (after
// ">" or a blank). The cuts live only here: the text document stays as the user wrote it, every
// edit is made there and copied into the view, and offsets are translated both ways.

#include <QObject>
#include <QString>
#include <QStringView>
#include <QTextCursor>
#include <functional>
#include <vector>

class QTextDocument;

namespace kalvane {

// The offsets, after line_start, at which a line of text (no line break in it) is cut into
// display pieces: none for a line of at most max_piece characters; otherwise pieces of
// min_piece to max_piece characters, each ending after the last ">" or blank in that reach, or
// at max_piece where there is none (never between the halves of a surrogate pair).
std::vector<int> display_cuts(QStringView line, int line_start, int min_piece, int max_piece);

// Gives doc a layout that lays nothing out, for a document no widget shows: a change to a
// paragraph of megabytes would otherwise lay all of it out at once.
void leave_unlaid(QTextDocument& doc);

// A cursor on doc selecting from anchor to position. A cursor placed the usual way measures
// the caret's place in its line on the way, which analyses the whole paragraph's text first
// (tens of milliseconds on a line of megabytes, after every edit); on a document left unlaid
// it is placed within an edit block, where it measures nothing (no widget draws it).
QTextCursor placed_cursor(QTextDocument& doc, int anchor, int position);

class LongLineView : public QObject {
    Q_OBJECT
  public:
    // Pieces are cut to at most this many characters; a piece that edits make longer than
    // twice that is cut again.
    static constexpr int kMaxPiece = 1024;
    static constexpr int kMinPiece = 512;
    // A line longer than this puts a page into the view. Shorter ones the widget lays out in
    // a few milliseconds, and their pages keep their colours.
    static constexpr int kLongLine = 20'000;

    // text: the true characters of doc in [from, from + length), as they stand after each
    // change (the buffer's mirror), as a view valid until the next call (scratch may hold it).
    using TextView = std::function<QStringView(qsizetype from, qsizetype length, QString& scratch)>;
    LongLineView(QTextDocument& doc, TextView text, QObject* parent = nullptr);
    ~LongLineView() override;

    QTextDocument* document() const { return view_; }

    // Builds the view from the whole of the text document.
    void rebuild();
    // Empties the view, until the text is written again or the next rebuild.
    void clear();
    // Brings the view up to date after doc's characters or formats in [from, from + removed)
    // became [from, from + added). Call for every change of doc.
    void text_changed(int from, int removed, int added);

    // Offset in the view of a text offset; at a cut, the start of the piece after it.
    int to_view(int offset) const;
    // Text offset of a view position (a cut's paragraph end reads as the offset of the cut).
    int to_text(int position) const;
    QTextCursor to_view(const QTextCursor& text_cursor) const;
    QTextCursor to_text(const QTextCursor& view_cursor) const;

    // Cuts the piece holding the view position where its display lines break, so that an
    // edit there lays out and draws one line, not the whole piece; what is shown stays as it
    // is. Text an edit makes overflow such a line wraps inside it, until merge_lines.
    // Returns whether it cut.
    bool cut_at_lines(int position);
    bool has_line_cuts() const { return lines_from_ >= 0; }
    // Puts the pieces cut at display lines back together and cuts them as a fresh view would.
    void merge_lines();

    // Whether the view's character at position is a paragraph end the text does not have.
    bool is_cut(int position) const;

    // The text offsets at which the view has a paragraph end the text does not have.
    const std::vector<int>& cuts() const { return cuts_; }

    // How often the view took a change of its own that did not come from the text; it is put
    // back as the text has it.
    int foreign_changes() const { return foreign_; }

  signals:
    // The view was built again after a change of its own: selections on it are void.
    void rebuilt();

  private:
    void on_view_change(int from, int removed, int added);
    // Cuts the view's paragraphs in [first, last] (block numbers) that are too long.
    void cut_long_pieces(int from_view, int to_view);
    // Drops cuts around [from, to] (text offsets) that sit at a line's start or end or on
    // another cut.
    void drop_stray_cuts(int from, int to);
    void copy_into_view(QTextCursor& at, int from, int to) const;
    int text_length() const;
    // Adds cuts, sorted, that all fall inside one piece, and their paragraph ends.
    void insert_cuts(const std::vector<int>& more);
    // Cuts [from, to) of a line, from a piece start to a piece end, as a fresh view would.
    void recut(int from, int to);

    QTextDocument& doc_;
    TextView text_;
    QTextDocument* view_;
    std::vector<int> cuts_;
    // Text offsets around the pieces cut at display lines since the last merge; -1: none.
    int lines_from_ = -1;
    int lines_to_ = -1;
    bool syncing_ = false;
    int foreign_ = 0;
};

}  // namespace kalvane
