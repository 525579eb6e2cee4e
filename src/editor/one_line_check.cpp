#include "editor/one_line_check.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCharFormat>
#include <algorithm>

namespace kalvane {
namespace {

// Characters measured; any other makes the answer "not sure".
constexpr char16_t kTableEnd = 0x2060;

// Characters that stand for one glyph of their own in a left-to-right run, so that shaping
// cannot make the line wider than their advances add up to, give or take kerning.
bool simple(char16_t c) {
    if (c < 0x20) {
        return c == u'\t';  // the line separator reads as '\n' and breaks the line
    }
    if (c < 0x7F) {
        return true;
    }
    if (c < 0xA0) {
        return false;  // DEL and the C1 controls
    }
    if (c < 0x300) {
        return true;  // Latin-1, Latin Extended A and B, IPA, spacing modifiers
    }
    if (c < 0x370) {
        return false;  // combining diacritics
    }
    if (c < 0x483) {
        return true;  // Greek, Cyrillic
    }
    if (c < 0x48A) {
        return false;  // Cyrillic combining marks
    }
    if (c < 0x530) {
        return true;
    }
    // Dashes, quotation marks, bullets, ellipsis, primes; not the separators and controls.
    return (c >= 0x2010 && c < 0x2028) || (c >= 0x2030 && c < 0x205F);
}

// What advances taken one by one may miss: kerning that widens a pair, and the overhang of
// the last glyph past its advance. The margins are far beyond what fonts do.
constexpr qreal kWidening = 1.05;
constexpr qreal kOverhangHeights = 2;

}  // namespace

struct OneLineCheck::Measures {
    Measures(const QFont& font, QPaintDevice* device)
        : metrics(font, device), advance(kTableEnd, -1.0f) {
        usable = font.letterSpacing() == 0 && font.wordSpacing() == 0 &&
                 font.capitalization() == QFont::MixedCase &&
                 (font.stretch() == QFont::AnyStretch || font.stretch() == QFont::Unstretched);
        overhang = kOverhangHeights * metrics.height();
    }

    QFontMetricsF metrics;
    std::vector<float> advance;  // -1: not measured yet
    bool usable = false;
    qreal overhang = 0;
};

OneLineCheck::OneLineCheck() = default;
OneLineCheck::~OneLineCheck() = default;

void OneLineCheck::set_line(qreal width, qreal tab_stop, QPaintDevice* device) {
    width_ = width;
    tab_stop_ = tab_stop;
    if (device != device_) {
        device_ = device;
        fonts_.clear();
    }
}

OneLineCheck::Measures* OneLineCheck::measures_for(const QFont& font) {
    for (const auto& [known, measures] : fonts_) {
        if (known == font) {
            return measures.get();
        }
    }
    if (fonts_.size() >= 32) {
        fonts_.clear();
    }
    fonts_.emplace_back(font, std::make_unique<Measures>(font, device_));
    return fonts_.back().second.get();
}

bool OneLineCheck::fits(const QTextBlock& block, QStringView text) {
    const bool limited = width_ > 0;
    qreal used = 0;
    qreal overhang = 0;
    int format_index = -1;
    Measures* measures = nullptr;
    const int base = block.position();
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid()) {
            continue;
        }
        if (fragment.charFormatIndex() != format_index || measures == nullptr) {
            format_index = fragment.charFormatIndex();
            const QTextCharFormat format = fragment.charFormat();
            if (format.objectType() != QTextFormat::NoObject) {
                return false;
            }
            measures = measures_for(format.font());
            if (!measures->usable) {
                return false;
            }
            overhang = std::max(overhang, measures->overhang);
        }
        const qsizetype from = fragment.position() - base;
        const qsizetype to = from + fragment.length();
        if (from < 0 || to > text.size()) {
            return false;
        }
        for (qsizetype i = from; i < to; ++i) {
            const char16_t c = text[i].unicode();
            if (!simple(c)) {
                return false;
            }
            if (c == u'\t') {
                if (tab_stop_ <= 0) {
                    return false;
                }
                used += tab_stop_;  // a tab reaches the next stop, at most this far
                continue;
            }
            float& advance = measures->advance[c];
            if (advance < 0) {
                advance = float(measures->metrics.horizontalAdvance(QChar(c)));
            }
            used += advance;
        }
        if (limited && used * kWidening + overhang > width_) {
            return false;
        }
    }
    return !limited || used * kWidening + overhang <= width_;
}

}  // namespace kalvane
