#pragma once
// The HTML colouring scanner: a state machine over the characters of a page. A state describes
// where a position stands (in the page text, inside a tag, a quoted value, a comment, a
// declaration, a CDATA section, or the contents of a script, style, textarea or title element);
// scanning a stretch of text from
// the state at its start gives the state at its end and, on request, the spans of markup to
// colour. The scanner never looks past a line break, so the state at the start of a line
// depends only on the text before it, and scanning line by line gives the same result as
// scanning the whole text at once.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <vector>

namespace kalvane::html {

using State = std::uint8_t;

// What a state says, split for tests and readers.
enum class Mode : std::uint8_t {
    Text,          // page text between tags
    Tag,           // inside a tag, between attributes
    AfterName,     // after an attribute name: "=" may follow
    BeforeValue,   // after "="
    DoubleQuoted,  // inside a "..." value
    SingleQuoted,  // inside a '...' value
    Comment,       // inside <!-- ... -->
    Declaration,   // inside <!DOCTYPE ...>, <!...> or <?...>
    RawText,       // the contents of a script, style, textarea or title element
    CData,         // inside <![CDATA[ ... ]]>
};
// The elements whose contents are not markup. Script and style hold raw text; textarea and
// title hold escapable raw text, in which character references count but tags do not. (A
// template's contents are markup and need no state of their own.)
enum class Element : std::uint8_t { None, Script, Style, Textarea, Title };

constexpr State make_state(Mode mode, Element element = Element::None) {
    return State(std::uint8_t(mode) | std::uint8_t(element) << 4);
}
constexpr Mode mode_of(State s) {
    return Mode(s & 0x0F);
}
constexpr Element element_of(State s) {
    return Element(s >> 4);
}
constexpr State kPageStart = make_state(Mode::Text);

// A stretch of markup and how it is coloured. Page text outside tags makes no span (it keeps
// its own look), except for character references in it.
enum class Kind : std::uint8_t {
    Tag,          // "<", "</", the element name, "/", ">"
    Attribute,    // attribute names and "="
    Value,        // attribute values with their quotes
    Comment,      // a comment with its markers
    Entity,       // "&amp;", "&#169;", "&#xA9;" in text and values
    Declaration,  // the doctype and other declarations
    Script,       // the contents of a script element
    Style,        // the contents of a style element
    CData,        // a CDATA section with its markers
};
inline constexpr std::size_t kKindCount = 9;

struct Span {
    int start = 0;
    int length = 0;
    Kind kind = Kind::Tag;
    bool operator==(const Span&) const = default;
};

// Scans text from state start and returns the state after it; the markup spans, in order and
// relative to text, are appended to spans when given (a span may run to the end of text).
State scan(QStringView text, State start, std::vector<Span>* spans = nullptr);

// One piece of text as the scanner passes it, relative to the text scanned: the state in force
// over it (for the "<" and name that open a tag, the state before the tag) and its kind, or
// kPlainPiece for page text, the contents of a textarea or title, and the blanks in a tag. A
// tag comes as its opening "<name" or "</name", its attribute names (a first "=" may be part of
// one), its values with their quotes, any "/" and the closing ">", each a piece of its own.
inline constexpr int kPlainPiece = -1;
struct Piece {
    qsizetype from = 0;
    qsizetype to = 0;
    State state = kPageStart;
    int kind = kPlainPiece;
};
// Scans text from state start, handing every piece to found in order until found returns
// false; returns the state where the scan ended.
State scan_pieces(QStringView text, State start, const std::function<bool(const Piece&)>& found);

// "text", "tag", "tag/script", "comment", ... for tests and messages.
QString state_name(State s);
QString kind_name(Kind k);

// The state at the start of every line of a text, kept as runs: each run gives the state of the
// line starts from its offset up to the next run's. Pages hold few runs (a comment or a script
// running over a thousand lines is one run), so an edit that changes the state of every later
// line costs one pass over the text after it, not one step per line.
class LineStates {
  public:
    LineStates() { clear(); }

    // Back to an empty text.
    void clear();
    // One pass over the whole text.
    void reset(QStringView text);
    // text is the new text, in which added characters at from replaced removed ones. Scans from
    // the start of the line that holds from until the state at a line start after the change
    // is what it was before, or pauses after budget characters (negative: no limit) at a line
    // start; resume() goes on from there. Returns the end of the rescanned stretch.
    int update(QStringView text, int from, int removed, int added, qsizetype budget = -1);
    // A scan paused: the line starts from frontier() on may still hold their old states.
    bool pending() const { return pending_; }
    int frontier() const { return pending_ ? int(frontier_) : -1; }
    // Both return the end of the rescanned stretch, -1 when nothing was pending.
    int resume(QStringView text, qsizetype budget = -1);
    // Scans on until every line start up to offset holds its true state.
    int ensure(QStringView text, int offset);

    // The state at the line start at offset (an offset inside a line gives that of the last
    // line start at or before it).
    State at(int line_start) const;

    struct Run {
        int offset;
        State state;
    };
    const std::vector<Run>& runs() const { return runs_; }

  private:
    // Index of the run that holds offset.
    std::size_t run_index(int offset) const;
    int scan_from(QStringView text, qsizetype start, State state, qsizetype stop_from,
                  qsizetype budget);

    std::vector<Run> runs_;
    bool pending_ = false;
    qsizetype frontier_ = 0;
    State frontier_state_ = kPageStart;
    qsizetype until_ = 0;  // the paused scan may not stop before this line start
};

}  // namespace kalvane::html
