#pragma once
// The process's memory as the system reports it, for the benchmarks.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace kalvane {

// The value of key in /proc/self/status ("VmRSS:", resident memory now; "VmHWM:", its peak so
// far) in kB, or -1 where the system does not tell.
inline long status_kb(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

}  // namespace kalvane
