/*
 * Holds the reference table, whose rows come from the .inc file, and looks names up in it by
 * binary search.
 */
#include "markup/character_references.h"

#include <algorithm>
#include <iterator>

namespace kalvane::markup {
namespace {

constexpr CharacterReference kReferences[] = {
#include "markup/character_references.inc"
};

}  // namespace

std::span<const CharacterReference> character_references() {
    return kReferences;
}

const CharacterReference* character_reference(QStringView name) {
    // The search relies on the table's code unit order. It stops at the first name not below the
    // one sought, which may be a different name, hence the equality test.
    const auto it = std::lower_bound(std::begin(kReferences), std::end(kReferences), name,
                                     [](const CharacterReference& r, QStringView n) {
                                         return QLatin1StringView(r.name).compare(n) < 0;
                                     });
    if (it != std::end(kReferences) && QLatin1StringView(it->name) == name) {
        return it;
    }
    return nullptr;
}

}  // namespace kalvane::markup
