#pragma once
// Splits RTF bytes into groups, control words, control symbols, \'hh escapes and runs of
// text. Never reads past the end and never fails: whatever the bytes, it ends with kEnd.

#include <QtGlobal>
#include <cstdint>
#include <string_view>

namespace kalvane {

struct RtfToken {
    enum Kind { kEnd, kGroupStart, kGroupEnd, kWord, kSymbol, kHex, kText };
    Kind kind = kEnd;
    std::string_view word;  // kWord: the letters; kText: the bytes
    bool has_param = false;
    std::int32_t param = 0;  // kWord: the parameter, saturated to 32 bits
    char symbol = 0;         // kSymbol: the character after the backslash
    unsigned char byte = 0;  // kHex
};

class RtfTokenizer {
  public:
    RtfTokenizer(const char* data, qsizetype size) : p_(data), end_(data + size) {}

    RtfToken next();
    // Passes over the data of \binN.
    void skip_bytes(std::int64_t count);
    bool at_end() const { return p_ >= end_; }

  private:
    const char* p_;
    const char* end_;
};

}  // namespace kalvane
