#pragma once
// The text the markup help reads: a bounded stretch of the page around a position, with the
// colouring scanner's state at its start, and the tags in it as the scanner finds them (none
// inside comments, quoted values, CDATA sections or the contents of script, style, textarea
// and title elements).

#include <QStringView>
#include <vector>

#include "highlight/html_scan.h"

namespace kalvane::markup {

// How far the markup help reads either way of a position: from the line start at or before
// 65,536 characters before it to 65,536 characters after it. Matching, closing, completion
// and renaming cost the same on a page of any size; a partner further away than that is not
// found (and not shown as an error either).
inline constexpr qsizetype kReach = 65'536;
// The reach of the commands a user asks for (Go to Matching Tag, Select Element), which may
// take a few milliseconds more: an element of a megabyte is still found.
inline constexpr qsizetype kCommandReach = 1'048'576;

struct Stretch {
    QStringView text;                      // the page's characters from offset on
    qsizetype offset = 0;                  // where text starts in the page: a line start
    html::State state = html::kPageStart;  // the scanner's state there
    bool at_page_end = true;               // text runs to the end of the page

    bool at_page_start() const { return offset == 0; }
    qsizetype end() const { return offset + text.size(); }
    // The characters of the page from from to to (page offsets within the stretch).
    QStringView slice(qsizetype from, qsizetype to) const {
        return text.sliced(from - offset, to - from);
    }
    QChar at(qsizetype pos) const { return text[pos - offset]; }
};

// A whole small text (tests, short pages), read from its start.
Stretch whole_text(QStringView text);

// The stretch around pos. page holds the page's text from its start up to at least
// pos + reach, or to its end (whole says that it is the whole page); states are the line
// states of the page, up to date at least up to pos.
Stretch stretch_around(QStringView page, bool whole, const html::LineStates& states, qsizetype pos,
                       qsizetype reach = kReach);

// A start or end tag, in page offsets.
struct Tag {
    qsizetype start = 0;  // its "<"
    qsizetype name_start = 0;
    qsizetype name_end = 0;
    qsizetype end = -1;         // past its ">"; -1 when the tag runs on past the stretch
    bool closing = false;       // an end tag
    bool self_closing = false;  // written "<x ... />"

    // The name of the tag in s, as written.
    QStringView name(const Stretch& s) const { return s.slice(name_start, name_end); }
};

// The tags of a stretch in page order. A tag that began before the stretch is left out.
std::vector<Tag> tags_in(const Stretch& s);

// Whether name is a tag name that the help can write into an end tag or a partner: a letter
// followed by letters, digits and "-", "_", ".", ":" or characters beyond ASCII.
bool is_tag_name(QStringView name);

}  // namespace kalvane::markup
