#pragma once
// A clock for the long operations' pacing that moves 40 ms on at every reading: every check of
// an operation lets window events through, so that a test's timer steps in during a small
// text, as it would during a large one on the real clock.

#include <memory>

#include "platform/progress_window.h"

namespace kalvane {

inline MsClock racing_clock() {
    return [now = std::make_shared<qint64>(0)] { return *now += 40; };
}

}  // namespace kalvane
