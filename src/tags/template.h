#pragma once
// The tag template notation: the first "|" marks where the selection goes, each "`" stands
// for a line feed. Plain functions, no editor involved.

#include <QString>

namespace kalvane {

// Templates are counted in 16 bits; a longer one is refused rather than inserted.
inline constexpr int kMaxTemplateLength = 32767;

struct SplitTemplate {
    QString head;  // goes in front of the selection
    QString tail;  // goes behind it
    bool operator==(const SplitTemplate&) const = default;
};

// Splits at the first "|" (dropped; later ones are ordinary characters) and turns every "`"
// into "\n" on both sides.
SplitTemplate split_template(const QString& q);

}  // namespace kalvane
