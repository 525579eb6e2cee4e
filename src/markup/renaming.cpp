/*
 * Keeps an end tag's name in step with its start tag's while the latter is edited. link_at records
 * where both names stand, and follow_edit turns an edit into the partner's edit and the link for
 * the next call. Neither changes the page: offsets in the result count on both edits being
 * applied.
 */
#include "markup/renaming.h"

#include "markup/pairing.h"

namespace kalvane::markup {

std::optional<Link> link_at(const Stretch& s, qsizetype pos) {
    const std::optional<Match> m = match_at(s, pos);
    if (!m || m->tag.tag.closing || !m->partner || m->tag.pairing != Pairing::Matched) {
        return std::nullopt;
    }
    // The names are copied because the views point into page text that later edits change.
    return Link{m->tag.tag.name_start,         m->tag.tag.name_end,
                m->partner->name_start,        m->partner->name_end,
                m->tag.tag.name(s).toString(), m->partner->name(s).toString()};
}

Followed follow_edit(const Link& link, const Edit& edit) {
    const qsizetype end = edit.from + edit.removed;
    const qsizetype delta = edit.inserted.size() - edit.removed;
    Followed out;
    if (edit.from >= link.name_start && end <= link.name_end) {
        const qsizetype at = edit.from - link.name_start;
        const QString name = QString(link.name).replace(at, edit.removed, edit.inserted);
        // One offset fits both names only while their lengths agree; letter case may differ. A
        // space typed after "div" gives "div ", which is no tag name, so the link ends.
        if (!is_tag_name(name) || link.partner_name.size() != link.name.size()) {
            return out;
        }
        // The same edit at the same place of the partner's name, which sits after the start
        // tag and so moves by the edit's length first.
        const qsizetype partner = link.partner_start + delta;
        out.partner = Edit{partner + at, edit.removed, edit.inserted};
        // In "<div></div>" the names are 1..4 and 7..10. Typing "x" at 4 puts the partner's edit
        // at 11 and the new names at 1..5 and 8..12.
        out.link = Link{link.name_start,
                        link.name_end + delta,
                        partner,
                        link.partner_end + 2 * delta,
                        name,
                        QString(link.partner_name).replace(at, edit.removed, edit.inserted)};
        return out;
    }
    // Edits that touch neither name (nor the "<" or "</" before them) move the link.
    if (end < link.name_start) {
        out.link = link;
        out.link->name_start += delta;
        out.link->name_end += delta;
        out.link->partner_start += delta;
        out.link->partner_end += delta;
    } else if (edit.from > link.name_end && end < link.partner_start - 1) {
        // An insertion just before the partner's "<" still counts as between; removing that "<"
        // does not.
        out.link = link;
        out.link->partner_start += delta;
        out.link->partner_end += delta;
    } else if (edit.from > link.partner_end) {
        out.link = link;
    }
    return out;
}

}  // namespace kalvane::markup
