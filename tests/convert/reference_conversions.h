/*
 * Turns a range of an editor's text into HTML as running text, as a table from tab-separated
 * lines, or as nested lists. The three converters select one character at a time, let format_tags
 * write the tags for what changed since the previous one, and then append the character. A State
 * carries the open formatting between those calls, so each run needs mode 0 first, mode 1 per
 * character and mode 2 at the end. Ranges exclude their end offset, and the editor's selection is
 * moved and not restored.
 */
#pragma once
// The conversions written the plain way, one character at a time through the editor's
// one-character selections and formatting members, for comparison with the fast run-by-run
// path. Slow on purpose; only for small texts.

#include <QString>
#include <cmath>
#include <optional>

#include "convert/format_tags.h"
#include "editor/editor_buffer.h"

namespace kalvane::reference {

// The formatting last written. An alignment of -1 means that no alignment tag is open, and a
// colour of -1 differs from every 32-bit colour, so the first known colour opens a Font tag.
struct State {
    int cur_align = -1;
    float cur_size = 0;
    bool cur_bold = false, cur_italic = false, cur_underline = false, cur_strike = false;
    long long cur_color = -1;
    bool font_open = false;
    QString cur_face;
};

// Mode 0 resets the state to the editor's font and also empties s. Mode 2 writes closing tags but
// leaves the state as it was, so a new run needs mode 0 again.
inline void format_tags(QString& s, State& st, EditorBuffer& ed, int mode) {
    const FontChoice base = ed.Font();
    if (mode == 0) {
        st.cur_align = -1;
        st.cur_color = -1;
        st.font_open = false;
        st.cur_size = float(base.size);
        st.cur_bold = base.bold;
        st.cur_italic = base.italic;
        st.cur_underline = base.underline;
        st.cur_strike = base.strikethrough;
        st.cur_face = base.name;
        s.clear();
        return;
    }
    if (mode == 2) {
        if (st.cur_bold)
            s += "</B>";
        if (st.cur_italic)
            s += "</I>";
        if (st.cur_underline)
            s += "</U>";
        if (st.cur_strike)
            s += "</S>";
        if (st.font_open)
            s += "</Font>";
        if (st.cur_align != -1)
            s += "</" + alignment_word(st.cur_align) + ">";
        return;
    }
    // An empty optional changes nothing. Going from plain to bold writes <B> once, and further
    // bold characters write nothing until a plain one writes </B>.
    const auto flag = [&s](std::optional<bool> v, bool& cur, const char* on, const char* off) {
        if (v && *v != cur) {
            cur = *v;
            s += QLatin1String(cur ? on : off);
        }
    };
    flag(ed.SelBold(), st.cur_bold, "<B>", "</B>");
    flag(ed.SelItalic(), st.cur_italic, "<I>", "</I>");
    flag(ed.SelUnderline(), st.cur_underline, "<U>", "</U>");
    flag(ed.SelStrikethru(), st.cur_strike, "<S>", "</S>");
    const std::optional<int> align = ed.SelAlignment();
    if (align && *align != st.cur_align) {
        if (st.cur_align != -1)
            s += "</" + alignment_word(st.cur_align) + ">";
        st.cur_align = *align;
        s += "<" + alignment_word(*align) + ">";
    }
    QString a;
    bool changed = false;
    const std::optional<double> size = ed.SelFontSize();
    if (size) {
        // The size is relative to the editor's font: 12 against a base of 10 gives Size=+2, and a
        // difference that rounds to 0 gives no Size at all.
        const float d = std::nearbyint(float(*size) - float(base.size));
        if (d != 0)
            a += QStringLiteral(" Size=%1%2").arg(d < 0 ? "-" : "+").arg(std::fabs(d));
        if (float(*size) != st.cur_size) {
            st.cur_size = float(*size);
            changed = true;
        }
    }
    const std::optional<QString> face = ed.SelFontName();
    a += " face=\"" + face.value_or(QString()) + "\"";
    if (face && *face != st.cur_face) {
        st.cur_face = *face;
        changed = true;
    }
    const std::optional<std::uint32_t> colour = ed.SelColor();
    a += " Color=" + (colour ? colour_text(*colour) : QString());
    if (colour && (long long)*colour != st.cur_color) {
        st.cur_color = *colour;
        changed = true;
    }
    // Font tags never nest: the open one is closed and the new one repeats all attributes, which
    // is why they are collected even when unchanged.
    if (changed) {
        if (st.font_open)
            s += "</Font>";
        s += "<Font" + a + ">";
        st.font_open = true;
    }
}

inline void select(EditorBuffer& ed, int p, int n) {
    ed.setSelStart(p);
    ed.setSelLength(n);
}

inline QString text_to_html(EditorBuffer& ed, int a, int e) {
    QString out;
    State st;
    format_tags(out, st, ed, 0);
    if (a >= e)
        return QString();
    int p = a;
    do {
        select(ed, p, 1);
        format_tags(out, st, ed, 1);
        // An empty one-character selection stands for a line break. Two in a row become one <P>,
        // and the extra step of p skips the second.
        if (ed.SelText().isEmpty()) {
            select(ed, p + 1, 1);
            if (!ed.SelText().isEmpty()) {
                out += "<Br>\n";
            } else {
                out += "<P>\n\n";
                ++p;
            }
        } else {
            out += ed.SelText();
        }
        ++p;
    } while (p < e);
    format_tags(out, st, ed, 2);
    return out;
}

// The table, and the column count through columns.
inline QString tabs_to_table(EditorBuffer& ed, int b, int e, int* columns) {
    int p = b, r = 0, w = 0;
    QString body;
    while (true) {
        int l = ed.Find("\n", p, e);
        const bool has_break = l >= 0;
        // A last line without a break sets l to e - 1, so that p becomes e below and the next pass
        // ends the loop.
        if (!has_break) {
            if (e - p <= 0)
                break;
            l = e - 1;
        }
        const int content_end = has_break ? l : e;
        QString cells;
        int n = 0;
        for (int a = p;;) {
            int t = ed.Find("\t", a, content_end);
            const bool last = t < 0;
            if (last) {
                // A tab at the end of a line adds no empty cell, whereas two tabs in a row do give
                // one between them.
                if (content_end - a < 1)
                    break;
                t = l + 1;
            }
            select(ed, a, 1);
            // The first character sets the cell's alignment; in an empty cell that is the tab
            // itself. It must have a known alignment.
            const int align = *ed.SelAlignment();
            QString cell;
            State st;
            format_tags(cell, st, ed, 0);
            for (int i = a; i < t; ++i) {
                select(ed, i, 1);
                format_tags(cell, st, ed, 1);
                cell += ed.SelText();
            }
            format_tags(cell, st, ed, 2);
            const QString tag = r == 0 ? "Th" : "Td";
            cells +=
                "<" + tag + " align=" + cell_alignment_word(align) + ">" + cell + "</" + tag + ">";
            ++n;
            if (last)
                break;
            a = t + 1;
        }
        w = std::max(w, n);
        // Empty lines write no row but still count in r, so a row's number is that of its line,
        // and only the first line can give Th cells.
        if (!cells.isEmpty())
            body += QStringLiteral("<!-- Row #%1 -->\n<Tr>").arg(r + 1) + cells + "</Tr>\n\n";
        ++r;
        p = l + 1;
    }
    *columns = w;
    // With no cells the column count has already been set to 0.
    if (body.isEmpty())
        return QString();
    return "<Table Border=1 Width=80% Align=Center Colspec=\"" + QString("L20 ").repeated(w) +
           "\">\n<Caption Align=Top>(Table Caption)</Caption>\n\n" + body + "</Table>\n";
}

inline QString outline_to_html(EditorBuffer& ed, int b, int e) {
    QString out, scratch;
    State st;
    int u = 0, d = 0, q = 0;
    bool in_line = false;
    int p = b;
    const int length = ed.length();
    while (p < e) {
        select(ed, p, 1);
        const int g = ed.SelIndent();
        int h = 0;
        if (g != d) {
            in_line = false;
            // The first indent that differs from 0 becomes the unit, so u is never 0 in the
            // division. Indents of 20, 40 and 0 give steps of 1, 1 and -2.
            if (u == 0)
                u = g;
            h = int(std::nearbyint(float(g - d) / float(u)));
            d = g;
        }
        if (!in_line) {
            int t = 0;
            while (p < e && ed.SelText() == "\t") {
                ++p;
                ++t;
                select(ed, p, 1);
            }
            // A change in leading tabs replaces the step found from the indent: going from one tab
            // to three opens two lists.
            if (t != q) {
                h = t - q;
                q = t;
            }
        }
        for (int i = 0; i < std::abs(h); ++i)
            out += h < 0 ? "</Ul>\n" : "<Ul>\n";
        if (!in_line) {
            // Mode 0 empties the string it is given, so it gets scratch to keep the output built
            // so far.
            format_tags(scratch, st, ed, 0);
            if (q > 0 || d > 0)
                out += "<Li>";
            in_line = true;
        }
        if (p >= e)
            break;
        if (ed.SelText().isEmpty()) {
            format_tags(out, st, ed, 2);
            out += "\n";
            in_line = false;
        } else if (ed.SelText() >= " ") {
            format_tags(out, st, ed, 1);
            out += ed.SelText();
        }
        ++p;
    }
    if (in_line) {
        format_tags(out, st, ed, 2);
        // The range may stop just before a break, which is then written too; the length test keeps
        // the end of the text from counting as one.
        select(ed, e, 1);
        if (e < length && ed.SelText().isEmpty())
            out += "\n";
    }
    return out;
}

}  // namespace kalvane::reference
