/*
 * Splits RTF input into tokens, one per call, by moving a cursor toward the end of a byte range.
 * Group marks, control words, symbols, hex escapes and text runs each come back as one token, and
 * bare line ends vanish. Word and text tokens are views into the input rather than copies, so that
 * buffer must outlive them. The caller can also move the same cursor past raw bytes between
 * tokens.
 */
#include "rtf/rtf_tokenizer.h"

#include <limits>

namespace kalvane {

namespace {

inline bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

inline int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Control words longer than this are not RTF; the rest of the letters still belong to it.
constexpr std::size_t kMaxWord = 32;

}  // namespace

RtfToken RtfTokenizer::next() {
    RtfToken t;
    while (p_ < end_) {
        const char c = *p_;
        if (c == '{') {
            ++p_;
            t.kind = RtfToken::kGroupStart;
            return t;
        }
        if (c == '}') {
            ++p_;
            t.kind = RtfToken::kGroupEnd;
            return t;
        }
        if (c == '\r' || c == '\n') {
            ++p_;  // line ends in RTF are only for transport
            continue;
        }
        if (c == '\\') {
            ++p_;
            if (p_ >= end_) {
                t.kind = RtfToken::kEnd;
                return t;
            }
            const char d = *p_;
            if (is_letter(d)) {
                const char* start = p_;
                while (p_ < end_ && is_letter(*p_)) {
                    ++p_;
                }
                std::size_t length = static_cast<std::size_t>(p_ - start);
                t.kind = RtfToken::kWord;
                // The cursor is already past all the letters, so cutting the view cannot leak the
                // surplus into the next text token.
                t.word = std::string_view(start, length < kMaxWord ? length : kMaxWord);
                bool negative = false;
                // A minus counts only when a digit follows; otherwise it stays in the input and
                // starts the next text run.
                if (p_ + 1 < end_ && *p_ == '-' && is_digit(p_[1])) {
                    negative = true;
                    ++p_;
                }
                if (p_ < end_ && is_digit(*p_)) {
                    std::int64_t value = 0;
                    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
                    while (p_ < end_ && is_digit(*p_)) {
                        // Checking before multiplying keeps the value within 64 bits, while later
                        // digits are still consumed. 99999999999 stops growing at 9999999999 and
                        // is clamped to 2147483647, or its negative.
                        if (value <= kLimit) {
                            value = value * 10 + (*p_ - '0');
                        }
                        ++p_;
                    }
                    if (value > kLimit) {
                        value = kLimit;
                    }
                    t.has_param = true;
                    t.param = static_cast<std::int32_t>(negative ? -value : value);
                }
                if (p_ < end_ && *p_ == ' ') {
                    ++p_;  // the delimiting space belongs to the word
                }
                return t;
            }
            if (d == '\'') {
                ++p_;
                const int hi = p_ < end_ ? hex_value(*p_) : -1;
                const int lo = p_ + 1 < end_ ? hex_value(p_[1]) : -1;
                if (hi < 0 || lo < 0) {
                    // With \'4g the 4 is dropped and g becomes text; if the first digit is bad
                    // nothing is skipped, so a brace there still counts.
                    p_ += hi < 0 ? 0 : 1;  // a broken escape is dropped with its digit
                    continue;
                }
                p_ += 2;
                t.kind = RtfToken::kHex;
                // For example, \'e4 gives 14 * 16 + 4 = 228.
                t.byte = static_cast<unsigned char>(hi * 16 + lo);
                return t;
            }
            ++p_;
            // For a backslash before CR LF, only the CR is taken here; the next call skips the LF,
            // so one paragraph results.
            if (d == '\r' || d == '\n') {
                t.kind = RtfToken::kWord;
                t.word = "par";
                return t;
            }
            t.kind = RtfToken::kSymbol;
            t.symbol = d;
            return t;
        }
        const char* start = p_;
        while (p_ < end_) {
            const char e = *p_;
            if (e == '{' || e == '}' || e == '\\' || e == '\r' || e == '\n') {
                break;
            }
            ++p_;
        }
        t.kind = RtfToken::kText;
        t.word = std::string_view(start, static_cast<std::size_t>(p_ - start));
        return t;
    }
    t.kind = RtfToken::kEnd;
    return t;
}

void RtfTokenizer::skip_bytes(std::int64_t count) {
    if (count <= 0) {
        return;
    }
    // Clamping to what is left keeps an oversized count from moving the cursor beyond the end.
    const std::int64_t left = end_ - p_;
    p_ += count < left ? count : left;
}

}  // namespace kalvane
