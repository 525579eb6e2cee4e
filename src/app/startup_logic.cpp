/*
 * Repairs a stored frame position and size, in twips, for the screen in use. Each fit changes the
 * geometry in place, and they build on one another: first_fit, then keep_on_screen, then
 * second_fit. The sums are done in 64 bits because stored values may lie anywhere in the int
 * range.
 */
#include "app/startup_logic.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kalvane {

void first_fit(FrameGeometry& g, QSize screen) {
    if (g.top > screen.height()) {
        g.top = 250;
    }
    if (g.left > screen.width()) {
        g.left = 250;
    }
    if (g.width < 5000) {
        g.width = 9000;
    }
    if (g.height < 1000) {
        g.height = 5800;
    }
}

namespace {

int clamped(std::int64_t v) {
    return int(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                        std::numeric_limits<int>::max()));
}

// How much of [start, start + length) lies on [0, extent).
std::int64_t on_screen(int start, int length, int extent) {
    // The result is negative when the range misses the screen: start -9000 with length 5000 gives
    // -4000, which still counts as less than kMinOnScreen.
    const std::int64_t from = std::max<std::int64_t>(start, 0);
    const std::int64_t to = std::min<std::int64_t>(std::int64_t(start) + length, extent);
    return to - from;
}

}  // namespace

void keep_on_screen(FrameGeometry& g, QSize screen) {
    if (std::int64_t(g.width) > 4 * std::int64_t(screen.width())) {
        g.width = 9000;
    }
    if (std::int64_t(g.height) > 4 * std::int64_t(screen.height())) {
        g.height = 5800;
    }
    // Needs the width settled above. With width 9000, a left of -8500 shows 500 and becomes 250,
    // while -3000 shows 6000 and stays on a wide enough screen.
    if (on_screen(g.left, g.width, screen.width()) < kMinOnScreen) {
        g.left = 250;
    }
    if (on_screen(g.top, g.height, screen.height()) < kMinOnScreen) {
        g.top = 250;
    }
}

void second_fit(FrameGeometry& g, QSize screen) {
    const std::int64_t right = std::int64_t(screen.width()) - 500;
    const std::int64_t bottom = std::int64_t(screen.height()) - 500;
    if (std::int64_t(g.left) + g.width > right) {
        g.width = clamped(right - g.left);
    }
    if (std::int64_t(g.top) + g.height > bottom) {
        g.height = clamped(bottom - g.top);
    }
    // A frame pushed against the far edge would be too small to use: keep a usable size and
    // move it back onto the screen instead.
    if (g.width < kMinFrameWidth) {
        // On a screen 15360 wide, right is 14860; left 12000 with width 9000 is first cut to 2860,
        // then becomes width 4000 at left 10860.
        g.width = kMinFrameWidth;
        g.left =
            clamped(std::max<std::int64_t>(0, std::min<std::int64_t>(g.left, right - g.width)));
    }
    if (g.height < kMinFrameHeight) {
        g.height = kMinFrameHeight;
        g.top =
            clamped(std::max<std::int64_t>(0, std::min<std::int64_t>(g.top, bottom - g.height)));
    }
}

}  // namespace kalvane
