#pragma once
// Line ends kept break by break. A page whose breaks are not all of one style keeps a table: a
// key of every line of the text as read or last written and the style of the break after it.
// Edits never touch it; writing a later text lines its lines up with the table's (a diff over
// the keys, done in the save): the break after a line that is still there keeps its bytes, and
// only the breaks the user typed or pasted take the page's main style. A text that comes back
// unchanged is written back byte for byte.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <vector>

namespace kalvane {

enum class LineEnd : std::uint8_t { Lf, CrLf, Cr };

// What a text's lines are known by: a hash of each line's characters, and one of its last
// characters (an edit inside a line that leaves its end alone keeps the break after it).
struct LineKeys {
    std::vector<std::uint64_t> whole;
    std::vector<std::uint64_t> tail;
    qsizetype lines() const { return qsizetype(whole.size()); }
    // One key of each kind for every line of text (breaks as "\n"): one more than its breaks.
    static LineKeys of(QStringView text);
};

class LineEndTable {
  public:
    // styles: the style of every break of the text keys were made of.
    LineEndTable(LineKeys keys, std::vector<LineEnd> styles);
    // nullptr when every style is main: such a text needs no table.
    static std::shared_ptr<const LineEndTable> make(LineKeys keys, std::vector<LineEnd> styles,
                                                    LineEnd main);

    // The style of every break of a later text with keys: each break stays with the line it
    // ends (same characters, or the same end, or in the place of one in a stretch the edit
    // rewrote with as many lines); the others take main.
    std::vector<LineEnd> styles_for(const LineKeys& keys, LineEnd main) const;

    const std::vector<LineEnd>& styles() const { return styles_; }

  private:
    LineKeys keys_;
    std::vector<LineEnd> styles_;
};

// styles, one for each break of text, made fit to be written: an LF right after a CR (an
// empty line between them, which an edit can make) would read back as one CR LF break, so such
// an LF becomes CR LF.
void keep_breaks_apart(QStringView text, std::vector<LineEnd>& styles);

// text (breaks as "\n") with the k-th break written in styles[k]; every break in main when
// styles is empty.
QString with_line_ends(QStringView text, LineEnd main, const std::vector<LineEnd>& styles);

// The style most breaks have; a tie goes to the first break's. fallback when there is none.
LineEnd main_line_end(const std::vector<LineEnd>& styles, LineEnd fallback);

struct SplitText {
    QString text;                 // breaks as "\n"
    std::vector<LineEnd> styles;  // the style of each break
};
// Each CR LF, CR and LF of text as "\n", and its style.
SplitText split_line_ends(QStringView text);

// Monotone pairs (i, j) with a[i] == b[j], as a diff finds them: common ends trimmed, keys that
// occur once in each side as anchors, an exact longest common subsequence in small stretches.
// The work stays near linear: a stretch that is too costly to refine is left unpaired.
struct LinePair {
    qsizetype a;
    qsizetype b;
};
std::vector<LinePair> line_up(const std::uint64_t* a, qsizetype na, const std::uint64_t* b,
                              qsizetype nb);

}  // namespace kalvane
