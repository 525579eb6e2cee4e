#pragma once
// Pairing of start and end tags as HTML pairs them, within a stretch: names compared without
// regard to letter case; void elements and tags written "<x/>" have no partner; the end tags
// that HTML lets a page leave out (p, li, dt, dd, option, tr, td, thead, ...) are implied where
// the next start tag or the parent's end tag closes them; a formatting element (b, i, font,
// ...) is closed by its own end tag across others, as the parser's adoption of them does;
// an end tag of an ordinary element does not reach past a block (div, table, li, ...), and
// none reaches past a table cell, a table or a template. Elements opened before the stretch
// and partners beyond it are unknown, never errors.

#include <QStringView>
#include <optional>
#include <vector>

#include "markup/stretch.h"

namespace kalvane::markup {

enum class Pairing : std::uint8_t {
    Matched,     // its partner is a tag of the stretch
    Implied,     // a start tag whose end HTML implies: element_end says where
    Void,        // a void element (br, img, ...), which has no end tag
    SelfClosed,  // written "<x/>"
    Unmatched,   // a start tag left open or closed by another's end, or an end tag that
                 // closes nothing: shown as an error
    Unknown,     // its partner, if there is one, lies beyond the stretch
};

struct PairedTag {
    Tag tag;
    Pairing pairing = Pairing::Unknown;
    int partner = -1;  // index of the partner, when matched
    // Start tags: where the element ends (past its end tag's ">", or where the implied end
    // falls); -1 when unknown.
    qsizetype element_end = -1;
};

// Every tag of the stretch, paired.
std::vector<PairedTag> pair_tags(const Stretch& s);
// The same over tags_in(s), or tags of it with some left out (closing asks how the text
// pairs without the tag just typed).
std::vector<PairedTag> pair_tags(const Stretch& s, const std::vector<Tag>& tags);

// The tag whose name holds pos (from just after its "<" or "</" to the end of its name, both
// ends included) and its partner.
struct Match {
    PairedTag tag;
    std::optional<Tag> partner;
};
std::optional<Match> match_at(const Stretch& s, qsizetype pos);

// Go to Matching Tag: with pos in a tag (from its "<" up to its ">"), where the caret goes:
// the partner's name, or where an implied end falls. With pos between tags, the name of the
// start tag of the element around it.
std::optional<qsizetype> matching_position(const Stretch& s, qsizetype pos);

// Select Element: the smallest element (its start tag to its end tag, or to where its end is
// implied; a void element is its tag) that holds from .. to and is larger than it, so that
// asking again with the range given selects the parent.
struct Range {
    qsizetype from = 0;
    qsizetype to = 0;
    bool operator==(const Range&) const = default;
};
std::optional<Range> element_around(const Stretch& s, qsizetype from, qsizetype to);

// The elements still open at pos, outermost first, as indices into the list pair_tags gives
// (tags that end after pos are not read). complete says whether the list runs down to the
// start of the page; an element opened before the stretch is not in it.
struct OpenElements {
    std::vector<PairedTag> tags;
    std::vector<int> open;
    bool complete = false;
};
OpenElements open_elements_at(const Stretch& s, qsizetype pos);

}  // namespace kalvane::markup
