/*
 * Translates Qt's character and block formats into CharAttrs, one run at a time. run_at answers
 * from the last run while it covers the position. Otherwise it moves a remembered block and
 * fragment to the position and fetches the attributes through a cache keyed by format index and
 * alignment. Text length and base font are taken at construction and the walk keeps positions of
 * its own, so the document must not be edited while a reader is in use. indent_at asks the
 * document directly and leaves the walk alone.
 */
#include "convert/format_reader.h"

#include <QTextCursor>
#include <QTextDocument>

#include "editor/editor_buffer.h"

namespace kalvane {

// characterCount includes the final paragraph separator, so "abc" gives a length_ of 3 and an
// empty document 0.
FormatReader::FormatReader(const QTextDocument& doc, const FontChoice& font, double dpi)
    : doc_(&doc), dpi_(dpi), length_(doc.characterCount() - 1), font_(font) {
    // The editor's base font, as its formatting members fall back on it.
    const QFont base = doc_->defaultFont();
    base_bold_ = base.bold();
    base_italic_ = base.italic();
    base_underline_ = base.underline();
    base_strike_ = base.strikeOut();
    base_size_ = base.pointSizeF();
}

// Each property is tested for presence first, so an explicit "not bold" wins over a bold base font
// and only an unset property falls back on it.
CharAttrs FormatReader::read(const QTextCharFormat& f) const {
    CharAttrs a;
    a.bold = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() > QFont::Medium : base_bold_;
    a.italic = f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : base_italic_;
    if (f.hasProperty(QTextFormat::TextUnderlineStyle)) {
        a.underline = f.underlineStyle() != QTextCharFormat::NoUnderline;
    } else if (f.hasProperty(QTextFormat::FontUnderline)) {
        a.underline = f.boolProperty(QTextFormat::FontUnderline);
    } else {
        a.underline = base_underline_;
    }
    a.strike = f.hasProperty(QTextFormat::FontStrikeOut) ? f.fontStrikeOut() : base_strike_;
    a.face = font_.name;
    if (f.hasProperty(QTextFormat::FontFamilies) && !f.fontFamilies().toStringList().isEmpty()) {
        a.face = f.fontFamilies().toStringList().first();
    } else if (f.hasProperty(QTextFormat::FontFamily)) {
        a.face = f.stringProperty(QTextFormat::FontFamily);
    }
    if (f.hasProperty(QTextFormat::FontPointSize)) {
        a.size = f.doubleProperty(QTextFormat::FontPointSize);
    } else if (f.hasProperty(QTextFormat::FontPixelSize)) {
        // Pixels become points at 72 to the inch: 16 pixels at 96 dpi read as 12 points.
        a.size = f.intProperty(QTextFormat::FontPixelSize) * 72.0 / dpi_;
    } else {
        a.size = base_size_;
    }
    a.color = 0;
    if (f.hasProperty(QTextFormat::ForegroundBrush)) {
        const QBrush brush = f.foreground();
        if (brush.style() != Qt::NoBrush) {
            const QColor c = brush.color();
            // Red goes in the lowest byte: red 255, green 128, blue 0 gives 0x000080FF.
            a.color = std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 |
                      std::uint32_t(c.blue()) << 16;
        }
    }
    return a;
}

const CharAttrs& FormatReader::attrs_of(int format_index, int align) {
    // Alignment codes 0 to 2 fit below the factor 4, so format 5 with alignment 2 has key 22 to
    // itself.
    const qint64 key = qint64(format_index) * 4 + align;
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        CharAttrs a = read(doc_->allFormats().value(format_index).toCharFormat());
        a.align = align;
        it = cache_.emplace(key, std::move(a)).first;
    }
    // An unordered_map keeps its elements in place when it grows, so runs may hold pointers to
    // them.
    return it->second;
}

const CharAttrs& FormatReader::single(CharAttrs a) {
    // An entry of its own, so that no two different readings share an address.
    return cache_.emplace(--single_key_, std::move(a)).first->second;
}

void FormatReader::seek_block(int pos) {
    block_ = doc_->findBlock(pos);
    block_pos_ = block_.position();
    block_len_ = block_.length();
    block_align_ = alignment_code(block_.blockFormat().alignment());
    fragment_ = block_.begin();
    fragment_pos_ = block_pos_;
    have_block_ = true;
}

FormatReader::Run FormatReader::run_at(int pos) {
    if (run_.attrs != nullptr && pos >= run_.start && pos < run_.end) {
        return run_;
    }
    if (pos >= length_) {
        // The caret at the end reads what typing there would take.
        QTextCursor c(const_cast<QTextDocument*>(doc_));
        // length_ is the last position a cursor can take, however far beyond it pos lies.
        c.setPosition(length_);
        CharAttrs a = read(c.charFormat());
        a.align = alignment_code(doc_->lastBlock().blockFormat().alignment());
        run_ = {pos, pos + 1, &single(std::move(a))};
        return run_;
    }
    if (!have_block_ || pos < block_pos_) {
        seek_block(pos);
    }
    // Forward to the block holding pos: the next one is one step away, others a search.
    if (pos >= block_pos_ + block_len_) {
        const QTextBlock next = block_.next();
        const int next_pos = block_pos_ + block_len_;
        if (next.isValid() && pos < next_pos + next.length()) {
            block_ = next;
            block_pos_ = next_pos;
            block_len_ = next.length();
            block_align_ = alignment_code(block_.blockFormat().alignment());
            fragment_ = block_.begin();
            fragment_pos_ = block_pos_;
        } else {
            seek_block(pos);
        }
    }
    const int align = block_align_;
    // The block length counts its separator: a block at 10 with length 6 has text at 10 to 14 and
    // its end at 15.
    const int paragraph_end = block_pos_ + block_len_ - 1;
    if (pos >= paragraph_end) {
        // A paragraph end's format is kept as the character format of the block after it.
        const QTextBlock next = block_.next();
        const int index = next.isValid() ? next.charFormatIndex() : block_.charFormatIndex();
        run_ = {paragraph_end, paragraph_end + 1, &attrs_of(index, align)};
        return run_;
    }
    // The iterator is only stepped forward, so an earlier position in the same block starts again
    // at its first fragment.
    if (pos < fragment_pos_) {
        fragment_ = block_.begin();
        fragment_pos_ = block_pos_;
    }
    // The walk stops on the fragment found, ready for the next call. With fragments of 3 and 4
    // characters in a block at 10, position 14 skips the first and gives the run 13 to 17.
    for (; !fragment_.atEnd(); ++fragment_) {
        const QTextFragment f = fragment_.fragment();
        const int length = f.length();
        if (pos < fragment_pos_ + length) {
            run_ = {fragment_pos_, fragment_pos_ + length, &attrs_of(f.charFormatIndex(), align)};
            return run_;
        }
        fragment_pos_ += length;
    }
    // Not reached for a consistent document; read the single character through a cursor.
    QTextCursor c(const_cast<QTextDocument*>(doc_));
    // A cursor reports the format of the character before it, hence pos + 1.
    c.setPosition(pos + 1);
    CharAttrs a = read(c.charFormat());
    a.align = align;
    run_ = {pos, pos + 1, &single(std::move(a))};
    have_block_ = false;
    return run_;
}

int FormatReader::indent_at(int pos) {
    const QTextBlock b = doc_->findBlock(std::min(pos, length_));
    const QTextBlockFormat f = b.blockFormat();
    const qreal px = f.leftMargin() + f.indent() * doc_->indentWidth();
    return EditorBuffer::layout_to_twips(px, dpi_);
}

}  // namespace kalvane
