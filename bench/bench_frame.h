#pragma once
// The real frame over the real platform, for the benchmarks that drive the whole program, and
// the pages they write to disk.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "app/main_window.h"
#include "platform/file_system.h"
#include "platform/qt_desktop.h"
#include "platform/settings_store.h"

namespace kalvane {

// Main with settings of its own in dir and no new document at start.
struct BenchFrame {
    explicit BenchFrame(const QTemporaryDir& dir)
        : store(dir.filePath(QStringLiteral("bench.ini"))), m(Services{desktop, fs, store}) {
        m.prefs.newdoc_at_startup = false;
    }
    QtDesktop desktop;
    LocalFileSystem fs;
    QtSettingsStore store;
    Main m;
};

inline void write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// Whether the file at path holds text, as UTF-8: a peer's output checked against ours.
inline bool same_as_file(const QString& text, const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()) == text;
}

}  // namespace kalvane
