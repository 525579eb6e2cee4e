#pragma once
// Timing helpers shared by the benchmarks.

#include <QElapsedTimer>
#include <algorithm>
#include <functional>

namespace kalvane {

inline double elapsed_ms(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Milliseconds of the fastest of runs calls of f.
inline double best_ms(int runs, const std::function<void()>& f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, elapsed_ms(t));
    }
    return best;
}

}  // namespace kalvane
