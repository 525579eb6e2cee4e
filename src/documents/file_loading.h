#pragma once
// Reading a document file: the checks before loading, decoding, and the reason a file cannot
// be opened, as the user is told it.

#include <QByteArray>
#include <QString>

#include "platform/file_system.h"
#include "platform/system_memory.h"
#include "platform/text_codec.h"

namespace kalvane {

struct LoadedFile {
    bool ok = false;
    QString reason;  // second line of "Unable to open", "" when none applies
    DecodedText decoded;
    QByteArray original;  // the bytes as read, kept only when decoded.keep_original
    FileSystem::FileStamp stamp;
};

// A file is refused when it is larger than whole_read_limit(): its size times
// kEditorBytesPerByte would exceed the memory available.
LoadedFile load_document_file(FileSystem& fs, const QString& path);

// "F is not valid UTF-8 in N places (first on line L); ..."
QString invalid_utf8_notice(const QString& path, qsizetype places, int first_line);

// The question before a save onto a page whose name has become a symbolic link to target.
QString now_a_link(const QString& path, const QString& target);

}  // namespace kalvane
