#pragma once
// Paired renaming: while the user edits the name of a start tag whose partner matched, the
// partner's name changes the same way.

#include <QString>
#include <optional>

#include "markup/stretch.h"

namespace kalvane::markup {

// A start tag's name and its partner's, in page offsets, and the names as they stand.
struct Link {
    qsizetype name_start = 0;
    qsizetype name_end = 0;
    qsizetype partner_start = 0;
    qsizetype partner_end = 0;
    QString name;
    QString partner_name;
    bool operator==(const Link&) const = default;
};

// The link for the start tag whose name holds pos (its ends included), when its partner
// matched.
std::optional<Link> link_at(const Stretch& s, qsizetype pos);

struct Edit {
    qsizetype from = 0;
    qsizetype removed = 0;
    QString inserted;
    bool operator==(const Edit&) const = default;
};

struct Followed {
    std::optional<Edit> partner;  // the edit that makes the partner's name follow
    std::optional<Link> link;     // the link after both edits; none once it is broken
};

// What an edit of the page (removed characters at from replaced by inserted) does to a link.
// An edit inside the start tag's
// name (its ends included) is repeated in the partner's, unless it leaves the name empty or
// no longer a tag name, which breaks the link; an edit elsewhere before, between or after
// the names moves the link, and one that touches the partner's name breaks it.
Followed follow_edit(const Link& link, const Edit& edit);

}  // namespace kalvane::markup
