#include "platform/system_memory.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <limits>

namespace kalvane {

qint64 available_memory_bytes() {
    // /proc files report no size, which QFile takes for the end: read them with stdio.
    std::FILE* f = std::fopen("/proc/meminfo", "re");
    if (f == nullptr) {
        return -1;
    }
    qint64 result = -1;
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        long long kib = 0;
        if (std::sscanf(line, "MemAvailable: %lld kB", &kib) == 1) {
            result = qint64(kib) * 1024;
            break;
        }
    }
    std::fclose(f);
    return result;
}

qint64 whole_read_limit() {
    // Taken again at most every 250 ms: a folder of small pages read one after the other
    // would otherwise read /proc/meminfo for each of them.
    static std::atomic<qint64> limit{-1};
    static std::atomic<qint64> taken_ms{std::numeric_limits<qint64>::min()};
    const qint64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    const qint64 taken = taken_ms.load(std::memory_order_relaxed);
    if (taken != std::numeric_limits<qint64>::min() && now - taken < 250) {
        return limit.load(std::memory_order_relaxed);
    }
    const qint64 available = available_memory_bytes();
    const qint64 fresh = available > 0 ? available / kEditorBytesPerByte : -1;
    limit.store(fresh, std::memory_order_relaxed);
    taken_ms.store(now, std::memory_order_relaxed);
    return fresh;
}

}  // namespace kalvane
