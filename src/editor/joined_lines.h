#pragma once
// Writing a whole text into the editor's document, and joined lines. The document takes each
// paragraph at a cost that hardly depends on its length (a few microseconds and some 130
// bytes), so a large text written whole keeps its lines in paragraphs of about 2,048
// characters, a line separator (U+2028) ending each line inside one; the widget draws a line
// separator as a line break and the text reads it as "\n", so characters and offsets stay what
// they are. Where a paragraph is more than its characters (a paragraph format, a reader going
// paragraph by paragraph, a key's edit) each line gets its paragraph back first.

#include <QString>

class QTextDocument;

namespace kalvane {

class EditorWidget;
class LineCounter;
class LongLineController;
class PlainTextMirror;

// plain with its lines joined into paragraphs of at least paragraph_chars characters (lines
// longer than that stay paragraphs of their own): each line break but the first one reached
// after paragraph_chars characters becomes a line separator (U+2028). Text reads both as "\n",
// so the characters and their offsets stay what they were.
QString joined_lines(const QString& plain, qsizetype paragraph_chars);

// Whether no character or paragraph of doc carries a format of its own, as after a write of
// Text: only then may a write keep the characters it leaves as they are, or write them again.
bool plain_document(const QTextDocument& doc);

class JoinedLinesWriter {
  public:
    JoinedLinesWriter(QTextDocument& text, EditorWidget& widget, PlainTextMirror& mirror,
                      LongLineController& long_lines, LineCounter& lines);

    // Writes plain as the whole text, with no formatting: its lines joined when it is large
    // and holds no line too long for the widget (the display copy cuts those instead).
    void write(const QString& plain);
    // Writes plain, the text as it stands, again with a paragraph for each line; nothing is
    // to hear of it (see rewriting).
    void rewrite(const QString& plain);
    // While rewrite runs: the mirror and the notifications stay out.
    bool rewriting() const { return rewriting_; }

    // The lines of the text share paragraphs: every line separator in the document ends a
    // line of the text.
    bool joined() const { return joined_; }
    // While lines are joined, gives each line of the paragraphs that meet [from, to] a
    // paragraph of its own. No character changes; every cursor keeps its offset, so this may
    // run in the middle of the widget's own edit (a rich paste).
    void separate(int from, int to);

  private:
    void write_whole(const QString& plain, bool join);
    // Keeps the widget's layout from measuring the whole page when its widest line shrinks.
    void pin_widest_line();

    QTextDocument& text_;
    EditorWidget& widget_;
    PlainTextMirror& mirror_;
    LongLineController& long_lines_;
    LineCounter& lines_;
    bool joined_ = false;
    bool rewriting_ = false;
};

}  // namespace kalvane
