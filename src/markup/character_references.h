#pragma once
// The named character references of the HTML standard: 2,231 names, of which 106 are the
// forms without ";" that old pages rely on (each also listed with its ";").

#include <QString>
#include <QStringView>
#include <span>

namespace kalvane::markup {

struct CharacterReference {
    const char* name;      // "amp;", "AElig", ... as the standard spells it (letter case counts)
    const char16_t* text;  // the characters it stands for
};

// All of them, sorted by name (code unit order, so "AElig" comes before "aacute").
std::span<const CharacterReference> character_references();
// The reference of exactly that name ("amp;"), or nullptr.
const CharacterReference* character_reference(QStringView name);

}  // namespace kalvane::markup
