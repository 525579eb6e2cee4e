#pragma once
// Colouring of the HTML source in one editor. The state at every line start is kept from one
// pass over the buffer's plain text and brought up to date on each change; the paragraphs
// being drawn get their colours as display-only layout formats just before they are painted.
// Nothing reaches the document's character formats, its text, its undo history or its Change
// notification, so printing, saving and the conversions never see the colours.

#include <QObject>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTimer>
#include <array>
#include <vector>

#include "highlight/html_scan.h"

class QPalette;

namespace kalvane {

class EditorBuffer;

// The colour of each kind of markup on a light or a dark background.
QColor markup_colour(html::Kind kind, bool dark);
// Whether a palette is dark: its base (the background of text) is.
bool is_dark_palette(const QPalette& palette);

class SourceColoring : public QObject {
    Q_OBJECT
  public:
    SourceColoring(EditorBuffer& buffer, bool on);
    ~SourceColoring() override;

    void set_enabled(bool on);
    bool enabled() const { return on_; }
    bool dark() const { return dark_; }
    const html::LineStates& states() const { return states_; }

    // Paragraphs longer than this stay uncoloured: laying out so many coloured pieces would
    // slow the long lines down.
    static constexpr int kLongestColoured = 20'000;
    // An edit rescans at most about this many characters at once; what remains (a comment
    // opened above a long page) follows in slices of the same size while the program is idle,
    // and the lines to be drawn are always brought up to date first.
    static constexpr qsizetype kScanSlice = 2'000'000;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void on_spliced(int from, int removed, int added);
    void colour(QTextBlock first, QTextBlock last);
    void pick_palette();
    void catch_up();
    // Runs scan over the text up to a little past reach (a short window first, a longer one,
    // then the whole text): the editor's text keeps its gap at the caret, so a window costs
    // what it holds, not the page. A scan that got to the window's end before the text's may
    // have taken that end for the text's, so it is run again, from the states as they were,
    // over the next window. scan returns the end of what it rescanned (-1: nothing).
    template <class Scan>
    void scan_window(qsizetype reach, const Scan& scan);

    EditorBuffer& buffer_;
    html::LineStates states_;
    bool on_ = false;
    bool dark_ = false;
    // The states were dropped while a display copy was shown; taken again at the next paint.
    bool stale_ = false;
    std::array<QTextCharFormat, html::kKindCount> formats_;
    std::vector<html::Span> spans_;
    QTimer idle_;
};

}  // namespace kalvane
