#pragma once
// Completion lists: what fits at the caret, by the kind of place it stands in, and the text
// each choice inserts in the letter case of the tag being typed.

#include <QString>
#include <QStringView>
#include <vector>

#include "markup/stretch.h"

namespace kalvane::markup {

enum class Place : std::uint8_t {
    None,                // a comment, a script, a declaration, a value of no known set, ...
    Text,                // page text (a list only on request: elements, each with its "<")
    ElementName,         // after "<"
    EndTagName,          // after "</"
    AttributeName,       // inside a start tag after a blank
    AttributeValue,      // inside a quoted value of an attribute with a known set of values
    CharacterReference,  // after "&" in text or a value
};

struct Item {
    QString label;       // what the list shows and narrows on: "td", "href", "amp;"
    QString insert;      // what replaces the typed part
    int caret_back = 0;  // the caret ends this many characters before the end of insert
    QString detail;      // for a character reference, the characters it stands for
};

struct Completion {
    Place place = Place::None;
    qsizetype from = -1;  // the typed part the list narrows on runs from here to the caret
    QString typed;
    QString element;    // the tag's element name, in lower case (attributes and values)
    QString attribute;  // the attribute's name, in lower case (values)
    std::vector<Item> items;
};

// What fits at caret.
Completion completion_at(const Stretch& s, qsizetype caret);

// Whether typing typed (just before caret) pops the list up by itself: "<" in page text,
// a blank in a start tag, the opening quote of a value with known values, "&" in text or a
// value. "</" does not: it completes the end tag at once (see closing.h).
bool opens_list(const Completion& c, QChar typed);

// The items whose label starts with typed, letter case ignored, those that match in case
// first, in their order.
std::vector<Item> narrowed(const std::vector<Item>& items, QStringView typed);

// word in the letter case of model: upper case when model's letters are all capitals (two or
// more), the first letter a capital when model's is, else as it is. Without letters in
// model, word as it is.
QString in_case_of(const QString& word, QStringView model);

}  // namespace kalvane::markup
