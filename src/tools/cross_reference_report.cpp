/*
 * Finds which files of a folder are mentioned in its pages and writes the result as a text table.
 * cross_reference_scan sorts the names, builds one MultiNameMatcher from them and hands it each
 * page's bytes; the matcher maps characters to small class numbers, walks its automaton once over
 * the page and gives back name indexes. Those indexes are positions in the sorted name list and in
 * the result's entries alike, so both must keep one order. A search writes the matcher's stamps
 * and generation, so one matcher serves one search at a time.
 */
#include "tools/cross_reference_report.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "platform/text_codec.h"

namespace kalvane {

namespace {

const QLatin1String kCrLf("\r\n");
const QLatin1String kNone("*** None ***");
constexpr int kColumn = 30;

// The lower case of every UTF-16 unit that lower-cases to exactly one unit; special[u] marks
// the units that do not (U+0130 and the surrogates), whose text is lower-cased whole instead.
struct LowerTable {
    std::vector<char16_t> lower;
    std::vector<std::uint8_t> special;
    LowerTable() : lower(0x10000), special(0x10000, 0) {
        for (int u = 0; u < 0x10000; ++u) {
            const QChar c{char16_t(u)};
            if (u < 0x80) {
                // ASCII is lowered by arithmetic, 'A' (65) to 'a' (97), without making a QString.
                lower[u] = (u >= 'A' && u <= 'Z') ? char16_t(u + 32) : char16_t(u);
            } else if (c.isSurrogate()) {
                lower[u] = char16_t(u);
                // A surrogate is half a character and has no lower case of its own; the mark sends
                // the whole text through QString::toLower, which sees the pair.
                special[u] = 1;
            } else {
                const QString full = QString(c).toLower();
                lower[u] = full.size() == 1 ? full[0].unicode() : char16_t(u);
                special[u] = full.size() == 1 ? 0 : 1;
            }
        }
    }
};

const LowerTable& lower_table() {
    static const LowerTable table;
    return table;
}

bool is_ascii(const QByteArray& bytes) {
    const char* p = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    std::uint64_t acc = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        acc |= w;
    }
    for (; i < n; ++i)
        acc |= std::uint8_t(p[i]);
    // A byte outside ASCII has its top bit set, and the OR keeps that bit wherever it occurred.
    // The tail bytes land in the lowest byte of acc, which the mask covers too: a single 0xE9 in
    // the tail leaves 0x80 behind.
    return (acc & 0x8080808080808080ULL) == 0;
}

}  // namespace

QString pad_right(QString s, int n) {
    while (s.size() < n)
        s += QLatin1Char(' ');
    return s;
}

std::vector<XrefName> xref_names(const QStringList& listing) {
    std::vector<XrefName> names;
    names.reserve(listing.size());
    for (const QString& name : listing) {
        if (!name.startsWith(QLatin1Char('~')))
            names.push_back({name.toLower(), name});
    }
    // The listed name breaks ties, so that names such as "A.htm" and "a.htm" come in a fixed
    // order; std::sort alone promises none for equal elements.
    std::sort(names.begin(), names.end(), [](const XrefName& a, const XrefName& b) {
        const int c = QStringView(a.lower).compare(QStringView(b.lower));
        if (c != 0)
            return c < 0;
        return QStringView(a.listed).compare(QStringView(b.listed)) < 0;
    });
    return names;
}

// --- the automaton ------------------------------------------------------------

MultiNameMatcher::MultiNameMatcher(const QStringList& lower_names, qsizetype dense_limit)
    : lower_(0x10000, 0), raw_(0x10000, 0) {
    // The alphabet: every unit that some name holds.
    for (const QString& name : lower_names) {
        for (QChar c : name) {
            // Classes are numbered from 1 by first appearance: the names "ab" and "bc" give a=1,
            // b=2, c=3 and leave classes_ at 4. Few classes keep the transition table narrow.
            if (raw_[c.unicode()] == 0)
                raw_[c.unicode()] = std::uint16_t(classes_++);
        }
    }
    const LowerTable& table = lower_table();
    // Both cases of a letter get the class of the lower-case one, so a scan with lower_ needs no
    // lower-cased copy of the text.
    for (int u = 0; u < 0x10000; ++u)
        lower_[u] = raw_[table.lower[u]];

    // The trie.
    children_.emplace_back();
    std::vector<std::vector<int>> ends(1);
    for (int id = 0; id < int(lower_names.size()); ++id) {
        const QString& name = lower_names[id];
        // An empty name would end at the root and so match everywhere; it is skipped, and its
        // index is never reported.
        if (name.isEmpty())
            continue;
        int node = 0;
        for (QChar c : name) {
            const std::uint16_t cls = raw_[c.unicode()];
            auto& kids = children_[node];
            auto it = std::lower_bound(kids.begin(), kids.end(), cls,
                                       [](const auto& e, std::uint16_t k) { return e.first < k; });
            if (it != kids.end() && it->first == cls) {
                node = it->second;
            } else {
                const int child = int(children_.size());
                kids.insert(it, {cls, child});
                // This may move the child lists, so the reference kids must not be used after it.
                // ends grows in step, as both are indexed by node.
                children_.emplace_back();
                ends.emplace_back();
                node = child;
            }
        }
        ends[node].push_back(id);
    }
    const int nodes = int(children_.size());
    // Node v's names lie in out_ from out_begin_[v] up to out_begin_[v + 1]: if nodes 0, 1 and 2
    // end 0, 1 and 2 names, out_begin_ is 0, 0, 1, 3.
    out_begin_.assign(nodes + 1, 0);
    for (int v = 0; v < nodes; ++v) {
        out_begin_[v + 1] = out_begin_[v] + int(ends[v].size());
        out_.insert(out_.end(), ends[v].begin(), ends[v].end());
    }

    // Failure and dictionary links, breadth first.
    fail_.assign(nodes, 0);
    dict_.assign(nodes, -1);
    const bool dense = qsizetype(nodes) * classes_ <= dense_limit;
    if (dense)
        delta_.assign(std::size_t(nodes) * std::size_t(classes_), 0);
    std::deque<int> queue;
    for (const auto& [cls, child] : children_[0]) {
        queue.push_back(child);
        if (dense)
            delta_[cls] = child;
    }
    while (!queue.empty()) {
        const int u = queue.front();
        queue.pop_front();
        const int f = fail_[u];
        // f is shallower than u, so its own dict_ is final by now; the link skips suffixes that
        // end no name.
        dict_[u] = out_begin_[f + 1] > out_begin_[f] ? f : dict_[f];
        if (dense) {
            // Missing transitions follow the failure node's, which is done already.
            std::copy_n(delta_.begin() + std::ptrdiff_t(f) * classes_, classes_,
                        delta_.begin() + std::ptrdiff_t(u) * classes_);
        }
        for (const auto& [cls, child] : children_[u]) {
            // The child fails to wherever f goes on the same class. With the names "she" and "he",
            // the node of "she" fails to that of "he", so finding the first also finds the second.
            fail_[child] = dense ? delta_[std::size_t(f) * classes_ + cls] : next(f, cls);
            if (dense)
                delta_[std::size_t(u) * classes_ + cls] = child;
            queue.push_back(child);
        }
    }
    dict_[0] = -1;
    reports_.assign(nodes, 0);
    for (int v = 0; v < nodes; ++v)
        reports_[v] = (out_begin_[v + 1] > out_begin_[v] || dict_[v] >= 0) ? 1 : 0;
    stamp_.assign(nodes, 0);
    // The scan reads each entry as the start of the next row, negative (minus one) when that
    // node ends a name, which saves a multiplication and a lookup per character.
    for (int& next : delta_)
        next = reports_[next] ? -(next * classes_) - 1 : next * classes_;
}

// Without a child for cls, falls back to ever shorter suffixes until one has it or the root is
// reached. Class 0 has no child anywhere and so leads to the root.
int MultiNameMatcher::next(int state, int cls) const {
    for (;;) {
        const auto& kids = children_[state];
        auto it = std::lower_bound(kids.begin(), kids.end(), std::uint16_t(cls),
                                   [](const auto& e, std::uint16_t k) { return e.first < k; });
        if (it != kids.end() && it->first == cls)
            return it->second;
        if (state == 0)
            return 0;
        state = fail_[state];
    }
}

void MultiNameMatcher::report(int state, std::vector<int>& hits) {
    // A node already stamped in this text had its whole chain reported then.
    for (int t = state; t >= 0 && stamp_[t] != generation_; t = dict_[t]) {
        stamp_[t] = generation_;
        for (int k = out_begin_[t]; k < out_begin_[t + 1]; ++k)
            hits.push_back(out_[k]);
    }
}

// cls is lower_ for text as it stands and raw_ for text lower-cased beforehand. Hits are appended,
// so the caller clears the vector.
template <class Unit, class Classes>
void MultiNameMatcher::scan(const Unit* p, qsizetype n, const Classes& cls,
                            std::vector<int>& hits) {
    int s = 0;
    if (!delta_.empty()) {
        const int* delta = delta_.data();
        const int k = classes_;
        int row = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const int v = delta[row + cls[std::size_t(p[i])]];
            if (v >= 0) {
                row = v;
            } else {
                // Undoes the packing of the table: with 4 classes, node 3 ending a name is stored
                // as -13, which gives row 12 and node 12 / 4 = 3.
                row = -v - 1;
                report(row / k, hits);
            }
        }
        return;
    }
    for (qsizetype i = 0; i < n; ++i) {
        s = next(s, cls[std::size_t(p[i])]);
        if (reports_[s])
            report(s, hits);
    }
}

void MultiNameMatcher::find_in(QStringView text, std::vector<int>& hits) {
    ++generation_;
    // The counter has wrapped round. Old stamps could now equal a coming generation and hide hits,
    // so they are all cleared, and 0 stays the value of a node not yet stamped.
    if (generation_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0);
        generation_ = 1;
    }
    const LowerTable& table = lower_table();
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    bool special = false;
    for (qsizetype i = 0; i < n && !special; ++i)
        special = table.special[p[i]];
    if (!special) {
        scan(p, n, lower_, hits);
        return;
    }
    // A unit that lower-cases to more than one, or a pair of units that lower-case together.
    const QString lowered = text.toString().toLower();
    scan(lowered.utf16(), lowered.size(), raw_, hits);
}

void MultiNameMatcher::find_in_page(const QByteArray& bytes, std::vector<int>& hits) {
    // ASCII bytes equal their UTF-16 units, so the page is scanned without decoding or copying it.
    if (is_ascii(bytes)) {
        ++generation_;
        if (generation_ == 0) {
            std::fill(stamp_.begin(), stamp_.end(), 0);
            generation_ = 1;
        }
        scan(reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size(), lower_, hits);
        return;
    }
    if (auto decoded = decode_text_file(bytes)) {
        find_in(decoded->text, hits);
        return;
    }
    // A page holding NUL bytes is still searched, byte for character.
    find_in(QString::fromLatin1(bytes), hits);
}

// --- the scan and the report -------------------------------------------------

XrefResult cross_reference_scan(const QStringList& files, const QStringList& pages,
                                const std::function<XrefPage(const QString&)>& read,
                                const std::function<void()>& between_pages) {
    const std::vector<XrefName> names = xref_names(files);
    QStringList lower;
    lower.reserve(qsizetype(names.size()));
    for (const XrefName& n : names)
        lower << n.lower;
    MultiNameMatcher matcher(lower);

    XrefResult result;
    result.entries.resize(names.size());
    for (std::size_t j = 0; j < names.size(); ++j)
        result.entries[j].name = names[j].lower;
    std::vector<int> hits;
    for (const QString& page : pages) {
        // A page beginning with "~" is not read, and between_pages does not run for it.
        if (page.startsWith(QLatin1Char('~')))
            continue;
        const XrefPage read_page = read(page);
        if (!read_page.bytes) {
            result.unreadable << page;
            if (read_page.too_large)
                result.too_large << page;
        } else {
            hits.clear();
            matcher.find_in_page(*read_page.bytes, hits);
            // An index comes once per search, so a page is added once to an entry however often it
            // mentions the name. Names that differ only in case each get the page.
            for (int j : hits)
                result.entries[std::size_t(j)].pages << page;
        }
        if (between_pages)
            between_pages();
    }
    return result;
}

QString xref_report(const XrefResult& result, bool only_unreferenced) {
    QString out;
    out += pad_right(QStringLiteral("Resource File"), kColumn) + QLatin1String("|  References") +
           kCrLf;
    out += QString(61, QLatin1Char('_')) + kCrLf;
    for (const XrefEntry& e : result.entries) {
        QString refs;
        // With only_unreferenced, an entry that has pages leaves refs empty, and that is what
        // drops its line below.
        if (!only_unreferenced)
            refs = e.pages.isEmpty() ? QString(kNone) : e.pages.join(QLatin1Char(','));
        else if (e.pages.isEmpty())
            refs = kNone;
        if (!refs.isEmpty())
            out += pad_right(e.name, kColumn) + QLatin1String("|  ") + refs + kCrLf;
    }
    if (!result.unreadable.isEmpty()) {
        out += kCrLf;
        out += QLatin1String("Pages that could not be read:") + kCrLf;
        for (const QString& page : result.unreadable)
            out += page +
                   (result.too_large.contains(page) ? QLatin1String(" (too large)")
                                                    : QLatin1String("")) +
                   kCrLf;
    }
    return out;
}

}  // namespace kalvane
