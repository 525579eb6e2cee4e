// Writes a QTextDocument as RTF. Every run states all of its character formatting after
// \plain and every paragraph all of its paragraph formatting after \pard, so the result reads
// the same in any reader, whatever it assumes about defaults.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>
#include <cmath>
#include <vector>

#include "editor/editor_buffer.h"
#include "rtf/rtf_codec.h"
#include "rtf/rtf_codepages.h"

namespace kalvane {

namespace {

// Everything a run's control words depend on. Two fragments whose RunFormats compare equal share
// one formatting prefix, so a new attribute must be a member here as well as be written by
// write_run_format.
struct RunFormat {
    int font = 0;
    int half_points = 24;
    int color = 0;  // 0: no colour of its own
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool operator==(const RunFormat&) const = default;
};

// Holds the font and colour tables of one document while its body is built. Both tables number
// their entries in order of first use, and the body refers to them by these numbers. The document
// is held by reference and must outlive the object.
class Writer {
  public:
    Writer(const QTextDocument& doc, double dpi) : doc_(doc), dpi_(dpi) {}

    QByteArray write();

  private:
    int font_index(const QString& family);
    int color_index(const QColor& color);
    RunFormat run_format(const QTextCharFormat& format);
    void write_text(QStringView text, QByteArray& out) const;
    void write_number(int n, QByteArray& out) const { out += QByteArray::number(n); }
    void write_run_format(const RunFormat& r, QByteArray& out) const;

    const QTextDocument& doc_;
    double dpi_;
    QFont base_;
    // The position of a family here is its \f number; font_ids_ maps the family back to that
    // position.
    QStringList fonts_;
    QHash<QString, int> font_ids_;
    // The colour at position i is written as \cf i + 1, since number 0 is taken by the automatic
    // colour.
    std::vector<QRgb> colors_;
    QHash<QRgb, int> color_ids_;
};

int Writer::font_index(const QString& family) {
    const auto it = font_ids_.constFind(family);
    if (it != font_ids_.constEnd()) {
        return *it;
    }
    const int id = static_cast<int>(fonts_.size());
    fonts_ << family;
    font_ids_.insert(family, id);
    return id;
}

int Writer::color_index(const QColor& color) {
    // The mask drops the alpha byte, so colours that differ only in opacity share one entry.
    const QRgb rgb = color.rgb() & 0xFFFFFF;
    const auto it = color_ids_.constFind(rgb);
    if (it != color_ids_.constEnd()) {
        return *it;
    }
    colors_.push_back(rgb);
    // The size is taken after the push: the first colour gets 1, the second 2. RunFormat::color
    // can therefore use 0 for "none".
    const int id = static_cast<int>(colors_.size());  // entry 0 is "auto"
    color_ids_.insert(rgb, id);
    return id;
}

// Calling this also registers the font and colour in the tables, so it has to run for every format
// before write() puts out the header.
RunFormat Writer::run_format(const QTextCharFormat& format) {
    // What the text shows: its own formatting over the document's base font.
    const QFont font = format.font().resolve(base_);
    RunFormat r;
    QString family = font.families().value(0);
    if (family.isEmpty()) {
        family = font.family();
    }
    r.font = font_index(family);
    // A font sized in pixels reports a point size of -1 and falls back to 12 points.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
    // \fs counts half points: 10.5 points become 21. Rounding could give 0 for a tiny size, hence
    // the lower bound of 1.
    r.half_points = std::max(1, static_cast<int>(std::lround(points * 2)));
    // RTF has only bold on or off, so DemiBold and every heavier weight count as bold.
    r.bold = font.weight() >= QFont::DemiBold;
    r.italic = font.italic();
    r.underline = font.underline();
    r.strike = font.strikeOut();
    if (format.foreground().style() != Qt::NoBrush) {
        r.color = color_index(format.foreground().color());
    }
    return r;
}

void Writer::write_text(QStringView text, QByteArray& out) const {
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == u'\t') {
            // The space ends the control word and is swallowed by the reader; without it,
            // following letters would join the word.
            out += "\\tab ";
        } else if (c == QChar::LineSeparator) {
            out += "\\line ";
        } else if (c == QChar::Nbsp) {
            // A control symbol ends by itself, so a space here would show up as text.
            out += "\\~";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c == QChar::ObjectReplacementCharacter) {
            continue;  // pictures are not carried
        } else {
            const int b = c >= 0x80 ? windows1252_byte(c) : -1;
            if (b >= 0) {
                static const char kHex[] = "0123456789abcdef";
                out += "\\'";
                // The high and low half of the byte become two hex digits: 0xE9 gives 14 and 9,
                // written as \'e9.
                out += kHex[b >> 4];
                out += kHex[b & 15];
            } else {
                // \uN takes a signed 16-bit number; '?' is the fallback for readers without
                // Unicode.
                out += "\\u";
                write_number(static_cast<std::int16_t>(c), out);
                out += '?';
            }
        }
    }
}

void Writer::write_run_format(const RunFormat& r, QByteArray& out) const {
    // \plain switches every attribute off, so only those that are on need a word. Font 0 at 12
    // points in bold gives "\plain\f0\fs24\b ".
    out += "\\plain\\f";
    write_number(r.font, out);
    out += "\\fs";
    write_number(r.half_points, out);
    if (r.bold) {
        out += "\\b";
    }
    if (r.italic) {
        out += "\\i";
    }
    if (r.underline) {
        out += "\\ul";
    }
    if (r.strike) {
        out += "\\strike";
    }
    if (r.color != 0) {
        out += "\\cf";
        write_number(r.color, out);
    }
    // Ends the last control word. Without it, text starting with a digit would be read as that
    // word's parameter.
    out += ' ';
}

// Builds the body first, because walking the blocks is what fills the font and colour tables, then
// writes the header with the finished tables and appends the body.
QByteArray Writer::write() {
    base_ = doc_.defaultFont();
    // The base font first, so that \deff0 names it.
    QString base_family = base_.families().value(0);
    if (base_family.isEmpty()) {
        base_family = base_.family();
    }
    font_index(base_family);

    QByteArray body;
    body.reserve(doc_.characterCount() * 2 + 256);
    // Kept across paragraphs: \pard resets paragraph formatting only, so a run that continues with
    // the same character formatting needs no new prefix.
    RunFormat last;
    bool have_last = false;
    for (QTextBlock block = doc_.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat bf = block.blockFormat();
        body += "\\pard";
        const Qt::Alignment align = bf.alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignJustify) {
            body += "\\qj";
        } else if (align & Qt::AlignHCenter) {
            body += "\\qc";
        } else if (align & (Qt::AlignRight | Qt::AlignTrailing)) {
            body += "\\qr";
        } else {
            // Left is also the result when the block sets no horizontal alignment.
            body += "\\ql";
        }
        // The left indent as the editor reads it: margin and indentation levels together.
        const qreal left = bf.leftMargin() + bf.indent() * doc_.indentWidth();
        body += "\\li";
        write_number(EditorBuffer::layout_to_twips(left, dpi_), body);
        body += "\\ri";
        write_number(EditorBuffer::layout_to_twips(bf.rightMargin(), dpi_), body);
        body += "\\fi";
        write_number(EditorBuffer::layout_to_twips(bf.textIndent(), dpi_), body);
        body += ' ';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) {
                continue;
            }
            const RunFormat r = run_format(fragment.charFormat());
            if (!have_last || !(r == last)) {
                write_run_format(r, body);
                last = r;
                have_last = true;
            }
            write_text(fragment.text(), body);
        }
        const QTextBlock next = block.next();
        if (next.isValid()) {
            // The paragraph mark carries the formatting of the break between the blocks.
            const RunFormat r = run_format(next.charFormat());
            if (!have_last || !(r == last)) {
                write_run_format(r, body);
                last = r;
                have_last = true;
            }
        }
        // Every paragraph ends with its mark, the last one too: readers give the last mark
        // no line of its own.
        body += "\\par\n";
    }

    QByteArray out;
    out.reserve(body.size() + 512);
    out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (int i = 0; i < fonts_.size(); ++i) {
        out += "{\\f";
        write_number(i, out);
        out += "\\fnil\\fcharset0 ";
        QString name = fonts_[i];
        // A semicolon ends the font entry, so it can't be part of the name.
        write_text(name.remove(u';'), out);
        out += ";}";
    }
    // The lone semicolon is the empty entry 0, the automatic colour; the colours in colors_ follow
    // from 1.
    out += "}\n{\\colortbl;";
    for (QRgb rgb : colors_) {
        out += "\\red";
        write_number(qRed(rgb), out);
        out += "\\green";
        write_number(qGreen(rgb), out);
        out += "\\blue";
        write_number(qBlue(rgb), out);
        out += ';';
    }
    out += "}\n\\viewkind4\n";
    out += body;
    out += "}\n";
    return out;
}

}  // namespace

// A new Writer for each call starts with empty tables, so no fonts or colours of another document
// get into the header.
QByteArray rtf_from_document(const QTextDocument& doc, double dpi) {
    Writer writer(doc, dpi);
    return writer.write();
}

}  // namespace kalvane
