#pragma once
// Reads the formatting of an editor's characters the way a one-character selection reads it
// (SelBold, SelFontName, SelAlignment, ...), a whole run of equal characters at a time: a
// conversion asks once per run instead of once per character.

#include <QTextBlock>
#include <unordered_map>

#include "convert/format_tags.h"

class QTextDocument;

namespace kalvane {

class FormatReader {
  public:
    // The characters of doc read as an editor with base font font would read them, its
    // document's default font being that font.
    FormatReader(const QTextDocument& doc, const FontChoice& font, double dpi);

    struct Run {
        int start = 0;
        int end = 0;  // exclusive
        const CharAttrs* attrs = nullptr;
    };
    // The stretch around pos in which every character reads as *attrs: a fragment of one
    // paragraph, or a paragraph end alone. Beyond the text, the caret's reading at the end.
    // Reading forward from one run to the next is cheap. attrs stays valid as long as the
    // reader, and two runs that read alike from the same formats share it.
    Run run_at(int pos);
    // SelIndent of a selection starting at pos.
    int indent_at(int pos);

  private:
    const CharAttrs& attrs_of(int format_index, int align);
    void seek_block(int pos);
    const CharAttrs& single(CharAttrs a);
    CharAttrs read(const QTextCharFormat& f) const;

    const QTextDocument* doc_;
    double dpi_;
    int length_;
    FontChoice font_;
    bool base_bold_, base_italic_, base_underline_, base_strike_;
    double base_size_;

    std::unordered_map<qint64, CharAttrs> cache_;
    // Where the walk stands: a block, its position and length, one of its fragments and that
    // fragment's position. Positions are carried along, since asking the document for them
    // costs a search each time.
    QTextBlock block_;
    int block_pos_ = 0;
    int block_len_ = 0;
    int block_align_ = 0;
    QTextBlock::iterator fragment_;
    int fragment_pos_ = 0;
    bool have_block_ = false;
    Run run_;
    qint64 single_key_ = 0;
};

}  // namespace kalvane
