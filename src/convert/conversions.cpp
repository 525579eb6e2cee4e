/*
 * Turns a range of editor text into replacement text: tabbed lines into an HTML table, table rows
 * back into tabbed lines, formatted text into HTML text, and an outline into nested lists. The
 * three that read formatting take a RichText and ask a FormatReader for runs, passing each run's
 * attributes with a FormatState to the tag writers. The range is clamped to the text at its end
 * only, so the start must already be valid. Nothing here edits a document. Each loop reports its
 * position to the Pacer, and a cancel discards the partial output by returning nullopt.
 */
#include "convert/conversions.h"

#include <algorithm>
#include <cmath>

#include "convert/format_reader.h"
#include "convert/format_tags.h"
#include "editor/editor_buffer.h"

namespace kalvane {

namespace {

constexpr QChar kBreak = u'\n';
constexpr QChar kTab = u'\t';

// Offset of the next c in [from, to), or -1.
int find_in(const QString& text, QChar c, int from, int to) {
    // Callers clamp to against the text length, since first(to) below requires it. The offset
    // returned counts from the start of the text, not from from.
    if (from >= to) {
        return -1;
    }
    const int found = int(QStringView(text).first(to).indexOf(c, from));
    return found;
}

// Reads the characters of [from, to) one run at a time: the tags each run opens (one
// character-by-character pass would write them at the run's first character and nothing after
// that) and its characters, line breaks reading as nothing.
void append_formatted(QString& out, FormatState& st, const FontChoice& base, FormatReader& reader,
                      const QString& text, int from, int to) {
    // Null matches no run, so the first run writes its tags even when it looks like the base font.
    const CharAttrs* last = nullptr;
    for (int p = from; p < to;) {
        const FormatReader::Run run = reader.run_at(p);
        // A run may reach past the range, for instance over the TAB into the next cell, so it is
        // cut at to.
        const int q = std::min(run.end, to);
        if (run.attrs != last) {
            format_tags_char(out, st, base, *run.attrs);
            last = run.attrs;
        }
        const QStringView chunk = QStringView(text).sliced(p, q - p);
        // The character loop is needed only for a chunk holding a break; other chunks are appended
        // whole.
        if (chunk.contains(kBreak)) {
            for (QChar c : chunk) {
                if (c != kBreak) {
                    out += c;
                }
            }
        } else {
            out += chunk;
        }
        p = q;
    }
}

// True when the tag name stands at i in either case and a delimiter follows it. The delimiter test
// keeps longer names out: "<th" matches "<th>" and "<TH align=left>" but not "<thead>". A name
// that ends the line does not match, because no character follows to be tested.
bool starts_tag(QStringView line, qsizetype i, QLatin1String name) {
    const qsizetype n = name.size();
    if (i + n >= line.size() || !line.sliced(i, n).startsWith(name, Qt::CaseInsensitive)) {
        return false;
    }
    const QChar next = line[i + n];
    return next == u'>' || next == u' ' || next == kTab;
}

bool cell_start(QStringView line, qsizetype i) {
    return starts_tag(line, i, QLatin1String("<th")) || starts_tag(line, i, QLatin1String("<td"));
}

// A row's end also ends the cell, which covers rows whose last cell has no closing tag.
bool cell_end(QStringView line, qsizetype i) {
    return starts_tag(line, i, QLatin1String("</th")) ||
           starts_tag(line, i, QLatin1String("</td")) || starts_tag(line, i, QLatin1String("</tr"));
}

qsizetype next_cell(QStringView line, qsizetype from) {
    for (qsizetype i = line.indexOf(u'<', from); i >= 0; i = line.indexOf(u'<', i + 1)) {
        if (cell_start(line, i)) {
            return i;
        }
    }
    return -1;
}

}  // namespace

std::optional<TableText> tabs_to_table_text(const RichText& source, int b, int e, Pacer& pacer) {
    const QString& text = source.text;
    // An end past the text is pulled back, which keeps every offset below in bounds.
    e = std::min(e, int(text.size()));
    const FontChoice& base = source.font;
    FormatReader reader(*source.doc, source.font, source.dpi);
    TableText result;
    QString body;
    int row = 0;
    for (int p = b; p < e;) {
        // A line ends at its break; the rest of the selection is the last line.
        const int f = find_in(text, kBreak, p, e);
        const bool has_break = f >= 0;
        const int content_end = has_break ? f : e;  // exclusive, without the break
        // Inclusive, unlike content_end: the break's own index, or the last character's. For
        // "a\tb\n" at 0, content_end and line_end are both 3, so the cells are [0,1) and [2,4),
        // and the next line starts at 4.
        const int line_end = has_break ? f : e - 1;

        QString cells;
        int count = 0;
        for (int a = p;;) {
            int t = find_in(text, kTab, a, content_end);
            int cell_to = t;  // exclusive
            if (t < 0) {
                // What follows the last TAB is a cell when it holds a character; the cell
                // reaches through the line end, whose break reads as nothing.
                if (content_end - a < 1) {
                    // A TAB at the line's end adds no empty cell: "a\t" gives one cell, while
                    // "\tb" gives two, the first of them empty. A blank line gives none.
                    break;
                }
                cell_to = line_end + 1;
            }
            // The cell takes the alignment found at its first position, which for an empty cell is
            // the TAB itself.
            const int align = reader.run_at(a).attrs->align;
            QString cell;
            // A fresh state for each cell keeps its tags balanced inside the cell; none carries
            // over into the next one.
            FormatState st;
            format_tags_begin(cell, st, base);
            append_formatted(cell, st, base, reader, text, a, cell_to);
            format_tags_end(cell, st);
            const bool head = row == 0;
            cells += (head ? QLatin1String("<Th align=") : QLatin1String("<Td align=")) +
                     cell_alignment_word(align) + QLatin1Char('>') + cell +
                     (head ? QLatin1String("</Th>") : QLatin1String("</Td>"));
            ++count;
            if (t < 0) {
                break;
            }
            a = t + 1;
        }
        result.columns = std::max(result.columns, count);
        if (!cells.isEmpty()) {
            body += QLatin1String("<!-- Row #") + QString::number(row + 1) +
                    QLatin1String(" -->\n<Tr>") + cells + QLatin1String("</Tr>\n\n");
        }
        // Blank lines count too, so the number in the row comment follows the source line.
        ++row;
        p = line_end + 1;
        if (pacer.cancelled(p)) {
            return std::nullopt;
        }
    }
    if (!body.isEmpty()) {
        QString colspec;
        // One entry for each column of the widest line, so lines of 2 and 3 cells give "L20 L20
        // L20 ". Shorter rows are not padded.
        for (int i = 0; i < result.columns; ++i) {
            colspec += QLatin1String("L20 ");
        }
        result.table = QLatin1String("<Table Border=1 Width=80% Align=Center Colspec=\"") +
                       colspec +
                       QLatin1String("\">\n<Caption Align=Top>(Table Caption)</Caption>\n\n") +
                       body + QLatin1String("</Table>\n");
    }
    return result;
}

QString row_to_tabs(QStringView line) {
    QString out;
    const qsizetype n = line.size();
    // Traced on "<Td>a<b>x</b></Td><Td></Td>": the first cell collects "a" and "x", the second
    // nothing, and the result is "ax", TAB, TAB, line feed.
    for (qsizetype c = next_cell(line, 0); c >= 0;) {
        // The field: the text outside tags after the cell's opening tag, up to the cell's
        // end, the next cell, the row's end or the line's end.
        const qsizetype g = line.indexOf(u'>', c);
        // An opening tag without its ">" uses up the rest of the line, leaving an empty field.
        qsizetype j = g < 0 ? n : g + 1;
        qsizetype next = -1;
        while (j < n) {
            if (line[j] == u'<') {
                if (cell_start(line, j)) {
                    // A cell that was never closed ends where the next one begins; remembering
                    // that place saves searching for it again.
                    next = j;
                    break;
                }
                if (cell_end(line, j)) {
                    break;
                }
                const qsizetype k = line.indexOf(u'>', j);
                // Other tags are dropped whole, while the text around them stays in the field.
                j = k < 0 ? n : k + 1;
                continue;
            }
            qsizetype k = line.indexOf(u'<', j);
            if (k < 0) {
                k = n;
            }
            out += line.sliced(j, k - j);
            j = k;
        }
        out += kTab;
        c = next >= 0 ? next : next_cell(line, j);
    }
    if (!out.isEmpty()) {
        out += kBreak;
    }
    return out;
}

std::optional<QString> table_to_tabs_text(const QString& text, int b, int e, Pacer& pacer) {
    e = std::min(e, int(text.size()));
    QString out;
    for (int p = b; p < e;) {
        const int f = find_in(text, kBreak, p, e);
        // Exclusive here, so the break never reaches row_to_tabs. On a last line without a break,
        // p ends at e + 1, which still stops the loop.
        const int line_end = f >= 0 ? f : e;
        out += row_to_tabs(QStringView(text).sliced(p, line_end - p));
        p = line_end + 1;
        if (pacer.cancelled(p)) {
            return std::nullopt;
        }
    }
    return out;
}

std::optional<QString> text_to_html_text(const RichText& source, int a, int e, Pacer& pacer) {
    const QString& text = source.text;
    const int length = int(text.size());
    e = std::min(e, length);
    if (a >= e) {
        return QString();
    }
    const FontChoice& base = source.font;
    FormatReader reader(*source.doc, source.font, source.dpi);
    FormatState st;
    QString out;
    format_tags_begin(out, st, base);
    // Room for the text plus a quarter and 256 more for tags: 1000 characters reserve 1506.
    out.reserve(qsizetype(e - a) + (e - a) / 4 + 256);
    // The same reading twice in a row writes nothing the second time.
    const CharAttrs* last = nullptr;
    for (int p = a; p < e;) {
        const FormatReader::Run run = reader.run_at(p);
        if (run.attrs != last) {
            format_tags_char(out, st, base, *run.attrs);
            last = run.attrs;
        }
        if (text[p] == kBreak) {
            // One break: "<Br>"; a break after it (or the end of the text): "<P>", and the
            // second break goes with it. What lies at or after e is looked at, never copied.
            const int next = p + 1;
            // "a\nb" gives "<Br>" and moves one on; "a\n\nb" gives "<P>" and moves two. Of three
            // breaks in a row, the first two make "<P>" and the third "<Br>".
            if (next < length && text[next] != kBreak) {
                out += QLatin1String("<Br>\n");
            } else {
                out += QLatin1String("<P>\n\n");
                // This can carry p past e when the second break lies outside the range; the loop
                // condition allows for that.
                ++p;
            }
            ++p;
        } else {
            int q = std::min(run.end, e);
            // Stopping at a break lets the next pass decide between "<Br>" and "<P>".
            const int f = find_in(text, kBreak, p, q);
            if (f >= 0) {
                q = f;
            }
            out += QStringView(text).sliced(p, q - p);
            p = q;
        }
        if (pacer.cancelled(p)) {
            return std::nullopt;
        }
    }
    format_tags_end(out, st);
    return out;
}

std::optional<QString> outline_to_html_text(const RichText& source, int b, int e, Pacer& pacer) {
    const QString& text = source.text;
    const int length = int(text.size());
    e = std::min(e, length);
    const FontChoice& base = source.font;
    FormatReader reader(*source.doc, source.font, source.dpi);
    FormatState st;
    QString out;
    QString scratch;
    int unit = 0;
    int indent = 0;
    int tabs = 0;
    bool in_line = false;
    for (int p = b; p < e;) {
        if (!in_line) {
            int h = 0;
            // Read before the tabs are skipped, so the indent belongs to the line's first
            // character.
            const int g = reader.indent_at(p);
            if (g != indent) {
                if (unit == 0) {
                    unit = g;  // the first indent met is one level
                }
                // The change in levels, rounded to a whole number. With a unit of 24, going from
                // 24 to 72 opens two lists, and going from 72 to 0 closes three.
                h = int(std::nearbyint(float(g - indent) / float(unit)));
                indent = g;
            }
            // Leading tabs are skipped; a change in their number sets the level change.
            int t = 0;
            while (p < e && text[p] == kTab) {
                ++p;
                ++t;
            }
            if (t != tabs) {
                // A change in tabs replaces the level change computed from the indent instead of
                // adding to it. From 1 tab to 3 opens two lists.
                h = t - tabs;
                tabs = t;
            }
            for (int i = 0; i < std::abs(h); ++i) {
                out += h < 0 ? QLatin1String("</Ul>\n") : QLatin1String("<Ul>\n");
            }
            // The opening text goes to scratch, which is never copied to the output; the call is
            // made for st, which the tags of this line build on.
            format_tags_begin(scratch, st, base);
            // Lines at the outermost level stay plain text without an item tag.
            if (tabs > 0 || indent > 0) {
                out += QLatin1String("<Li>");
            }
            in_line = true;
            // The range ended within the leading tabs. Leaving with in_line set lets the code
            // after the loop close the line.
            if (p >= e) {
                break;
            }
        }
        if (text[p] == kBreak) {
            // Formatting is closed at each break, so no tag spans two list items.
            format_tags_end(out, st);
            out += kBreak;
            in_line = false;
            ++p;
        } else {
            const FormatReader::Run run = reader.run_at(p);
            int q = std::min(run.end, e);
            const int f = find_in(text, kBreak, p, q);
            if (f >= 0) {
                q = f;
            }
            // Control characters inside a line (a further tab) are dropped unread.
            const QStringView chunk = QStringView(text).sliced(p, q - p);
            // Tags wait for the first printable character, so a stretch of control characters
            // writes none. For "a\tb" in one run they are written once, followed by "ab".
            bool first = true;
            for (qsizetype i = 0; i < chunk.size();) {
                qsizetype j = i;
                while (j < chunk.size() && chunk[j] >= u' ') {
                    ++j;
                }
                if (j > i) {
                    if (first) {
                        format_tags_char(out, st, base, *run.attrs);
                        first = false;
                    }
                    out += chunk.sliced(i, j - i);
                }
                i = j;
                while (i < chunk.size() && chunk[i] < u' ') {
                    ++i;
                }
            }
            p = q;
        }
        if (pacer.cancelled(p)) {
            return std::nullopt;
        }
    }
    if (in_line) {
        // The selection ends inside a line: close it, and end it when a break follows.
        format_tags_end(out, st);
        if (e < length && text[e] == kBreak) {
            out += kBreak;
        }
    }
    return out;
}

RichText rich_text_of(const EditorBuffer& buffer) {
    // Must come before the document and text are taken, so that both show the same state. The
    // result points at the buffer's document rather than owning it, so use it only while the
    // buffer lives.
    buffer.separate_all_lines();
    return RichText{buffer.document(), buffer.Text(), buffer.Font(), buffer.dpi()};
}

std::optional<TableText> tabs_to_table_text(const EditorBuffer& buffer, int b, int e,
                                            Pacer& pacer) {
    return tabs_to_table_text(rich_text_of(buffer), b, e, pacer);
}

std::optional<QString> text_to_html_text(const EditorBuffer& buffer, int a, int e, Pacer& pacer) {
    return text_to_html_text(rich_text_of(buffer), a, e, pacer);
}

std::optional<QString> outline_to_html_text(const EditorBuffer& buffer, int b, int e,
                                            Pacer& pacer) {
    return outline_to_html_text(rich_text_of(buffer), b, e, pacer);
}

}  // namespace kalvane
