#include "platform/text_decoding.h"

#include <cstdint>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kalvane {

namespace {

// A byte that stands for the same character in both charsets and needs no other care.
bool plain_byte(unsigned char b) {
    return b < 0x80 && b != '\n' && b != '\r' && b != 0;
}

#if !defined(__SSE2__)
// Whether one of the eight bytes of w is zero, LF, CR or has its high bit set.
bool has_unplain_byte(std::uint64_t w) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    const auto has_zero = [](std::uint64_t x) { return (x - kOnes) & ~x & kHigh; };
    return ((w & kHigh) | has_zero(w) | has_zero(w ^ (kOnes * '\n')) |
            has_zero(w ^ (kOnes * '\r'))) != 0;
}
#endif

// Copies the plain bytes at the start of p[0, n) to d as characters and returns how many there
// were. May write up to 16 characters more than it returns, so d needs room for n of them.
qsizetype copy_plain(const unsigned char* p, qsizetype n, char16_t* d) {
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_unpacklo_epi8(x, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 8), _mm_unpackhi_epi8(x, zero));
        // The high bit of a byte from 0x80 up marks it as well as the matches do.
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, lf), _mm_cmpeq_epi8(x, cr)),
                         _mm_or_si128(_mm_cmpeq_epi8(x, zero), x));
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0) {
            return i + __builtin_ctz(unsigned(mask));
        }
    }
#else
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, sizeof w);
        if (has_unplain_byte(w)) {
            break;
        }
        for (int k = 0; k < 8; ++k) {
            d[i + k] = p[i + k];
        }
    }
#endif
    for (; i < n && plain_byte(p[i]); ++i) {
        d[i] = p[i];
    }
    return i;
}

char16_t stand_in(char32_t c) {
    for (std::size_t k = 0; k < std::size(kSpecials); ++k) {
        if (c == kSpecials[k]) {
            return char16_t(kSpecialBase + k);
        }
    }
    return char16_t(c);
}

void count_break(BreakCounts& b, int style) {
    qsizetype* const counts[3] = {&b.lf, &b.crlf, &b.cr};
    ++*counts[style];
    if (b.first < 0) {
        b.first = style;
    }
    if (!b.styles.empty()) {
        b.styles.push_back(LineEnd(style));
    } else if (style != b.first) {
        // The first break of another style: the ones before were all the first's.
        b.styles.assign(std::size_t(b.lf + b.crlf + b.cr - 1), LineEnd(b.first));
        b.styles.push_back(LineEnd(style));
    }
}

// Every unpaired surrogate of text as its two stand-ins; text itself when it has none.
QString escape_lone_surrogates(QString text) {
    const qsizetype n = text.size();
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const auto lone_at = [&](qsizetype i) {
        const char16_t c = p[i];
        if (QChar::isHighSurrogate(c)) {
            return i + 1 >= n || !QChar::isLowSurrogate(p[i + 1]);
        }
        return QChar::isLowSurrogate(c) && (i == 0 || !QChar::isHighSurrogate(p[i - 1]));
    };
    qsizetype lone = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (QChar::isSurrogate(p[i]) && lone_at(i)) {
            ++lone;
        }
    }
    if (lone == 0) {
        return text;
    }
    QString out(n + lone, Qt::Uninitialized);
    auto* d = reinterpret_cast<char16_t*>(out.data());
    qsizetype o = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (QChar::isSurrogate(c) && lone_at(i)) {
            d[o++] = char16_t(kLoneSurrogateHigh + ((c - 0xD800) >> 6));
            d[o++] = char16_t(kLoneSurrogateLow + ((c - 0xD800) & 0x3F));
        } else {
            d[o++] = c;
        }
    }
    return out;
}

// The UTF-8 sequence that starts with p[0] (at least 0x80) in p[0, n): its code point and
// length, or a length of 0 when it is ill-formed.
int utf8_sequence(const unsigned char* p, qsizetype n, char32_t* cp) {
    const unsigned char b = p[0];
    int extra = 0;
    char32_t c = 0;
    char32_t min = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        extra = 1;
        c = b & 0x1F;
        min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        extra = 2;
        c = b & 0x0F;
        min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        extra = 3;
        c = b & 0x07;
        min = 0x10000;
    }
    bool ok = extra > 0 && n > extra;
    for (int k = 1; ok && k <= extra; ++k) {
        ok = (p[k] & 0xC0) == 0x80;
        c = (c << 6) | (p[k] & 0x3F);
    }
    ok = ok && c >= min && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    *cp = c;
    return ok ? extra + 1 : 0;
}

}  // namespace

DecodePass decode_bytes(QByteArrayView bytes, ByteCharset charset) {
    DecodePass r;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    if (n == 0) {
        return r;
    }
    // No byte gives more than one character (a four-byte sequence gives two), so the text
    // never overtakes the bytes: the write position stays at or behind the read position.
    r.text = QString(n, Qt::Uninitialized);
    auto* d = reinterpret_cast<char16_t*>(r.text.data());
    const bool utf8 = charset == ByteCharset::Utf8;
    qsizetype i = 0;
    qsizetype o = 0;
    qsizetype lines = 1;
    while (i < n) {
        const qsizetype run = copy_plain(p + i, n - i, d + o);
        i += run;
        o += run;
        if (i >= n) {
            break;
        }
        const unsigned char b = p[i];
        if (b == '\n' || b == '\r') {
            const bool pair = b == '\r' && i + 1 < n && p[i + 1] == '\n';
            count_break(r.breaks, b == '\n' ? 0 : pair ? 1 : 2);
            d[o++] = u'\n';
            i += pair ? 2 : 1;
            ++lines;
            continue;
        }
        if (b == 0) {
            r.nul = true;
            d[o++] = 0;
            ++i;
            continue;
        }
        if (!utf8) {
            d[o++] = b <= 0x9F ? kCp1252High[b - 0x80] : char16_t(b);
            ++i;
            continue;
        }
        char32_t cp = 0;
        const int length = utf8_sequence(p + i, n - i, &cp);
        if (length == 0) {
            if (r.invalid++ == 0) {
                r.first_invalid_line = int(lines);
            }
            d[o++] = char16_t(kInvalidByteBase + b);
            ++i;
            continue;
        }
        ++r.multibyte;
        if (cp >= 0x10000) {
            d[o++] = QChar::highSurrogate(cp);
            d[o++] = QChar::lowSurrogate(cp);
        } else {
            d[o++] = stand_in(cp);
        }
        i += length;
    }
    r.text.truncate(o);
    return r;
}

DecodePass settle_decoded(QString text, bool lone_surrogates) {
    DecodePass r;
    if (text.isEmpty()) {
        return r;
    }
    r.text = lone_surrogates ? escape_lone_surrogates(std::move(text)) : std::move(text);
    const qsizetype n = r.text.size();
    auto* d = reinterpret_cast<char16_t*>(r.text.data());
    qsizetype o = 0;
    for (qsizetype i = 0; i < n;) {
        const char16_t c = d[i];
        if (c == u'\n' || c == u'\r') {
            const bool pair = c == u'\r' && i + 1 < n && d[i + 1] == u'\n';
            count_break(r.breaks, c == u'\n' ? 0 : pair ? 1 : 2);
            d[o++] = u'\n';
            i += pair ? 2 : 1;
            continue;
        }
        r.nul = r.nul || c == 0;
        d[o++] = stand_in(c);
        ++i;
    }
    r.text.truncate(o);
    return r;
}

}  // namespace kalvane
