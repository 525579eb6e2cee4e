/*
 * Finds a needle by testing two of its characters first and comparing in full only where both can
 * match. find_text picks the two rarest positions of the needle, variants_of lists the characters
 * that may stand there, and a scan walks the starting places upwards, sixteen, eight or one at a
 * time, passing the hits to Matcher. Since places are tried in rising order, the first match
 * accepted is the leftmost one. Needles that give no usable filter go to find_text_simple, which
 * has to return the same offsets.
 */
#include "platform/text_search.h"

#include <QChar>
#include <QString>
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// The AVX2 scan is chosen at run time by has_avx2(); the SSE2 scan is used without a test.
#define KALVANE_X86_SIMD 1
#endif

namespace kalvane {
namespace {

bool is_surrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// Every BMP character whose simple case folding differs from itself, as (folding, character),
// sorted, so that the characters that compare equal to a given one ignoring case can be listed.
const std::vector<std::pair<char16_t, char16_t>>& fold_pairs() {
    // Built on the first call that ignores case, by folding the whole BMP once. Sorting by folding
    // puts the characters that fold alike next to each other, which variants_of relies on.
    static const std::vector<std::pair<char16_t, char16_t>> pairs = [] {
        std::vector<std::pair<char16_t, char16_t>> v;
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) {
                continue;
            }
            const char32_t f = QChar::toCaseFolded(c);
            if (f != c && f < 0x10000) {
                v.emplace_back(char16_t(f), char16_t(c));
            }
        }
        std::sort(v.begin(), v.end());
        return v;
    }();
    return pairs;
}

// A character position of the needle and the haystack characters that can stand there.
struct Filter {
    qsizetype offset = 0;
    int count = 0;
    std::array<char16_t, 4> chars{};
};

// Fills f with the characters that match c; false when there are too many to test at once.
bool variants_of(char16_t c, bool match_case, Filter& f) {
    // For 'k' ignoring case this gives 'k', 'K' and the Kelvin sign U+212A, three of the four
    // places. When it returns false, f may be partly filled and must not be used.
    f.count = 0;
    if (match_case) {
        f.chars[f.count++] = c;
        return true;
    }
    const char16_t folded = char16_t(QChar::toCaseFolded(char32_t(c)));
    if (QChar::toCaseFolded(char32_t(folded)) == folded) {
        f.chars[f.count++] = folded;
    }
    const auto& pairs = fold_pairs();
    // The second member 0 is the smallest possible, so the search lands on the first pair with
    // this folding.
    auto it = std::lower_bound(pairs.begin(), pairs.end(), std::make_pair(folded, char16_t(0)));
    for (; it != pairs.end() && it->first == folded; ++it) {
        if (f.count == int(f.chars.size())) {
            return false;
        }
        f.chars[f.count++] = it->second;
    }
    return f.count > 0;
}

// Rough rarity of a character in HTML source, lower is rarer: the filters sit on the rarest
// characters of the needle so that few places need a full comparison.
int commonness(char16_t c) {
    // The values only rank characters against each other. A poor ranking costs extra comparisons
    // but cannot change what is found.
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

// Needs pos of at least 1. A surrogate without its partner is returned as it is, and does not
// count as a word character.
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

bool whole_word_at(QStringView text, qsizetype pos, qsizetype length) {
    // Looks only at the neighbours of the match: "cat" in "concat" fails on the 'n' before it, and
    // in "cats" on the 's' after it. The ends of the text count as boundaries.
    if (pos > 0 && is_word_char(code_point_before(text, pos))) {
        return false;
    }
    const qsizetype end = pos + length;
    return end >= text.size() || !is_word_char(code_point_at(text, end));
}

struct Matcher {
    QStringView text;
    QStringView needle;
    TextSearch how;

    // Needs pos + needle.size() to lie within text; the scans keep to this by stopping at last.
    bool operator()(qsizetype pos) const {
        const QStringView here = text.sliced(pos, needle.size());
        const bool equal =
            how.match_case ? std::memcmp(here.data(), needle.data(), size_t(needle.size()) * 2) == 0
                           : here.compare(needle, Qt::CaseInsensitive) == 0;
        return equal && (!how.whole_word || whole_word_at(text, pos, needle.size()));
    }
};

bool filter_hit(const Filter& f, char16_t c) {
    for (int i = 0; i < f.count; ++i) {
        if (f.chars[i] == c) {
            return true;
        }
    }
    return false;
}

qsizetype scan_scalar(const char16_t* h, qsizetype k, qsizetype last, const Filter& a,
                      const Filter& b, const Matcher& match) {
    for (; k <= last; ++k) {
        if (filter_hit(a, h[k + a.offset]) && filter_hit(b, h[k + b.offset]) && match(k)) {
            return k;
        }
    }
    return -1;
}

#ifdef KALVANE_X86_SIMD

// Reads chars[0] without looking at count, so the filter must hold at least one character, as it
// does whenever variants_of returns true.
__m128i equal_any_sse2(__m128i x, const Filter& f) {
    __m128i m = _mm_cmpeq_epi16(x, _mm_set1_epi16(short(f.chars[0])));
    for (int i = 1; i < f.count; ++i) {
        m = _mm_or_si128(m, _mm_cmpeq_epi16(x, _mm_set1_epi16(short(f.chars[i]))));
    }
    return m;
}

// Tests eight starting places at a time on both filter characters; only places where both hit
// get the full comparison.
qsizetype scan_sse2(const char16_t* h, qsizetype k, qsizetype last, const Filter& a,
                    const Filter& b, const Matcher& match) {
    // With k + 7 <= last, the highest index loaded is last + offset, which is still inside the
    // searched range because offset is less than the needle's length.
    for (; k + 7 <= last; k += 8) {
        const __m128i xa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + k + a.offset));
        const __m128i xb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + k + b.offset));
        // The byte mask has two bits for each 16-bit lane; 0x5555 keeps the lower one. A mask of
        // 0x0410 has bits 4 and 10 set, so lanes 2 and 5 are compared, the lower lane first.
        unsigned mask = unsigned(_mm_movemask_epi8(
                            _mm_and_si128(equal_any_sse2(xa, a), equal_any_sse2(xb, b)))) &
                        0x5555u;
        while (mask != 0) {
            const int lane = __builtin_ctz(mask) / 2;
            mask &= mask - 1;
            if (match(k + lane)) {
                return k + lane;
            }
        }
    }
    return scan_scalar(h, k, last, a, b, match);
}

__attribute__((target("avx2"))) __m256i equal_any_avx2(__m256i x, const Filter& f) {
    __m256i m = _mm256_cmpeq_epi16(x, _mm256_set1_epi16(short(f.chars[0])));
    for (int i = 1; i < f.count; ++i) {
        m = _mm256_or_si256(m, _mm256_cmpeq_epi16(x, _mm256_set1_epi16(short(f.chars[i]))));
    }
    return m;
}

// Must be called only when has_avx2() is true. With 45 starting places it takes two blocks of 16,
// then scan_sse2 takes one of 8 and scan_scalar the last 5.
__attribute__((target("avx2"))) qsizetype scan_avx2(const char16_t* h, qsizetype k, qsizetype last,
                                                    const Filter& a, const Filter& b,
                                                    const Matcher& match) {
    for (; k + 15 <= last; k += 16) {
        const __m256i xa = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h + k + a.offset));
        const __m256i xb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h + k + b.offset));
        unsigned mask = unsigned(_mm256_movemask_epi8(
                            _mm256_and_si256(equal_any_avx2(xa, a), equal_any_avx2(xb, b)))) &
                        0x55555555u;
        while (mask != 0) {
            const int lane = __builtin_ctz(mask) / 2;
            mask &= mask - 1;
            if (match(k + lane)) {
                return k + lane;
            }
        }
    }
    return scan_sse2(h, k, last, a, b, match);
}

bool has_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

#endif

}  // namespace

qsizetype find_text_simple(QStringView text, QStringView needle, qsizetype from, qsizetype to,
                           TextSearch how) {
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, text.size());
    if (needle.isEmpty() || to - from < needle.size()) {
        return -1;
    }
    const QStringView range = text.first(to);
    const Qt::CaseSensitivity cs = how.match_case ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The search resumes one character after a rejected place, not after the whole needle, so
    // overlapping occurrences are tried too.
    for (qsizetype pos = range.indexOf(needle, from, cs); pos >= 0;
         pos = range.indexOf(needle, pos + 1, cs)) {
        if (!how.whole_word || whole_word_at(text, pos, needle.size())) {
            return pos;
        }
    }
    return -1;
}

qsizetype find_text(QStringView text, QStringView needle, qsizetype from, qsizetype to,
                    TextSearch how) {
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, text.size());
    const qsizetype m = needle.size();
    // Also covers from beyond to. After this test from <= to - m holds, so there is at least one
    // starting place.
    if (m == 0 || to - from < m) {
        return -1;
    }

    // The two rarest positions of the needle become the filters.
    qsizetype best = -1;
    qsizetype second = -1;
    for (qsizetype i = 0; i < m; ++i) {
        const char16_t c = needle[i].unicode();
        // Half of a pair is no use as a filter when case is ignored: U+10400 folds to U+10428,
        // whose low half differs. A needle of surrogates alone leaves best at -1.
        if (is_surrogate(c)) {
            continue;
        }
        // For "table" the ranks are 85, 80, 46, 70 and 90, so best ends on the 'b' at offset 2 and
        // second on the 'l' at offset 3.
        if (best < 0 || commonness(c) < commonness(needle[best].unicode())) {
            second = best;
            best = i;
        } else if (second < 0 || commonness(c) < commonness(needle[second].unicode())) {
            second = i;
        }
    }
    Filter a;
    Filter b;
    if (best < 0 || !variants_of(needle[best].unicode(), how.match_case, a)) {
        return find_text_simple(text, needle, from, to, how);
    }
    a.offset = best;
    if (second < 0 || !variants_of(needle[second].unicode(), how.match_case, b)) {
        // A needle of one character has no second position. Testing the same filter twice changes
        // no result and lets the scans assume two.
        b = a;
    } else {
        b.offset = second;
    }

    const Matcher match{text, needle, how};
    const char16_t* h = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype last = to - m;  // last starting place
#ifdef KALVANE_X86_SIMD
    if (has_avx2()) {
        return scan_avx2(h, from, last, a, b, match);
    }
    return scan_sse2(h, from, last, a, b, match);
#else
    return scan_scalar(h, from, last, a, b, match);
#endif
}

}  // namespace kalvane
