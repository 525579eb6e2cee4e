#include "tools/page_nesting.h"

#include <QHash>
#include <QString>
#include <algorithm>
#include <array>
#include <vector>

namespace kalvane {

namespace {

// Stack the checker takes per level of nesting: about 100 bytes measured, some 200 for a few
// elements into which it inserts implied ones (caption, a table's cells); the rest is margin.
constexpr qsizetype kStackPerLevel = 512;
// The checker's own frames above the recursion, the message callbacks and a margin.
constexpr qsizetype kStackBase = qsizetype(16) << 20;

// How far down the open elements a start tag looks for one of its own name to close.
constexpr int kCloseReach = 8;

const char* const kVoid[] = {"area",  "base",  "basefont", "bgsound", "br",      "col",    "embed",
                             "frame", "hr",    "img",      "input",   "isindex", "keygen", "link",
                             "meta",  "param", "source",   "spacer",  "track",   "wbr"};

// Contents that are text, not markup: nothing inside them opens an element.
const char* const kRawText[] = {"script", "style", "textarea", "title", "xmp"};

// Elements that a start tag of the same name closes, and the containers that stop the search
// for the one to close (a list inside a list item holds items of its own).
struct SelfClosing {
    const char* name;
    std::array<const char*, 4> containers;
};
const SelfClosing kSelfClosing[] = {
    {"p", {}},
    {"li", {"ul", "ol", "menu", "dir"}},
    {"dt", {"dl"}},
    {"dd", {"dl"}},
    {"option", {"select", "datalist"}},
    {"optgroup", {"select"}},
    {"tr", {"table"}},
    {"td", {"table", "tr"}},
    {"th", {"table", "tr"}},
    {"thead", {"table"}},
    {"tbody", {"table"}},
    {"tfoot", {"table"}},
    {"colgroup", {"table"}},
    {"table", {"td", "th", "caption"}},
    {"a", {}},
    {"select", {}},
    {"h1", {}},
    {"h2", {}},
    {"h3", {}},
    {"h4", {}},
    {"h5", {}},
    {"h6", {}},
    {"head", {}},
    {"body", {}},
    {"html", {}},
};

enum Kind : unsigned char { kOrdinary, kVoidKind, kRawKind, kSelfClosingKind };

// Element names as small numbers, with what the scan needs to know of each.
class Names {
  public:
    Names() {
        for (const char* n : kVoid) {
            kinds_[id(QString::fromLatin1(n))] = kVoidKind;
        }
        for (const char* n : kRawText) {
            kinds_[id(QString::fromLatin1(n))] = kRawKind;
        }
        for (const SelfClosing& s : kSelfClosing) {
            const int self = id(QString::fromLatin1(s.name));
            kinds_[self] = kSelfClosingKind;
            for (const char* c : s.containers) {
                if (c != nullptr) {
                    const int container = id(QString::fromLatin1(c));
                    containers_[size_t(self)].push_back(container);
                }
            }
        }
    }
    int id(const QString& lower) {
        const auto it = ids_.constFind(lower);
        if (it != ids_.constEnd()) {
            return *it;
        }
        const int n = int(ids_.size());
        ids_.insert(lower, n);
        kinds_.push_back(kOrdinary);
        containers_.emplace_back();
        return n;
    }
    Kind kind(int id) const { return Kind(kinds_[size_t(id)]); }
    const std::vector<int>& containers(int id) const { return containers_[size_t(id)]; }
    int count() const { return int(kinds_.size()); }

  private:
    QHash<QString, int> ids_;
    std::vector<unsigned char> kinds_;
    std::vector<std::vector<int>> containers_;
};

bool is_name_start(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool is_name_char(QChar c) {
    return is_name_start(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u':' ||
           c == u'.' || c.unicode() >= 0x80;
}

bool is_space(QChar c) {
    return c == u' ' || c == u'\n' || c == u'\t' || c == u'\r' || c == u'\f';
}

// The position after the ">" that ends the tag whose name ends at i; sets *empty for "/>".
qsizetype tag_end(QStringView s, qsizetype i, bool* empty) {
    const qsizetype n = s.size();
    while (i < n && s[i] != u'>') {
        if (s[i] == u'=') {
            ++i;
            while (i < n && is_space(s[i])) {
                ++i;
            }
            if (i < n && (s[i] == u'"' || s[i] == u'\'')) {
                const qsizetype close = s.indexOf(s[i], i + 1);
                if (close < 0) {
                    return n;
                }
                i = close + 1;
            }
            continue;
        }
        ++i;
    }
    *empty = i < n && i > 0 && s[i - 1] == u'/';
    return i < n ? i + 1 : n;
}

// The position of the "<" of the end tag "</name" at or after i (ignoring case), or the end.
qsizetype raw_text_end(QStringView s, qsizetype i, QStringView name) {
    const qsizetype n = s.size();
    while (true) {
        const qsizetype lt = s.indexOf(QLatin1String("</"), i);
        if (lt < 0 || lt + 2 + name.size() > n) {
            return n;
        }
        if (s.sliced(lt + 2, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
            return lt;
        }
        i = lt + 2;
    }
}

}  // namespace

qsizetype levels_within(qsizetype stack_bytes) {
    return std::max<qsizetype>(0, stack_bytes - kStackBase) / kStackPerLevel;
}

qsizetype nesting_depth(QStringView s) {
    Names names;
    std::vector<int> open;              // the open elements, innermost last
    std::vector<qsizetype> open_count;  // by name
    qsizetype deepest = 0;
    const qsizetype n = s.size();
    qsizetype i = 0;
    QString name;
    while (i < n) {
        const qsizetype lt = s.indexOf(u'<', i);
        if (lt < 0 || lt + 1 >= n) {
            break;
        }
        qsizetype j = lt + 1;
        if (s.sliced(lt).startsWith(QLatin1String("<!--"))) {
            const qsizetype close = s.indexOf(QLatin1String("-->"), lt + 4);
            i = close < 0 ? n : close + 3;
            continue;
        }
        if (s[j] == u'!' || s[j] == u'?') {
            const qsizetype close = s.indexOf(u'>', j);
            i = close < 0 ? n : close + 1;
            continue;
        }
        const bool closing = s[j] == u'/';
        if (closing) {
            ++j;
        }
        if (j >= n || !is_name_start(s[j])) {
            i = j;
            continue;
        }
        const qsizetype name_start = j;
        while (j < n && is_name_char(s[j])) {
            ++j;
        }
        name = s.sliced(name_start, j - name_start).toString().toLower();
        const int id = names.id(name);
        if (open_count.size() < size_t(names.count())) {
            open_count.resize(size_t(names.count()), 0);
        }
        bool empty = false;
        i = tag_end(s, j, &empty);
        const Kind kind = names.kind(id);
        if (closing) {
            if (open_count[size_t(id)] > 0) {
                while (true) {
                    const int top = open.back();
                    open.pop_back();
                    --open_count[size_t(top)];
                    if (top == id) {
                        break;
                    }
                }
            }
            continue;
        }
        if (kind == kVoidKind || empty) {
            continue;
        }
        if (kind == kRawKind) {
            i = raw_text_end(s, i, name);
            continue;
        }
        if (kind == kSelfClosingKind && open_count[size_t(id)] > 0) {
            const std::vector<int>& containers = names.containers(id);
            const qsizetype reach = std::min<qsizetype>(kCloseReach, qsizetype(open.size()));
            for (qsizetype k = 1; k <= reach; ++k) {
                const int at = open[open.size() - size_t(k)];
                if (at == id) {
                    for (qsizetype gone = 0; gone < k; ++gone) {
                        --open_count[size_t(open.back())];
                        open.pop_back();
                    }
                    break;
                }
                if (std::find(containers.begin(), containers.end(), at) != containers.end()) {
                    break;
                }
            }
        }
        open.push_back(id);
        ++open_count[size_t(id)];
        deepest = std::max(deepest, qsizetype(open.size()));
    }
    return deepest;
}

}  // namespace kalvane
