#pragma once
// The formatting reader's tag writer: turns the character and paragraph formatting of one
// character after the other into HTML tags, keeping what is open in FormatState between calls.

#include <QString>
#include <cstdint>

#include "platform/desktop.h"

namespace kalvane {

// What one character reads as. A single character never reads as mixed, so every value is
// present.
struct CharAttrs {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int align = 0;  // 0 left, 1 right, 2 centre
    double size = 10;
    QString face;
    std::uint32_t color = 0;  // 0x00BBGGRR
    bool operator==(const CharAttrs&) const = default;
};

struct FormatState {
    int cur_align = -1;
    float cur_size = 0;
    bool cur_bold = false;
    bool cur_italic = false;
    bool cur_underline = false;
    bool cur_strike = false;
    std::int64_t cur_color = -1;
    bool font_changed = false;
    bool font_open = false;
    QString cur_face;
};

// Mode 0: begins a run from the base font and empties s.
void format_tags_begin(QString& s, FormatState& st, const FontChoice& base);
// Mode 1: the tags that a at the next character opens or closes, appended to s.
void format_tags_char(QString& s, FormatState& st, const FontChoice& base, const CharAttrs& a);
// Mode 2: closes what is open, in the fixed order bold, italic, underline, strike, font,
// alignment; the state stays as it is.
void format_tags_end(QString& s, const FormatState& st);

// "Left", "Center", "Right" for the alignment tags; "" for any other value.
QString alignment_word(int align);
// "left", "Center", "right" for a table cell's align attribute.
QString cell_alignment_word(int align);
// "#RRGGBB" in upper-case hexadecimal, red first.
QString colour_text(std::uint32_t bgr);

}  // namespace kalvane
