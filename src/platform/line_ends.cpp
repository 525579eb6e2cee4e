#include "platform/line_ends.h"

#include <algorithm>
#include <cstring>

namespace kalvane {

namespace {

// Characters of a line's end that its tail key covers.
constexpr qsizetype kTailChars = 16;
// Stretches of at most this many cells (lines of one side times the other's) are lined up
// exactly.
constexpr qsizetype kExactCells = 1 << 16;

std::uint64_t mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    return h;
}

// Four characters at a time; only the style a break gets rides on it, never a character.
std::uint64_t hash_units(const char16_t* p, qsizetype n) {
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ std::uint64_t(n);
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        std::uint64_t w;
        std::memcpy(&w, p + i, sizeof w);
        h = (h ^ w) * 0x9FB21C651E98DF25ULL;
        h ^= h >> 29;
    }
    std::uint64_t w = 0;
    std::memcpy(&w, p + i, std::size_t(n - i) * sizeof(char16_t));
    return mix(h ^ w);
}

// The longest common subsequence of a[0, n) and b[0, m), n * m small, appended to out with
// offsets a0 and b0.
void exact_line_up(const std::uint64_t* a, qsizetype n, const std::uint64_t* b, qsizetype m,
                   qsizetype a0, qsizetype b0, std::vector<LinePair>& out) {
    // length[i][j]: of the common subsequence of a[i, n) and b[j, m).
    const qsizetype w = m + 1;
    std::vector<std::uint16_t> length(std::size_t((n + 1) * w), 0);
    for (qsizetype i = n - 1; i >= 0; --i) {
        for (qsizetype j = m - 1; j >= 0; --j) {
            length[i * w + j] = a[i] == b[j]
                                    ? std::uint16_t(length[(i + 1) * w + j + 1] + 1)
                                    : std::max(length[(i + 1) * w + j], length[i * w + j + 1]);
        }
    }
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < n && j < m) {
        if (a[i] == b[j]) {
            out.push_back({a0 + i++, b0 + j++});
        } else if (length[(i + 1) * w + j] >= length[i * w + j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
}

struct Range {
    qsizetype a0, a1, b0, b1;
};

// The keys that occur once in a[r.a0, r.a1) and once in b[r.b0, r.b1), as pairs in a's order,
// reduced to their longest chain that is increasing in b too.
std::vector<LinePair> anchors(const std::uint64_t* a, const std::uint64_t* b, const Range& r) {
    // An open-addressed table of a's keys: they are hashes, so their low bits spread.
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t at_b = 0;  // from r.b0
        std::uint8_t in_a = 0;   // 0, 1 or 2 for more
        std::uint8_t in_b = 0;
    };
    std::size_t size = 16;
    while (size < std::size_t(r.a1 - r.a0) * 2) {
        size *= 2;
    }
    std::vector<Slot> table(size);
    const auto slot = [&](std::uint64_t key, bool add) -> Slot* {
        for (std::size_t k = std::size_t(key) & (size - 1);; k = (k + 1) & (size - 1)) {
            Slot& s = table[k];
            if (s.in_a == 0) {
                if (!add) {
                    return nullptr;
                }
                s.key = key;
                return &s;
            }
            if (s.key == key) {
                return &s;
            }
        }
    };
    for (qsizetype i = r.a0; i < r.a1; ++i) {
        Slot* s = slot(a[i], true);
        s->in_a = std::uint8_t(std::min(s->in_a + 1, 2));
    }
    for (qsizetype j = r.b0; j < r.b1; ++j) {
        if (Slot* s = slot(b[j], false)) {
            if (s->in_b++ == 0) {
                s->at_b = std::uint32_t(j - r.b0);
            }
            s->in_b = std::min<std::uint8_t>(s->in_b, 2);
        }
    }
    std::vector<LinePair> unique;
    for (qsizetype i = r.a0; i < r.a1; ++i) {
        const Slot* s = slot(a[i], false);
        if (s->in_a == 1 && s->in_b == 1) {
            unique.push_back({i, r.b0 + qsizetype(s->at_b)});
        }
    }
    // Longest increasing run of b offsets (patience sorting): ends[k] is the index in unique
    // of the smallest last b of a chain of k + 1.
    std::vector<qsizetype> ends;
    std::vector<qsizetype> before(unique.size(), -1);
    for (qsizetype k = 0; k < qsizetype(unique.size()); ++k) {
        const auto at = std::lower_bound(ends.begin(), ends.end(), unique[k].b,
                                         [&](qsizetype e, qsizetype v) { return unique[e].b < v; });
        if (at != ends.begin()) {
            before[k] = *(at - 1);
        }
        if (at == ends.end()) {
            ends.push_back(k);
        } else {
            *at = k;
        }
    }
    std::vector<LinePair> chain;
    for (qsizetype k = ends.empty() ? -1 : ends.back(); k >= 0; k = before[k]) {
        chain.push_back(unique[k]);
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// For the lines of b[b0, b1), which an edit made of a[a0, a1), the old lines whose breaks they
// keep. As many lines as before: each keeps the one in its place (lines rewritten, a Replace
// All). Otherwise the last keeps the last (a break typed into a line, lines joined, a paste
// into a line, a deletion over several lines all leave the break after the edit where it was)
// and the others are new.
void pair_stretch(std::vector<qsizetype>& partner, qsizetype a0, qsizetype a1, qsizetype b0,
                  qsizetype b1) {
    if (a1 - a0 == b1 - b0) {
        for (qsizetype k = 0; k < a1 - a0; ++k) {
            partner[b0 + k] = a0 + k;
        }
    } else if (a1 > a0 && b1 > b0) {
        partner[b1 - 1] = a1 - 1;
    }
}

}  // namespace

LineKeys LineKeys::of(QStringView text) {
    LineKeys k;
    const auto* p = reinterpret_cast<const char16_t*>(text.utf16());
    qsizetype from = 0;
    for (;;) {
        const qsizetype nl = text.indexOf(u'\n', from);
        const qsizetype end = nl < 0 ? text.size() : nl;
        const qsizetype n = end - from;
        const qsizetype t = std::min(n, kTailChars);
        k.whole.push_back(hash_units(p + from, n));
        k.tail.push_back(n == t ? k.whole.back() : hash_units(p + end - t, t));
        if (nl < 0) {
            break;
        }
        from = nl + 1;
    }
    return k;
}

LineEndTable::LineEndTable(LineKeys keys, std::vector<LineEnd> styles)
    : keys_(std::move(keys)), styles_(std::move(styles)) {}

std::shared_ptr<const LineEndTable> LineEndTable::make(LineKeys keys, std::vector<LineEnd> styles,
                                                       LineEnd main) {
    if (std::all_of(styles.begin(), styles.end(), [main](LineEnd s) { return s == main; })) {
        return nullptr;
    }
    return std::make_shared<const LineEndTable>(std::move(keys), std::move(styles));
}

std::vector<LineEnd> LineEndTable::styles_for(const LineKeys& keys, LineEnd main) const {
    const qsizetype old_lines = keys_.lines();
    const qsizetype new_lines = keys.lines();
    std::vector<qsizetype> partner(std::size_t(new_lines), -1);
    // Between two lines that are still there, an edited stretch: its lines go with old ones of
    // the same end first (an edit inside a line leaves its end), then as pair_stretch says.
    const auto fill = [&](qsizetype a0, qsizetype a1, qsizetype b0, qsizetype b1) {
        if (a0 == a1 || b0 == b1) {
            return;
        }
        qsizetype qa = a0;
        qsizetype qb = b0;
        for (const LinePair& p :
             line_up(keys_.tail.data() + a0, a1 - a0, keys.tail.data() + b0, b1 - b0)) {
            pair_stretch(partner, qa, a0 + p.a, qb, b0 + p.b);
            partner[b0 + p.b] = a0 + p.a;
            qa = a0 + p.a + 1;
            qb = b0 + p.b + 1;
        }
        pair_stretch(partner, qa, a1, qb, b1);
    };
    qsizetype qa = 0;
    qsizetype qb = 0;
    for (const LinePair& p : line_up(keys_.whole.data(), old_lines, keys.whole.data(), new_lines)) {
        fill(qa, p.a, qb, p.b);
        partner[p.b] = p.a;
        qa = p.a + 1;
        qb = p.b + 1;
    }
    fill(qa, old_lines, qb, new_lines);

    // The last line has no break after it, in either text.
    std::vector<LineEnd> out(std::size_t(std::max<qsizetype>(0, new_lines - 1)), main);
    for (qsizetype j = 0; j + 1 < new_lines; ++j) {
        const qsizetype i = partner[j];
        if (i >= 0 && i + 1 < old_lines) {
            out[j] = styles_[i];
        }
    }
    return out;
}

std::vector<LinePair> line_up(const std::uint64_t* a, qsizetype na, const std::uint64_t* b,
                              qsizetype nb) {
    std::vector<LinePair> out;
    std::vector<Range> todo{{0, na, 0, nb}};
    qsizetype work = 0;
    const qsizetype budget = 8 * (na + nb) + (1 << 20);
    while (!todo.empty()) {
        Range r = todo.back();
        todo.pop_back();
        while (r.a0 < r.a1 && r.b0 < r.b1 && a[r.a0] == b[r.b0]) {
            out.push_back({r.a0++, r.b0++});
        }
        while (r.a0 < r.a1 && r.b0 < r.b1 && a[r.a1 - 1] == b[r.b1 - 1]) {
            out.push_back({--r.a1, --r.b1});
        }
        const qsizetype n = r.a1 - r.a0;
        const qsizetype m = r.b1 - r.b0;
        if (n == 0 || m == 0) {
            continue;
        }
        if (n <= kExactCells / m) {
            exact_line_up(a + r.a0, n, b + r.b0, m, r.a0, r.b0, out);
            continue;
        }
        if (work > budget) {
            continue;
        }
        work += n + m;
        const std::vector<LinePair> chain = anchors(a, b, r);
        qsizetype qa = r.a0;
        qsizetype qb = r.b0;
        for (const LinePair& p : chain) {
            todo.push_back({qa, p.a, qb, p.b});
            out.push_back(p);
            qa = p.a + 1;
            qb = p.b + 1;
        }
        if (!chain.empty()) {
            todo.push_back({qa, r.a1, qb, r.b1});
        }
    }
    std::sort(out.begin(), out.end(),
              [](const LinePair& x, const LinePair& y) { return x.a < y.a; });
    return out;
}

void keep_breaks_apart(QStringView text, std::vector<LineEnd>& styles) {
    qsizetype previous = -2;
    std::size_t k = 0;
    for (qsizetype i = text.indexOf(u'\n'); i >= 0 && k < styles.size();
         i = text.indexOf(u'\n', i + 1), ++k) {
        if (i == previous + 1 && k > 0 && styles[k - 1] == LineEnd::Cr &&
            styles[k] == LineEnd::Lf) {
            styles[k] = LineEnd::CrLf;
        }
        previous = i;
    }
}

QString with_line_ends(QStringView text, LineEnd main, const std::vector<LineEnd>& styles) {
    if (styles.empty() && (main == LineEnd::Lf || !text.contains(u'\n'))) {
        return text.toString();
    }
    if (styles.empty() && main == LineEnd::Cr) {
        QString out = text.toString();
        return out.replace(u'\n', u'\r');
    }
    const auto style = [&](qsizetype k) { return styles.empty() ? main : styles[std::size_t(k)]; };
    const qsizetype pairs = styles.empty()
                                ? text.count(u'\n')
                                : std::count(styles.begin(), styles.end(), LineEnd::CrLf);
    // Written into a buffer of the final size, a line at a time.
    QString out(text.size() + pairs, Qt::Uninitialized);
    const char16_t* p = text.utf16();
    auto* d = reinterpret_cast<char16_t*>(out.data());
    qsizetype from = 0;
    qsizetype k = 0;
    for (qsizetype i = text.indexOf(u'\n'); i >= 0; i = text.indexOf(u'\n', i + 1), ++k) {
        std::memcpy(d, p + from, std::size_t(i - from) * sizeof(char16_t));
        d += i - from;
        switch (style(k)) {
            case LineEnd::Lf:
                *d++ = u'\n';
                break;
            case LineEnd::CrLf:
                *d++ = u'\r';
                *d++ = u'\n';
                break;
            case LineEnd::Cr:
                *d++ = u'\r';
                break;
        }
        from = i + 1;
    }
    std::memcpy(d, p + from, std::size_t(text.size() - from) * sizeof(char16_t));
    return out;
}

LineEnd main_line_end(const std::vector<LineEnd>& styles, LineEnd fallback) {
    if (styles.empty()) {
        return fallback;
    }
    qsizetype counts[3] = {0, 0, 0};
    for (const LineEnd s : styles) {
        ++counts[int(s)];
    }
    int best = int(styles.front());
    for (int k = 0; k < 3; ++k) {
        if (counts[k] > counts[best]) {
            best = k;
        }
    }
    return LineEnd(best);
}

SplitText split_line_ends(QStringView text) {
    SplitText out;
    out.text.reserve(text.size());
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r') {
            continue;
        }
        out.text.append(text.sliced(from, i - from));
        out.text.append(u'\n');
        if (c == u'\n') {
            out.styles.push_back(LineEnd::Lf);
        } else if (i + 1 < text.size() && text[i + 1] == u'\n') {
            out.styles.push_back(LineEnd::CrLf);
            ++i;
        } else {
            out.styles.push_back(LineEnd::Cr);
        }
        from = i + 1;
    }
    out.text.append(text.sliced(from));
    return out;
}

}  // namespace kalvane
