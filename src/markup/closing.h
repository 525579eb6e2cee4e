#pragma once
// Closing while typing: the end tag that a typed ">" or "</" calls for.

#include <QString>
#include <optional>

#include "markup/stretch.h"

namespace kalvane::markup {

// With caret just after a typed ">": when that ">" ends a start tag in page text (not a
// comment, script, style, value or CDATA section), of an element that is not void and not
// written "<x/>", and the end tag it pairs with does not already follow (one that pairs with
// nothing without it, as when a deleted start tag is typed again), the end tag to insert
// after the caret, in the start tag's letter case: "</Td>".
std::optional<QString> end_tag_after(const Stretch& s, qsizetype caret);

// With caret just after a typed "</" in page text: the rest of the end tag of the innermost
// element still open there, in its start tag's letter case ("li>"); nothing when no element
// is known to be open.
std::optional<QString> end_tag_completion(const Stretch& s, qsizetype caret);

}  // namespace kalvane::markup
