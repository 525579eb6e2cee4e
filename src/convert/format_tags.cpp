/*
 * Writes formatting as HTML-style tags by comparing each character's attributes with what
 * FormatState says is open. A run starts with format_tags_begin, calls format_tags_char for its
 * characters in order and finishes with format_tags_end, all with the same state. The functions
 * write tags only; the characters themselves are the caller's to add. The word and colour helpers
 * give the same spellings to code outside the run.
 */
#include "convert/format_tags.h"

#include <cmath>

namespace kalvane {

namespace {

QLatin1String align_word(int align) {
    switch (align) {
        case 0:
            return QLatin1String("Left");
        case 2:
            return QLatin1String("Center");
        case 1:
            return QLatin1String("Right");
        default:
            return QLatin1String("");
    }
}

// "#RRGGBB" appended to s.
void append_colour(QString& s, std::uint32_t bgr) {
    static const char kHex[] = "0123456789ABCDEF";
    // Swaps the outer bytes from blue-green-red to red-green-blue: 0x000080FF becomes FF8000. The
    // loop then fills the digits from the right, the lowest into text[6].
    const std::uint32_t rgb = (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
    char text[8] = {'#'};
    for (int i = 0; i < 6; ++i) {
        text[6 - i] = kHex[(rgb >> (4 * i)) & 0xF];
    }
    s += QLatin1String(text, 7);
}

}  // namespace

QString alignment_word(int align) {
    return align_word(align);
}

QString cell_alignment_word(int align) {
    switch (align) {
        case 0:
            return QStringLiteral("left");
        case 2:
            return QStringLiteral("Center");
        case 1:
            return QStringLiteral("right");
        default:
            return QString();
    }
}

QString colour_text(std::uint32_t bgr) {
    QString s;
    append_colour(s, bgr);
    return s;
}

// The style fields start at the base font, so text that matches it gets no style tags. The -1 in
// alignment and colour equals no real value, so the first character always opens an alignment tag
// and a Font tag.
void format_tags_begin(QString& s, FormatState& st, const FontChoice& base) {
    st.cur_align = -1;
    st.cur_color = -1;
    st.font_open = false;
    st.cur_size = static_cast<float>(base.size);
    st.cur_bold = base.bold;
    st.cur_italic = base.italic;
    st.cur_underline = base.underline;
    st.cur_strike = base.strikethrough;
    st.cur_face = base.name;
    s.clear();
}

namespace {

void toggle(QString& s, bool& cur, bool now, QLatin1String open, QLatin1String close) {
    if (now != cur) {
        cur = now;
        s += now ? open : close;
    }
}

}  // namespace

// Each attribute is compared by itself, so tags close in the order of the checks and not
// necessarily in the reverse of their opening.
void format_tags_char(QString& s, FormatState& st, const FontChoice& base, const CharAttrs& a) {
    toggle(s, st.cur_bold, a.bold, QLatin1String("<B>"), QLatin1String("</B>"));
    toggle(s, st.cur_italic, a.italic, QLatin1String("<I>"), QLatin1String("</I>"));
    toggle(s, st.cur_underline, a.underline, QLatin1String("<U>"), QLatin1String("</U>"));
    toggle(s, st.cur_strike, a.strike, QLatin1String("<S>"), QLatin1String("</S>"));
    if (a.align != st.cur_align) {
        if (st.cur_align != -1) {
            s += QLatin1String("</");
            s += align_word(st.cur_align);
            s += QLatin1Char('>');
        }
        st.cur_align = a.align;
        s += QLatin1Char('<');
        s += align_word(a.align);
        s += QLatin1Char('>');
    }

    // Single-precision sizes, rounded half to even, relative to the base font.
    const float size = static_cast<float>(a.size);
    st.font_changed = false;
    // The difference is rounded, not the size: over a base of 10, 12.5 gives 2.5 and so +2, while
    // 10.5 gives 0 and no Size attribute. The comparison below uses the unrounded size, so even a
    // change that rounds away opens a new Font tag.
    const float d = std::nearbyint(size - static_cast<float>(base.size));
    const bool size_attr = d != 0;
    if (size != st.cur_size) {
        st.cur_size = size;
        st.font_changed = true;
    }
    if (a.face != st.cur_face) {
        st.cur_face = a.face;
        st.font_changed = true;
    }
    if (static_cast<std::int64_t>(a.color) != st.cur_color) {
        st.cur_color = a.color;
        st.font_changed = true;
    }
    if (!st.font_changed) {
        return;
    }
    // The old Font tag closes before the new one opens, so at most one is open, and the new one
    // must state size, face and colour in full.
    if (st.font_open) {
        s += QLatin1String("</Font>");
    }
    s += QLatin1String("<Font");
    if (size_attr) {
        s += QLatin1String(" Size=");
        s += QLatin1Char(d < 0 ? '-' : '+');
        s += QString::number(static_cast<long long>(std::fabs(d)));
    }
    s += QLatin1String(" face=\"");
    s += a.face;
    s += QLatin1String("\" Color=");
    append_colour(s, a.color);
    s += QLatin1Char('>');
    st.font_open = true;
}

void format_tags_end(QString& s, const FormatState& st) {
    if (st.cur_bold) {
        s += QLatin1String("</B>");
    }
    if (st.cur_italic) {
        s += QLatin1String("</I>");
    }
    if (st.cur_underline) {
        s += QLatin1String("</U>");
    }
    if (st.cur_strike) {
        s += QLatin1String("</S>");
    }
    if (st.font_open) {
        s += QLatin1String("</Font>");
    }
    if (st.cur_align != -1) {
        s += QLatin1String("</");
        s += align_word(st.cur_align);
        s += QLatin1Char('>');
    }
}

}  // namespace kalvane
