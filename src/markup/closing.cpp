/*
 * Works out the end tag that a typed ">" or "</" calls for by splitting the stretch into tags and
 * pairing them. Both functions answer nothing when the caret lies outside the stretch.
 */
#include "markup/closing.h"

#include <algorithm>

#include "markup/html_tables.h"
#include "markup/pairing.h"

namespace kalvane::markup {

std::optional<QString> end_tag_after(const Stretch& s, qsizetype caret) {
    if (caret <= s.offset || caret > s.end() || s.at(caret - 1) != u'>') {
        return std::nullopt;
    }
    std::vector<Tag> tags = tags_in(s);
    const auto it =
        std::find_if(tags.begin(), tags.end(), [&](const Tag& t) { return t.end == caret; });
    if (it == tags.end() || it->closing || it->self_closing) {
        return std::nullopt;
    }
    const QStringView name = it->name(s);
    if (!is_tag_name(name) || has_flag(name, kVoid)) {
        return std::nullopt;
    }
    const auto i = std::size_t(it - tags.begin());
    const std::vector<PairedTag> paired = pair_tags(s, tags);
    if (paired[i].pairing == Pairing::Matched) {
        // The partner follows already if, without the new tag, it would close nothing (or
        // nothing known: what it closes would have to lie beyond the stretch).
        const auto j = std::size_t(paired[i].partner);
        // In "<b>x</b>" with "<b>" just typed, erasing it leaves "</b>" unmatched, so nothing is
        // inserted. In "<div><div></div>" with the inner tag just typed, "</div>" then pairs with
        // the outer one, so another is due.
        tags.erase(tags.begin() + qsizetype(i));
        const std::vector<PairedTag> without = pair_tags(s, tags);
        // The partner stands after the erased start tag, so its index drops by one.
        const Pairing before = without[j - 1].pairing;
        if (before == Pairing::Unmatched || before == Pairing::Unknown) {
            return std::nullopt;
        }
    }
    return QStringLiteral("</") + name.toString() + u'>';
}

std::optional<QString> end_tag_completion(const Stretch& s, qsizetype caret) {
    const qsizetype lt = caret - 2;
    if (lt < s.offset || caret > s.end() || s.slice(lt, caret) != QLatin1StringView("</")) {
        return std::nullopt;
    }
    // Scanned only up to the "<", so that a "</" inside a script, comment or value is refused.
    if (html::mode_of(html::scan(s.text.first(lt - s.offset), s.state)) != html::Mode::Text) {
        return std::nullopt;
    }
    const OpenElements open = open_elements_at(s, lt);
    if (open.open.empty()) {
        return std::nullopt;
    }
    const Tag& innermost = open.tags[std::size_t(open.open.back())].tag;
    return innermost.name(s).toString() + u'>';
}

}  // namespace kalvane::markup
