#pragma once
// The document side of the RTF reader: the character and paragraph states a group carries,
// and the sink that gathers text of one formatting into runs and inserts each with one call.
// Only rtf_reader.cpp includes it.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringView>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kalvane::rtf_read {

struct CharState {
    std::int32_t font = -1;  // -1: the document's default font
    std::int32_t size = 24;  // half points
    std::int32_t color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool operator==(const CharState&) const = default;
};

struct ParaState {
    std::int32_t align = 0;  // 0 left, 1 right, 2 centre, 3 justified
    std::int32_t left = 0;   // twips
    std::int32_t right = 0;
    std::int32_t first = 0;
    bool operator==(const ParaState&) const = default;
};

struct FontEntry {
    QString name;
    int code_page = 0;  // 0: the document's
};

struct ColorEntry {
    bool automatic = true;
    int red = 0;
    int green = 0;
    int blue = 0;
};

inline int clamp(std::int32_t v, int lo, int hi) {
    return std::clamp<std::int32_t>(v, lo, hi);
}

inline bool is_dropped_char(char32_t c) {
    // Characters that would split blocks or stand for objects in a QTextDocument.
    return c == 0 || c == u'\n' || c == u'\r' || c == 0xFDD0 || c == 0xFDD1 || c == 0xFFFC;
}

// The same for characters decoded from bytes, where control characters are noise as well and
// a tab is a tab.
inline bool is_dropped_decoded(QChar c) {
    return (c.unicode() < 0x20 && c != u'\t') || is_dropped_char(c.unicode());
}

// The document side: runs of text of one formatting, paragraph formats on their blocks.
class Sink {
  public:
    Sink(QTextCursor& cursor, double dpi, const std::unordered_map<int, FontEntry>& fonts,
         const std::vector<ColorEntry>& colors, const int& default_font)
        : cursor_(cursor), dpi_(dpi), fonts_(fonts), colors_(colors), default_font_(default_font) {}

    void append(const CharState& ch, QStringView text) {
        if (!have_run_ || !(ch == run_state_)) {
            flush();
            run_state_ = ch;
            run_format_ = format_of(ch);
            have_run_ = true;
        }
        run_ += text;
        produced_ = true;
    }
    void append(const CharState& ch, QChar c) { append(ch, QStringView(&c, 1)); }
    void append(const CharState& ch, QLatin1StringView text) {
        if (!have_run_ || !(ch == run_state_)) {
            flush();
            run_state_ = ch;
            run_format_ = format_of(ch);
            have_run_ = true;
        }
        run_ += text;
        produced_ = true;
    }

    // Ends the paragraph in the current block with the format p.
    void end_paragraph(const ParaState& p) {
        if (applied_ && *applied_ == p) {
            return;
        }
        flush();
        QTextBlockFormat f;
        switch (p.align) {
            case 1:
                f.setAlignment(Qt::AlignRight);
                break;
            case 2:
                f.setAlignment(Qt::AlignHCenter);
                break;
            case 3:
                f.setAlignment(Qt::AlignJustify);
                break;
            default:
                f.setAlignment(Qt::AlignLeft);
                break;
        }
        f.setLeftMargin(EditorBuffer::twips_to_layout(p.left, dpi_));
        f.setRightMargin(EditorBuffer::twips_to_layout(p.right, dpi_));
        f.setTextIndent(EditorBuffer::twips_to_layout(p.first, dpi_));
        f.setIndent(0);
        cursor_.mergeBlockFormat(f);
        applied_ = p;
    }

    // Ends the paragraph and starts a new block, which takes over its format.
    void paragraph_break(const ParaState& p, const CharState& ch) {
        end_paragraph(p);
        append(ch, QChar(u'\n'));
    }

    void flush() {
        if (!run_.isEmpty()) {
            cursor_.insertText(run_, run_format_);
            run_.clear();
        }
    }

    bool produced() const { return produced_; }
    void mark_produced() { produced_ = true; }

    // A font or colour table is being read: formats made from the old tables are stale.
    void forget_formats() {
        flush();
        formats_.clear();
        have_run_ = false;
    }

  private:
    QTextCharFormat format_of(const CharState& ch) {
        for (const auto& [state, format] : formats_) {
            if (state == ch) {
                return format;
            }
        }
        QTextCharFormat f;
        f.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(ch.italic);
        f.setFontUnderline(ch.underline);
        f.setFontStrikeOut(ch.strike);
        f.setFontPointSize(ch.size / 2.0);
        auto font = fonts_.find(ch.font >= 0 ? ch.font : default_font_);
        if (font == fonts_.end() && ch.font >= 0) {
            font = fonts_.find(default_font_);
        }
        if (font != fonts_.end() && !font->second.name.isEmpty()) {
            f.setFontFamilies({font->second.name});
        }
        // Colour 0 and "auto" entries mean the text has no colour of its own.
        if (ch.color > 0 && static_cast<std::size_t>(ch.color) < colors_.size() &&
            !colors_[ch.color].automatic) {
            const ColorEntry& c = colors_[ch.color];
            f.setForeground(QColor(c.red, c.green, c.blue));
        }
        if (formats_.size() >= 64) {
            formats_.erase(formats_.begin());
        }
        formats_.emplace_back(ch, f);
        return f;
    }

    QTextCursor& cursor_;
    double dpi_;
    const std::unordered_map<int, FontEntry>& fonts_;
    const std::vector<ColorEntry>& colors_;
    const int& default_font_;
    std::vector<std::pair<CharState, QTextCharFormat>> formats_;
    QString run_;
    CharState run_state_;
    QTextCharFormat run_format_;
    bool have_run_ = false;
    bool produced_ = false;
    std::optional<ParaState> applied_;
};

}  // namespace kalvane::rtf_read
