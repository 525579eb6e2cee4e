#pragma once
// What the markup help knows of HTML: the elements of the living standard and the older ones
// that the palettes insert or old pages hold, how the parser treats each (void, end tag that
// may be left out, scope boundary, ...), their attributes and the global ones, and the values
// of the attributes that take one of a known set.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <span>

namespace kalvane::markup {

enum ElementFlag : std::uint16_t {
    kVoid = 1 << 0,         // has no end tag and no contents
    kLegacy = 1 << 1,       // not in the living standard
    kOptionalEnd = 1 << 2,  // its end tag may be left out: it is implied where HTML says
    // The parser's "special" elements: the end tag of an ordinary element (span, abbr, a
    // custom one) never closes anything past one of them.
    kSpecial = 1 << 3,
    // Formatting elements (b, i, font, ...): their end tag closes them across other open
    // elements, which stay open.
    kFormatting = 1 << 4,
    // A scope boundary (table, td, template, ...): implied ends and end tags do not reach
    // past it.
    kScope = 1 << 5,
    kClosesP = 1 << 6,    // its start tag closes an open p
    kHeading = 1 << 7,    // h1 .. h6
    kRawText = 1 << 8,    // its contents are not markup (script, style, textarea, title)
    kTableRole = 1 << 9,  // tbody, thead, tfoot, tr, td, th, caption, colgroup
};

struct ElementInfo {
    const char* name;        // in lower case
    const char* attributes;  // its own attributes, separated by blanks
    std::uint16_t flags;
};

// Every element, sorted by name.
std::span<const ElementInfo> elements();
// The element of that name, letter case ignored; nullptr for an unknown (custom) one.
const ElementInfo* element_info(QStringView name);
bool has_flag(QStringView element, ElementFlag flag);

// The attributes every element takes (event handlers included), sorted.
QStringList global_attributes();
// The attributes of an element (sorted) followed by the global ones.
QStringList attributes_of(QStringView element);

// The values an attribute takes on an element, in the order they are offered; empty when any
// value will do. tokens is set when the value is a list of them separated by blanks (rel,
// sandbox).
QStringList attribute_values(QStringView element, QStringView attribute, bool* tokens = nullptr);

}  // namespace kalvane::markup
