#pragma once
// Distances and window geometry are kept in twips, 1440 to the inch; the screen and the window
// system count pixels at dpi dots per inch. The one conversion between them, rounded to the
// nearest pixel or twip (halves upwards).

#include <QtGlobal>

namespace kalvane {

inline constexpr double kTwipsPerInch = 1440.0;

inline int twips_to_px(int twips, double dpi) {
    return qRound(twips * dpi / kTwipsPerInch);
}

inline int px_to_twips(int px, double dpi) {
    return qRound(px * kTwipsPerInch / dpi);
}

}  // namespace kalvane
