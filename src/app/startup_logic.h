#pragma once
// Start-up rules that need no window: the frame's two fits.

#include <QSize>
#include <QStringList>

namespace kalvane {

struct FrameGeometry {
    int top = 250;
    int left = 250;
    int width = 9000;
    int height = 5800;
};

// Twips; applied right after the stored geometry is read.
void first_fit(FrameGeometry& g, QSize screen);
// Applied right after the first fit: a size beyond four screens is taken for the default
// (such a value never came from a real frame), and a top or left that leaves less than
// kMinOnScreen of the frame on the screen becomes 250. Other negative positions stay.
void keep_on_screen(FrameGeometry& g, QSize screen);
constexpr int kMinOnScreen = 1000;

// Applied after every preference is read; computes in 64 bits, so no stored value overflows. Never
// leaves the frame smaller than kMinFrameWidth by kMinFrameHeight, and moves it back onto the
// screen to keep that size.
void second_fit(FrameGeometry& g, QSize screen);

constexpr int kMinFrameWidth = 4000;
constexpr int kMinFrameHeight = 3000;

}  // namespace kalvane
