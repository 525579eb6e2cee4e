#pragma once
// Displayed lines, after wrapping, of a document laid out by QPlainTextDocumentLayout: the
// counting behind EditorBuffer::GetLineFromChar. The document keeps a running total of its
// paragraphs' displayed lines (QTextBlock::firstLineNumber), in which a paragraph the layout has
// not reached since it last changed counts as one line. The counter gives the paragraphs up to
// a position their true counts and remembers how far they hold, so that a question after an edit
// counts only what the edit changed. It lays out only the paragraphs that may take more than
// one line: those that certainly fit (OneLineCheck) stay as they are, and one with the
// characters and format of a paragraph laid out before takes that one's count (large generated
// pages repeat their rows many times over). It needs no widget: the layout's width is given.

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "editor/one_line_check.h"

class QTextDocument;

namespace kalvane {

class LineCounter {
  public:
    // The true characters of the paragraph at position of the document counted, n of them, as
    // a view valid until the next call (scratch may hold them). A display copy finds them in
    // the text through its cuts.
    using BlockText = std::function<QStringView(int position, int n, QString& scratch)>;

    LineCounter();
    ~LineCounter();
    LineCounter(const LineCounter&) = delete;
    LineCounter& operator=(const LineCounter&) = delete;

    // The 0-based displayed line of position in doc, whose paragraphs are laid out width
    // pixels wide (the text area's width; 0 or less: not laid out at any, so nothing wraps).
    // With budget_ms at 0 or more, nullopt once counting took about that long; what was
    // counted is kept, so that asking again goes on from there. Below 0: no limit.
    std::optional<int> line_of(QTextDocument& doc, int position, int width, const BlockText& text,
                               int budget_ms);

    // doc, the document counted, changed: [from, from + added) holds what the change put
    // there (QTextDocument::contentsChange).
    void note_change(const QTextDocument& doc, int from, int added);
    // Every count is void: the wrap width or the base font changed.
    void forget();
    // The document counted is doc from now on (the widget shows another one).
    void start_over(const QTextDocument& doc);
    // The document was filled afresh, and its formats with it: the counts kept by characters
    // go.
    void forget_kept();

  private:
    // A paragraph's count, kept by its characters, for a paragraph all in one format (the
    // format index).
    struct Kept {
        int format = -1;
        int lines = 0;
    };

    // The paragraphs before exact_ hold their true counts in the document, but for those in
    // dirty_ (sorted, disjoint, inclusive ranges of paragraph numbers), which changed since.
    // Valid for the width, document margin and base font they were counted with.
    int exact_ = 0;
    std::vector<std::pair<int, int>> dirty_;
    int block_count_ = 1;
    qreal margin_ = -1;
    QFont font_;
    OneLineCheck one_line_;
    QHash<QString, Kept> kept_;
    qsizetype kept_chars_ = 0;
};

}  // namespace kalvane
