#pragma once
// The RTF control words the reader knows, and what each stands for.

#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace kalvane::rtf_words {

enum class Kw : std::uint8_t {
    kSkipDest,
    kFontTable,
    kColorTable,
    kAnsi,
    kMac,
    kPc,
    kPca,
    kAnsiCpg,
    kDeff,
    kUc,
    kU,
    kPlain,
    kBold,
    kItalic,
    kUnderline,
    kUnderlineNone,
    kStrike,
    kFont,
    kFontSize,
    kColor,
    kHidden,
    kPard,
    kAlignLeft,
    kAlignRight,
    kAlignCenter,
    kAlignJustify,
    kLeftIndent,
    kRightIndent,
    kFirstIndent,
    kInTable,
    kItap,
    kCharset,
    kCpg,
    kRed,
    kGreen,
    kBlue,
    kPar,
    kBreak,
    kCell,
    kRow,
    kChar,
    kBin,
    kListText,
    kField,
    kFieldInst,
    kFieldResult,
};

struct KwInfo {
    Kw kw;
    char16_t ch = 0;  // kChar
};

// Every control word the reader acts on or skips, by name.
const std::unordered_map<std::string_view, KwInfo>& keywords();

}  // namespace kalvane::rtf_words
