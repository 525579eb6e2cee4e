#include "platform/system_memory.h"

#include <cstdio>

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
    const qint64 available = available_memory_bytes();
    return available > 0 ? available / kEditorBytesPerByte : -1;
}

}  // namespace kalvane
