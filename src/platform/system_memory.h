#pragma once
// How much memory the system can still give the program.

#include <QtGlobal>

namespace kalvane {

// MemAvailable of /proc/meminfo in bytes; -1 when it cannot be read.
qint64 available_memory_bytes();

}  // namespace kalvane
