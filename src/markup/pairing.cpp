#include "markup/pairing.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "markup/html_tables.h"

namespace kalvane::markup {
namespace {

using Names = std::initializer_list<const char*>;

char16_t folded(QChar c) {
    const char16_t u = c.unicode();
    return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
}

// Tag names compare without regard to the case of ASCII letters, as HTML compares them.
bool same_name(QStringView a, QStringView b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (folded(a[i]) != folded(b[i])) {
            return false;
        }
    }
    return true;
}

// The elements that may stand in the head; any other start tag after an open head ends it.
constexpr Names kHeadContents = {"base",     "basefont", "bgsound", "link",  "meta",    "noframes",
                                 "noscript", "script",   "style",   "title", "template"};

// A pass over the tags in order, keeping the stack of open elements as the parser would.
class Pairer {
  public:
    Pairer(const Stretch& s, const std::vector<Tag>& tags) : s_(s) {
        out_.reserve(tags.size());
        info_.reserve(tags.size());
        for (const Tag& t : tags) {
            out_.push_back(PairedTag{t});
            info_.push_back(element_info(t.name(s)));
        }
    }

    void feed(int i) {
        if (out_[i].tag.closing) {
            end_tag(i);
        } else {
            start_tag(i);
        }
    }

    // The page or the stretch ends.
    void finish() {
        const bool end = s_.at_page_end;
        for (const int k : stack_) {
            PairedTag& o = out_[k];
            if (!end) {
                o.pairing = Pairing::Unknown;
            } else if (flags(k) & kOptionalEnd) {
                o.pairing = Pairing::Implied;
                o.element_end = s_.end();
            } else {
                o.pairing = Pairing::Unmatched;
            }
        }
        stack_.clear();
    }

    std::vector<PairedTag>& tags() { return out_; }
    const std::vector<int>& stack() const { return stack_; }

  private:
    std::uint16_t flags(int k) const { return info_[k] != nullptr ? info_[k]->flags : 0; }
    QStringView name(int k) const { return out_[k].tag.name(s_); }
    // Whether the element is one of names (all known elements, in lower case).
    bool is(int k, Names names) const {
        const ElementInfo* e = info_[k];
        if (e == nullptr) {
            return false;
        }
        for (const char* n : names) {
            if (std::strcmp(e->name, n) == 0) {
                return true;
            }
        }
        return false;
    }
    bool same(int a, int b) const {
        if (info_[a] != nullptr || info_[b] != nullptr) {
            return info_[a] == info_[b];
        }
        return same_name(name(a), name(b));
    }
    int top() const { return stack_.empty() ? -1 : stack_.back(); }

    // Closes the element at stack place k and all above it, at the tag at. With a partner,
    // the one at k is matched to it; the others, and the one at k without one, have their
    // end implied there when HTML lets their end tag be left out, and are left unclosed
    // (an error) when not.
    void close_from(std::size_t k, int at, int partner) {
        const qsizetype where = out_[at].tag.start;
        for (std::size_t j = k; j < stack_.size(); ++j) {
            const int e = stack_[j];
            PairedTag& o = out_[e];
            if (j == k && partner >= 0) {
                o.pairing = Pairing::Matched;
                o.partner = partner;
                o.element_end = out_[partner].tag.end;
                out_[partner].pairing = Pairing::Matched;
                out_[partner].partner = e;
            } else if (flags(e) & kOptionalEnd) {
                o.pairing = Pairing::Implied;
                o.element_end = where;
            } else {
                o.pairing = Pairing::Unmatched;
            }
        }
        stack_.resize(k);
    }

    // The stack place of the nearest open element that fits, searching down from the top
    // and stopping at one that bounds the search; -1 when none.
    template <class Fits, class Bounds>
    int find(const Fits& fits, const Bounds& bounds, bool* bounded = nullptr) const {
        for (std::size_t j = stack_.size(); j-- > 0;) {
            const int k = stack_[j];
            if (fits(k)) {
                return int(j);
            }
            if (bounds(k)) {
                if (bounded != nullptr) {
                    *bounded = true;
                }
                return -1;
            }
        }
        return -1;
    }
    bool scope(int k) const { return flags(k) & kScope; }
    bool table_scope(int k) const { return is(k, {"html", "table", "template"}); }

    void close_p(int at) {
        const int j = find([&](int k) { return is(k, {"p"}); },
                           [&](int k) { return scope(k) || is(k, {"button"}); });
        if (j >= 0) {
            close_from(std::size_t(j), at, -1);
        }
    }

    // A list item closes the open one of its kind, unless a block other than address, div
    // or p stands between them.
    void close_item(int at, Names kinds) {
        const int j = find([&](int k) { return is(k, kinds); },
                           [&](int k) {
                               return (flags(k) & kSpecial) && !is(k, {"address", "div", "p"});
                           });
        if (j >= 0) {
            close_from(std::size_t(j), at, -1);
        }
    }

    // Pops the open elements of the given kinds from the top.
    void pop_while(int at, Names kinds) {
        std::size_t k = stack_.size();
        while (k > 0 && is(stack_[k - 1], kinds)) {
            --k;
        }
        if (k < stack_.size()) {
            close_from(k, at, -1);
        }
    }

    // Closes whatever table part is open in the present table (rows, cells, sections). With
    // no table in the stretch, a cell may have been opened before it: what it would hold on
    // a sound page (paragraphs, items, but not the row or section around the new part) is
    // implied here.
    void clear_to_table(int at, Names parts) {
        std::size_t b = stack_.size();
        while (b > 0 && !table_scope(stack_[b - 1])) {
            --b;
        }
        for (std::size_t j = b; j < stack_.size(); ++j) {
            if (is(stack_[j], parts)) {
                close_from(j, at, -1);
                return;
            }
        }
        if (b == 0 && !s_.at_page_start()) {
            close_optional(at, kTableRole);
        }
    }

    // Implies the ends of the open elements at the top whose end tags may be left out, down
    // to one with a flag of keep.
    void close_optional(int at, std::uint16_t keep = 0) {
        std::size_t k = stack_.size();
        while (k > 0 && (flags(stack_[k - 1]) & kOptionalEnd) && !(flags(stack_[k - 1]) & keep)) {
            --k;
        }
        if (k < stack_.size()) {
            close_from(k, at, -1);
        }
    }

    void start_tag(int i) {
        const std::uint16_t f = flags(i);
        if (is(i, {"li"})) {
            close_item(i, {"li"});
        } else if (is(i, {"dd", "dt"})) {
            close_item(i, {"dd", "dt"});
        }
        if (f & kClosesP) {
            close_p(i);
        }
        if ((f & kHeading) && top() >= 0 && (flags(top()) & kHeading)) {
            close_from(stack_.size() - 1, i, -1);  // <h1>..<h2>: the first is left unclosed
        }
        if (is(i, {"option"})) {
            pop_while(i, {"option"});
        } else if (is(i, {"optgroup"})) {
            pop_while(i, {"option"});
            pop_while(i, {"optgroup"});
        } else if (is(i, {"rb", "rtc"})) {
            pop_while(i, {"rb", "rp", "rt", "rtc"});
        } else if (is(i, {"rp", "rt"})) {
            pop_while(i, {"rb", "rp", "rt"});
        } else if (is(i, {"td", "th"})) {
            clear_to_table(i, {"td", "th"});
        } else if (is(i, {"tr"})) {
            clear_to_table(i, {"tr", "td", "th"});
        } else if (f & kTableRole) {
            clear_to_table(i, {"tbody", "thead", "tfoot", "tr", "td", "th", "caption", "colgroup"});
        } else if (is(i, {"a", "nobr", "button"})) {
            // A link inside a link (or a button inside a button) ends the first.
            const int j = find([&](int k) { return same(k, i); }, [&](int k) { return scope(k); });
            if (j >= 0) {
                const int old = stack_[std::size_t(j)];
                stack_.erase(stack_.begin() + j);
                out_[old].pairing = Pairing::Unmatched;
            }
        }
        if (top() >= 0 && is(top(), {"head"}) && !is(i, kHeadContents)) {
            close_from(stack_.size() - 1, i, -1);
        }
        PairedTag& o = out_[i];
        if (f & kVoid) {
            o.pairing = Pairing::Void;
            o.element_end = o.tag.end;
        } else if (o.tag.self_closing) {
            o.pairing = Pairing::SelfClosed;
            o.element_end = o.tag.end;
        } else {
            stack_.push_back(i);
        }
    }

    void end_tag(int i) {
        const std::uint16_t f = flags(i);
        PairedTag& o = out_[i];
        o.pairing = Pairing::Unmatched;
        if (f & kVoid) {
            return;  // "</br>" and the like close nothing
        }
        const auto fits = [&](int k) { return same(k, i); };
        bool bounded = false;
        int j = -1;
        if (f & kFormatting) {
            j = find(
                fits, [&](int k) { return scope(k); }, &bounded);
            if (j >= 0) {
                // Elements opened inside it stay open.
                const int k = stack_[std::size_t(j)];
                stack_.erase(stack_.begin() + j);
                out_[k].pairing = Pairing::Matched;
                out_[k].partner = i;
                out_[k].element_end = o.tag.end;
                o.pairing = Pairing::Matched;
                o.partner = k;
                return;
            }
        } else if (f & kSpecial) {
            if (is(i, {"li"})) {
                j = find(
                    fits,
                    [&](int k) {
                        return scope(k) || is(k, {"ol", "ul"});
                    },
                    &bounded);
            } else if (is(i, {"p"})) {
                j = find(
                    fits, [&](int k) { return scope(k) || is(k, {"button"}); }, &bounded);
            } else if (is(i, {"td", "th"})) {
                // A cell lies inside a row: an open row or section above it bounds the search.
                j = find(
                    fits,
                    [&](int k) {
                        return table_scope(k) || is(k, {"tr", "tbody", "thead", "tfoot"});
                    },
                    &bounded);
            } else if (is(i, {"tr"})) {
                j = find(
                    fits,
                    [&](int k) {
                        return table_scope(k) || is(k, {"tbody", "thead", "tfoot"});
                    },
                    &bounded);
            } else if (f & (kTableRole | kScope)) {
                j = find(
                    fits, [&](int k) { return table_scope(k) && !same(k, i); }, &bounded);
            } else {
                j = find(
                    fits, [&](int k) { return scope(k); }, &bounded);
            }
        } else {
            j = find(
                fits, [&](int k) { return flags(k) & kSpecial; }, &bounded);
        }
        if (j >= 0) {
            close_from(std::size_t(j), i, i);
            return;
        }
        if (!bounded && !s_.at_page_start()) {
            // Most likely the end of an element opened before the stretch: what it would
            // close on a sound page (the open items, paragraphs, cells) is implied here. A
            // formatting element's end closes nothing else.
            o.pairing = Pairing::Unknown;
            if (!(f & kFormatting)) {
                close_optional(i);
            }
        }
    }

    const Stretch& s_;
    std::vector<PairedTag> out_;
    std::vector<const ElementInfo*> info_;
    std::vector<int> stack_;
};

// The index of the tag that holds pos by the test in, or -1.
template <class In>
int tag_holding(const std::vector<PairedTag>& tags, qsizetype pos, const In& in) {
    auto it = std::upper_bound(tags.begin(), tags.end(), pos,
                               [](qsizetype p, const PairedTag& t) { return p < t.tag.start; });
    // The tag starting at or before pos, and one before it (pos may sit at the end of an end
    // tag's name that follows).
    for (int back = 0; back < 2 && it != tags.begin(); ++back) {
        --it;
        if (in(it->tag)) {
            return int(it - tags.begin());
        }
    }
    return -1;
}

bool in_name(const Tag& t, qsizetype pos) {
    return pos >= t.name_start && pos <= t.name_end;
}

bool in_tag(const Tag& t, qsizetype pos) {
    return pos >= t.start && (t.end < 0 || pos < t.end);
}

}  // namespace

std::vector<PairedTag> pair_tags(const Stretch& s, const std::vector<Tag>& tags) {
    Pairer p(s, tags);
    for (int i = 0; i < int(tags.size()); ++i) {
        p.feed(i);
    }
    p.finish();
    return std::move(p.tags());
}

std::vector<PairedTag> pair_tags(const Stretch& s) {
    return pair_tags(s, tags_in(s));
}

std::optional<Match> match_at(const Stretch& s, qsizetype pos) {
    const std::vector<PairedTag> tags = pair_tags(s);
    const int i = tag_holding(tags, pos, [&](const Tag& t) { return in_name(t, pos); });
    if (i < 0) {
        return std::nullopt;
    }
    Match m{tags[std::size_t(i)], std::nullopt};
    if (m.tag.partner >= 0) {
        m.partner = tags[std::size_t(m.tag.partner)].tag;
    }
    return m;
}

std::optional<qsizetype> matching_position(const Stretch& s, qsizetype pos) {
    const std::vector<PairedTag> tags = pair_tags(s);
    const int i = tag_holding(tags, pos, [&](const Tag& t) { return in_tag(t, pos); });
    if (i >= 0) {
        const PairedTag& t = tags[std::size_t(i)];
        if (t.partner >= 0) {
            return tags[std::size_t(t.partner)].tag.name_start;
        }
        if (t.pairing == Pairing::Implied) {
            return t.element_end;
        }
        return std::nullopt;
    }
    const std::optional<Range> around = element_around(s, pos, pos);
    if (!around) {
        return std::nullopt;
    }
    const auto it = std::find_if(tags.begin(), tags.end(),
                                 [&](const PairedTag& t) { return t.tag.start == around->from; });
    return it == tags.end() ? std::nullopt : std::optional<qsizetype>(it->tag.name_start);
}

std::optional<Range> element_around(const Stretch& s, qsizetype from, qsizetype to) {
    const std::vector<PairedTag> tags = pair_tags(s);
    std::optional<Range> best;
    for (const PairedTag& t : tags) {
        if (t.tag.closing || t.element_end < 0 || t.tag.start > from) {
            continue;
        }
        const Range r{t.tag.start, t.element_end};
        if (r.to < to || (r.from == from && r.to == to)) {
            continue;
        }
        // A caret on an element's last character (or just after an end tag's ">") is not in
        // it; a selection must lie inside.
        if (from == to && r.to == to && r.from != from) {
            continue;
        }
        if (!best || r.to - r.from < best->to - best->from) {
            best = r;
        }
    }
    return best;
}

OpenElements open_elements_at(const Stretch& s, qsizetype pos) {
    std::vector<Tag> tags = tags_in(s);
    const auto last = std::find_if(tags.begin(), tags.end(),
                                   [&](const Tag& t) { return t.end < 0 || t.end > pos; });
    tags.erase(last, tags.end());
    Pairer p(s, tags);
    for (int i = 0; i < int(tags.size()); ++i) {
        p.feed(i);
    }
    OpenElements out;
    out.open = p.stack();
    out.tags = std::move(p.tags());
    out.complete = s.at_page_start();
    return out;
}

}  // namespace kalvane::markup
