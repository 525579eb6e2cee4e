// The formatting members of EditorBuffer: reading the selection's character and paragraph
// formats, and writing them.

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "editor/editor_buffer.h"
#include "editor/editor_buffer_operation.h"
#include "editor/format_runs.h"

namespace kalvane {

namespace {

// Reads the selection's formatting as one value or as mixed, and writes formatting over it. The
// character readers hand read_format a small function that turns a character format into a value,
// using the base font or a fixed default where the property is unset. The character setters each
// build a format with a single attribute and pass it to merge_char_format, so the other attributes
// survive. The paragraph members work on the document's blocks instead. Both writing paths run
// inside an Operation, raise formatting_only_ just for the merge, and then store the cursor
// through put.
std::uint32_t to_bgr(const QColor& c) {
    // Red takes the lowest byte and alpha is dropped: red 255, green 128, blue 0 gives 0x000080FF.
    return std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16;
}

}  // namespace

// ---- character formatting ----

template <class T, class Get>
std::optional<T> EditorBuffer::read_format(Get get) const {
    const QTextCursor c = current();
    const int start = c.selectionStart();
    // A selection reaching past the text is cut back to it, and one that begins at the end is then
    // treated as a caret.
    const int end = std::min(c.selectionEnd(), length());
    if (start >= end) {
        // The caret: the format that typing would use.
        return get(c.charFormat());
    }
    // Paragraph ends count only when nothing else is selected, so that whole bold lines read
    // as bold whatever their line breaks carry.
    for (const bool with_breaks : {false, true}) {
        // Each pass starts without a value. If the selection holds only line breaks, the first
        // pass finds none and the second reads the breaks themselves.
        std::optional<T> value;
        for (int pos = start; pos < end;) {
            const FormatRuns::Run& run = runs_->at(pos);
            // Steps from run to run, so get is called once for each run and not for each
            // character.
            pos = std::min(run.end, end);
            if (run.paragraph_end && !with_breaks) {
                continue;
            }
            T v = get(run.format);
            if (!value) {
                value = std::move(v);
            } else if (*value != v) {
                return std::nullopt;
            }
        }
        if (value) {
            return value;
        }
    }
    // Not reached with a non-empty range, because the second pass skips nothing and so finds a
    // value or a difference.
    return std::nullopt;
}

std::optional<bool> EditorBuffer::SelBold() const {
    const bool base = base_.bold();
    return read_format<bool>([base](const QTextCharFormat& f) {
        // DemiBold already reads as bold, while Medium does not.
        return f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() > QFont::Medium : base;
    });
}

std::optional<bool> EditorBuffer::SelItalic() const {
    const bool base = base_.italic();
    return read_format<bool>([base](const QTextCharFormat& f) {
        return f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : base;
    });
}

std::optional<bool> EditorBuffer::SelUnderline() const {
    const bool base = base_.underline();
    return read_format<bool>([base](const QTextCharFormat& f) {
        // The style is asked first because setFontUnderline stores its answer there; a wavy or
        // dotted line counts as underlined too.
        if (f.hasProperty(QTextFormat::TextUnderlineStyle)) {
            return f.underlineStyle() != QTextCharFormat::NoUnderline;
        }
        if (f.hasProperty(QTextFormat::FontUnderline)) {
            return f.boolProperty(QTextFormat::FontUnderline);
        }
        return base;
    });
}

std::optional<bool> EditorBuffer::SelStrikethru() const {
    const bool base = base_.strikeOut();
    return read_format<bool>([base](const QTextCharFormat& f) {
        return f.hasProperty(QTextFormat::FontStrikeOut) ? f.fontStrikeOut() : base;
    });
}

std::optional<QString> EditorBuffer::SelFontName() const {
    const QString base = font_.name;
    return read_format<QString>([&base](const QTextCharFormat& f) {
        // setSelFontName writes the family list, so the list wins over a single family name; an
        // empty list falls through to it.
        if (f.hasProperty(QTextFormat::FontFamilies)) {
            const QStringList families = f.fontFamilies().toStringList();
            if (!families.isEmpty()) {
                return families.first();
            }
        }
        if (f.hasProperty(QTextFormat::FontFamily)) {
            return f.stringProperty(QTextFormat::FontFamily);
        }
        return base;
    });
}

std::optional<double> EditorBuffer::SelFontSize() const {
    const double base = base_.pointSizeF();
    const double dpi = dpi_;
    return read_format<double>([base, dpi](const QTextCharFormat& f) {
        if (f.hasProperty(QTextFormat::FontPointSize)) {
            return f.doubleProperty(QTextFormat::FontPointSize);
        }
        if (f.hasProperty(QTextFormat::FontPixelSize)) {
            // Pixels become points at the buffer's dpi: 16 px at 96 dpi is 12 points.
            return f.intProperty(QTextFormat::FontPixelSize) * 72.0 / dpi;
        }
        return base;
    });
}

std::optional<std::uint32_t> EditorBuffer::SelColor() const {
    return read_format<std::uint32_t>([](const QTextCharFormat& f) -> std::uint32_t {
        if (!f.hasProperty(QTextFormat::ForegroundBrush)) {
            return 0;
        }
        const QBrush brush = f.foreground();
        return brush.style() == Qt::NoBrush ? 0 : to_bgr(brush.color());
    });
}

void EditorBuffer::merge_char_format(const QTextCharFormat& format) {
    // Declared before the cursor work so that it ends last: the notifications go out after put has
    // stored the selection.
    Operation op(*this);
    QTextCursor c = current();
    // Without a selection this sets the format that typing at the caret uses.
    formatting_only_ = true;
    c.mergeCharFormat(format);
    formatting_only_ = false;
    put(c);
}

void EditorBuffer::setSelBold(bool on) {
    QTextCharFormat f;
    // Switching off writes Normal explicitly, which also overrides a bold base font.
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    merge_char_format(f);
}

void EditorBuffer::setSelItalic(bool on) {
    QTextCharFormat f;
    f.setFontItalic(on);
    merge_char_format(f);
}

void EditorBuffer::setSelUnderline(bool on) {
    QTextCharFormat f;
    f.setFontUnderline(on);
    merge_char_format(f);
}

void EditorBuffer::setSelStrikethru(bool on) {
    QTextCharFormat f;
    f.setFontStrikeOut(on);
    merge_char_format(f);
}

void EditorBuffer::setSelFontName(const QString& name) {
    QTextCharFormat f;
    f.setFontFamilies({name});
    merge_char_format(f);
}

void EditorBuffer::setSelFontSize(double points) {
    // Returns before any Operation starts, so a size of zero or less raises no notification.
    if (points <= 0) {
        return;
    }
    QTextCharFormat f;
    f.setFontPointSize(points);
    merge_char_format(f);
}

// ---- paragraph formatting ----

int alignment_code(Qt::Alignment a) {
    if (a & Qt::AlignRight) {
        return kAlignRight;
    }
    if (a & Qt::AlignHCenter) {
        return kAlignCenter;
    }
    return kAlignLeft;
}

std::optional<int> EditorBuffer::SelAlignment() const {
    const QTextCursor c = current();
    const int start = c.selectionStart();
    // The last selected character, not the position after it. With paragraphs "ab" and "cd",
    // selecting 0 to 3 gives 2 and stays in the first paragraph; 0 to 4 gives 3 and compares both.
    // For a caret it is the caret's own offset.
    const int last = std::max(start, c.selectionEnd() - 1);
    QTextBlock block = doc_->findBlock(start);
    const int value = alignment_code(block.blockFormat().alignment());
    while (block.isValid() && block.position() + block.length() <= last) {
        block = block.next();
        if (block.isValid() && alignment_code(block.blockFormat().alignment()) != value) {
            return std::nullopt;
        }
    }
    return value;
}

void EditorBuffer::setSelAlignment(int alignment) {
    QTextBlockFormat f;
    // Any code other than right or center aligns left.
    f.setAlignment(alignment == kAlignRight    ? Qt::AlignRight
                   : alignment == kAlignCenter ? Qt::AlignHCenter
                                               : Qt::AlignLeft);
    Operation op(*this);
    QTextCursor c = current();
    // Must come before the merge: lines joined in one paragraph share its format, so aligning one
    // would align them all. Offsets do not change, so the cursor still fits.
    separate_lines(c.selectionStart(), c.selectionEnd());
    formatting_only_ = true;
    c.mergeBlockFormat(f);
    formatting_only_ = false;
    put(c);
}

int EditorBuffer::SelIndent() const {
    const QTextBlockFormat f = doc_->findBlock(SelStart()).blockFormat();
    // A left margin of 20 px plus one indent level of 40 px is 60 px, which is 900 twips at 96
    // dpi.
    const qreal px = f.leftMargin() + f.indent() * doc_->indentWidth();
    return layout_to_twips(px, dpi_);
}

}  // namespace kalvane
