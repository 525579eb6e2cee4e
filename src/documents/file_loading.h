#pragma once
// Reading a document file: the checks before loading, decoding, and the reason a file cannot
// be opened, as the user is told it.

#include <QByteArray>
#include <QString>

#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace kalvane {

// Bytes of memory the editor takes per byte of page, measured on a large page (bench_recovery
// prints the figure); a file is refused when its size times this exceeds the memory available.
constexpr qint64 kEditorBytesPerByte = 11;

struct LoadedFile {
    bool ok = false;
    QString reason;  // second line of "Unable to open", "" when none applies
    DecodedText decoded;
    QByteArray original;  // the bytes as read, kept only when decoded.keep_original
    FileSystem::FileStamp stamp;
};

LoadedFile load_document_file(FileSystem& fs, const QString& path);

// "F is not valid UTF-8 in N places (first on line L); ..."
QString invalid_utf8_notice(const QString& path, qsizetype places, int first_line);

}  // namespace kalvane
