#pragma once
// How much memory the system can still give the program, and so the largest file read whole.

#include <QtGlobal>

namespace kalvane {

// Bytes of memory the editor takes per byte of page, measured on a large page (bench_recovery
// prints the figure).
constexpr qint64 kEditorBytesPerByte = 11;

// MemAvailable of /proc/meminfo in bytes; -1 when it cannot be read.
qint64 available_memory_bytes();

// The largest file any whole-file read takes: one that could still be opened as a page, the
// memory available over kEditorBytesPerByte; -1 (no limit) when that is unknown.
qint64 whole_read_limit();

}  // namespace kalvane
