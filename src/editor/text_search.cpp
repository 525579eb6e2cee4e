/*
 * Finds a needle in UTF-16 text by first scanning a parallel array of one-byte case-folded keys
 * and comparing the real characters only where two chosen keys agree. find_text picks two needle
 * positions as a filter and hands them, with a Matcher, to the widest scan the processor supports;
 * each vector scan passes its leftover starts to the next narrower one. Key equality is a
 * necessary condition and never proof, so the Matcher decides in both case modes. Needles made of
 * surrogates alone, and keys whose length differs from the text's, go to find_text_simple.
 */
#include "editor/text_search.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KALVANE_X86_SIMD 1
#endif

namespace kalvane {
namespace {

bool is_surrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// Built once, on the first call. Setting the high bit keeps hashed keys apart from ASCII ones:
// U+00C9 and U+00E9 both fold to 0xE9 and get key 0xE8. Surrogates stay unfolded because case
// can't be told from half a pair.
const std::array<char, 0x10000>& key_table() {
    static const std::array<char, 0x10000> table = [] {
        std::array<char, 0x10000> t{};
        for (char32_t c = 0; c < 0x10000; ++c) {
            const char32_t f = is_surrogate(char16_t(c)) ? c : QChar::toCaseFolded(c);
            t[c] = f < 0x80 ? char(f) : char(0x80 | ((f ^ (f >> 7) ^ (f >> 14)) & 0x7F));
        }
        return t;
    }();
    return table;
}

// Rough rarity of a character in HTML source, lower is rarer: the filters sit on rare
// characters of the needle so that few places need a full comparison.
int commonness(char16_t c) {
    if (c >= 'A' && c <= 'Z') {
        c = char16_t(c - 'A' + 'a');
    }
    switch (c) {
        case ' ':
            return 100;
        case 'e':
            return 90;
        case 't':
        case '<':
        case '>':
            return 85;
        case 'a':
            return 80;
        case 'o':
        case 'i':
        case 'n':
        case 's':
        case 'r':
            return 76;
        case '"':
        case '=':
        case 'h':
        case 'l':
            return 70;
        case 'd':
        case 'c':
        case 'p':
        case '/':
            return 64;
        case 'u':
        case 'm':
        case '\n':
            return 56;
        case 'f':
        case 'g':
        case 'w':
        case 'y':
        case 'b':
        case '.':
            return 46;
        case ',':
        case 'v':
        case 'k':
        case '-':
        case '\t':
            return 36;
        default:
            break;
    }
    if (c >= '0' && c <= '9') {
        return 32;
    }
    return c < 0x80 ? 20 : 10;
}

// Needs pos >= 1. An unpaired surrogate is returned as it stands.
char32_t code_point_before(QStringView text, qsizetype pos) {
    const char16_t c = text[pos - 1].unicode();
    if (QChar::isLowSurrogate(c) && pos >= 2 && QChar::isHighSurrogate(text[pos - 2].unicode())) {
        return QChar::surrogateToUcs4(text[pos - 2].unicode(), c);
    }
    return c;
}

char32_t code_point_at(QStringView text, qsizetype pos) {
    const char16_t c = text[pos].unicode();
    if (QChar::isHighSurrogate(c) && pos + 1 < text.size() &&
        QChar::isLowSurrogate(text[pos + 1].unicode())) {
        return QChar::surrogateToUcs4(c, text[pos + 1].unicode());
    }
    return c;
}

bool is_word_char(char32_t c) {
    return c == '_' || QChar::isLetterOrNumber(c);
}

// The caller must keep pos + needle.size() within text. The cheap equality test runs first, so
// neighbouring characters are looked at only for real occurrences.
struct Matcher {
    QStringView text;
    QStringView needle;
    TextSearch how;

    bool operator()(qsizetype pos) const {
        const QStringView here = text.sliced(pos, needle.size());
        const bool equal =
            how.match_case ? std::memcmp(here.data(), needle.data(), size_t(needle.size()) * 2) == 0
                           : here.compare(needle, Qt::CaseInsensitive) == 0;
        return equal && (!how.whole_word || whole_word_at(text, pos, needle.size()));
    }
};

// Two positions of the needle and the keys that the text must have there.
struct Filter {
    // Both offsets are the same when the needle has just one character fit for filtering; the
    // second test then repeats the first.
    qsizetype offset_a = 0;
    qsizetype offset_b = 0;
    char key_a = 0;
    char key_b = 0;
};

// last is inclusive. Each offset is below the needle's length, so keys[k + offset] stays inside
// the searched range for k up to last.
qsizetype scan_scalar(const char* keys, qsizetype k, qsizetype last, const Filter& f,
                      const Matcher& match) {
    for (; k <= last; ++k) {
        if (keys[k + f.offset_a] == f.key_a && keys[k + f.offset_b] == f.key_b && match(k)) {
            return k;
        }
    }
    return -1;
}

#ifdef KALVANE_X86_SIMD

// Sixteen starting places at a time on both filter keys; only places where both hit get the
// full comparison.
qsizetype scan_sse2(const char* keys, qsizetype k, qsizetype last, const Filter& f,
                    const Matcher& match) {
    const __m128i a = _mm_set1_epi8(f.key_a);
    const __m128i b = _mm_set1_epi8(f.key_b);
    // All sixteen starts must be at or before last, which also keeps both loads inside keys,
    // whatever the offsets.
    for (; k + 15 <= last; k += 16) {
        const __m128i xa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + k + f.offset_a));
        const __m128i xb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + k + f.offset_b));
        unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(xa, a), _mm_cmpeq_epi8(xb, b))));
        // Bit i stands for start k + i, and the lowest bit is taken first, so the leftmost match
        // wins. A mask of binary 10100 tries k + 2, then k + 4.
        while (mask != 0) {
            const int lane = __builtin_ctz(mask);
            mask &= mask - 1;
            if (match(k + lane)) {
                return k + lane;
            }
        }
    }
    return scan_scalar(keys, k, last, f, match);
}

// The target attribute allows AVX2 instructions in this function alone, so it may be called only
// after has_avx2() returned true. Up to 31 starts remain for scan_sse2.
__attribute__((target("avx2"))) qsizetype scan_avx2(const char* keys, qsizetype k, qsizetype last,
                                                    const Filter& f, const Matcher& match) {
    const __m256i a = _mm256_set1_epi8(f.key_a);
    const __m256i b = _mm256_set1_epi8(f.key_b);
    for (; k + 31 <= last; k += 32) {
        const __m256i xa =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keys + k + f.offset_a));
        const __m256i xb =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keys + k + f.offset_b));
        unsigned mask = unsigned(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(xa, a), _mm256_cmpeq_epi8(xb, b))));
        while (mask != 0) {
            const int lane = __builtin_ctz(mask);
            mask &= mask - 1;
            if (match(k + lane)) {
                return k + lane;
            }
        }
    }
    return scan_sse2(keys, k, last, f, match);
}

bool has_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

#endif

}  // namespace

// The ends of the text count as word boundaries. Neighbours are read as whole code points, so a
// letter stored as a surrogate pair also blocks a match.
bool whole_word_at(QStringView text, qsizetype pos, qsizetype length) {
    if (pos > 0 && is_word_char(code_point_before(text, pos))) {
        return false;
    }
    const qsizetype end = pos + length;
    return end >= text.size() || !is_word_char(code_point_at(text, end));
}

char fold_key(char16_t c) {
    return key_table()[c];
}

QByteArray fold_keys(QStringView text) {
    const auto& table = key_table();
    // The bytes can stay uninitialized because the loop below writes each of them.
    QByteArray keys(text.size(), Qt::Uninitialized);
    char* out = keys.data();
    const char16_t* in = text.utf16();
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        out[i] = table[in[i]];
    }
    return keys;
}

qsizetype find_text_simple(QStringView text, QStringView needle, qsizetype from, qsizetype to,
                           TextSearch how) {
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, text.size());
    if (needle.isEmpty() || to - from < needle.size()) {
        return -1;
    }
    // Cutting the text at to makes indexOf reject matches that run past it, while whole_word_at
    // still gets the full text.
    const QStringView range = text.first(to);
    const Qt::CaseSensitivity cs = how.match_case ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Stepping by one keeps overlapping candidates: for whole word "a-a" in "xa-a-a", offset 1 is
    // refused because of the x, and offset 3 is found.
    for (qsizetype pos = range.indexOf(needle, from, cs); pos >= 0;
         pos = range.indexOf(needle, pos + 1, cs)) {
        if (!how.whole_word || whole_word_at(text, pos, needle.size())) {
            return pos;
        }
    }
    return -1;
}

qsizetype find_text(QStringView text, QByteArrayView keys, QStringView needle, qsizetype from,
                    qsizetype to, TextSearch how) {
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, text.size());
    const qsizetype m = needle.size();
    if (m == 0 || to - from < m) {
        return -1;
    }
    // Equal length is what keeps the scans in bounds. It doesn't show that the keys are current:
    // stale keys of the right length can hide matches.
    if (keys.size() != text.size()) {
        return find_text_simple(text, needle, from, to, how);
    }

    // The rarest character of the needle, and a second rare one, the farther from the first
    // the better: neighbours tend to come together.
    qsizetype a = -1;
    // Surrogates are passed over because their keys differ between cases: U+10400 and U+10428 are
    // equal ignoring case but have different low halves. On a tie the earlier position stays.
    for (qsizetype i = 0; i < m; ++i) {
        if (!is_surrogate(needle[i].unicode()) &&
            (a < 0 || commonness(needle[i].unicode()) < commonness(needle[a].unicode()))) {
            a = i;
        }
    }
    if (a < 0) {
        return find_text_simple(text, needle, from, to, how);
    }
    qsizetype b = a;
    int best = 0;
    for (qsizetype i = 0; i < m; ++i) {
        if (i == a || is_surrogate(needle[i].unicode())) {
            continue;
        }
        // Each step away from a lowers the score by 2, up to 40. In class=" the c (64) becomes a;
        // the quote six places on scores 70 - 12 = 58 and beats the adjacent l at 70 - 2 = 68.
        const int score = commonness(needle[i].unicode()) -
                          int(std::min<qsizetype>(2 * (i > a ? i - a : a - i), 40));
        // b == a means no candidate has been taken yet, so the first one is accepted whatever its
        // score.
        if (b == a || score < best) {
            b = i;
            best = score;
        }
    }
    const Filter filter{a, b, fold_key(needle[a].unicode()), fold_key(needle[b].unicode())};

    const Matcher match{text, needle, how};
    const qsizetype last = to - m;  // the last starting place
#ifdef KALVANE_X86_SIMD
    if (has_avx2()) {
        return scan_avx2(keys.data(), from, last, filter, match);
    }
    return scan_sse2(keys.data(), from, last, filter, match);
#else
    return scan_scalar(keys.data(), from, last, filter, match);
#endif
}

qsizetype find_text(QStringView text, QStringView needle, qsizetype from, qsizetype to,
                    TextSearch how) {
    // Keys are made for the whole text, even when the range is short, because find_text indexes
    // them by text offset. Repeated searches are cheaper with kept keys.
    const QByteArray keys = fold_keys(text);
    return find_text(text, keys, needle, from, to, how);
}

}  // namespace kalvane
