/*
 * Flattens the formatting at one document position into plain values that can be compared.
 * format_at picks the character format for an offset; probe fills its gaps from the document's
 * default font and adds the block's alignment and indents. text_of gives the text whose indexes
 * serve as those offsets, and read_sample separately supplies raw bytes from the test data
 * directory. None of them changes the document.
 */
#pragma once
// Reads the formatting of one character of a QTextDocument the way EditorBuffer's formatting
// members read it (a paragraph end reads the format of the break it stands for), so the RTF
// tests can check what the conversions will see without a window.

#include <QFile>
#include <QFont>
#include <QString>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QtTest>
#include <cstdint>

#include "editor/editor_buffer.h"

namespace kalvane {

// Every sample file of tests/data/rtf.
inline constexpr const char* kRtfSamples[] = {
    "lo_mixed.rtf",       "lo_table.rtf",       "lo_unicode.rtf",     "lo_picture.rtf",
    "lo_fields.rtf",      "pandoc_report.rtf",  "wordpad_cp1251.rtf", "wordpad_cp1250.rtf",
    "word_pricelist.rtf", "textedit_notes.rtf", "handmade_edges.rtf"};

struct Probe {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    QString font;
    double size = 0;
    std::uint32_t color = 0;  // 0x00BBGGRR, 0 without a colour of its own
    int align = 0;            // 0 left, 1 right, 2 centre, 3 justified
    int indent = 0;           // twips
    int right = 0;
    int first = 0;

    bool operator==(const Probe&) const = default;

    // Bold red Arial at 12 points without indents gives "b--- font=Arial size=12 color=0000ff
    // align=0 indent=0/0/0".
    QString describe() const {
        return QStringLiteral("%1%2%3%4 font=%5 size=%6 color=%7 align=%8 indent=%9/%10/%11")
            .arg(bold ? "b" : "-", italic ? "i" : "-", underline ? "u" : "-", strike ? "s" : "-",
                 font)
            .arg(size)
            .arg(color, 6, 16, QChar('0'))
            .arg(align)
            .arg(indent)
            .arg(right)
            .arg(first);
    }
};

// The characters of doc with "\n" for each break; unlike toPlainText, a no-break space
// stays what it is.
inline QString text_of(const QTextDocument& doc) {
    QString text = doc.toRawText();
    // Separators are replaced one for one, so an index into the result is also a document position
    // for probe.
    for (QChar& c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            c = u'\n';
        }
    }
    return text;
}

inline QTextCharFormat format_at(const QTextDocument& doc, int offset) {
    const QTextBlock block = doc.findBlock(offset);
    // The last position of a block is its break, whose format Qt keeps as the charFormat of the
    // block that follows. In "ab\ncd", offset 2 reads the format of block "cd".
    if (offset >= block.position() + block.length() - 1) {
        const QTextBlock next = block.next();
        return next.isValid() ? next.charFormat() : block.charFormat();
    }
    // Fragments come in text order, so the first one ending past offset holds it. With lengths 5
    // and 4 and offset 5, 5 < 5 fails and 5 < 9 picks the second.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (offset < f.position() + f.length()) {
            return f.charFormat();
        }
    }
    return block.charFormat();
}

inline Probe probe(const QTextDocument& doc, int offset, double dpi) {
    const QTextCharFormat f = format_at(doc, offset);
    const QFont base = doc.defaultFont();
    Probe p;
    // A property the format lacks must come from the default font, or Qt's unset value would be
    // read. DemiBold counts as bold, Medium does not.
    p.bold = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() > QFont::Medium : base.bold();
    p.italic = f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : base.italic();
    p.underline = f.hasProperty(QTextFormat::TextUnderlineStyle)
                      ? f.underlineStyle() != QTextCharFormat::NoUnderline
                      : base.underline();
    p.strike = f.hasProperty(QTextFormat::FontStrikeOut) ? f.fontStrikeOut() : base.strikeOut();
    const QStringList families = f.fontFamilies().toStringList();
    p.font = families.isEmpty() ? base.family() : families.first();
    p.size = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : base.pointSizeF();
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush) {
        const QColor c = f.foreground().color();
        // Pure red (255, 0, 0) becomes 0x0000FF; explicit black is 0, the same as no colour.
        p.color =
            std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16;
    }
    const QTextBlockFormat b = doc.findBlock(offset).blockFormat();
    const Qt::Alignment a = b.alignment();
    p.align = (a & Qt::AlignJustify)   ? 3
              : (a & Qt::AlignHCenter) ? 2
              : (a & Qt::AlignRight)   ? 1
                                       : 0;
    // List nesting is held in indent levels rather than the margin, so both are added up.
    p.indent = EditorBuffer::layout_to_twips(b.leftMargin() + b.indent() * doc.indentWidth(), dpi);
    p.right = EditorBuffer::layout_to_twips(b.rightMargin(), dpi);
    p.first = EditorBuffer::layout_to_twips(b.textIndent(), dpi);
    return p;
}

inline QByteArray read_sample(const QString& name) {
    QFile f(QStringLiteral(KALVANE_TEST_DATA "/rtf/") + name);
    // The caller sees only an empty array on failure, so the warning names the path.
    if (!f.open(QIODevice::ReadOnly)) {
        qWarning("cannot read %s", qPrintable(f.fileName()));
        return {};
    }
    return f.readAll();
}

}  // namespace kalvane
