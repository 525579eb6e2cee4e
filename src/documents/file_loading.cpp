#include "documents/file_loading.h"

#include "platform/system_memory.h"

namespace kalvane {

LoadedFile load_document_file(FileSystem& fs, const QString& path) {
    LoadedFile out;
    const qint64 available = available_memory_bytes();
    const qint64 limit = available > 0 ? available / kEditorBytesPerByte : -1;
    // The stamp first: a change that lands while reading then shows as a change later.
    out.stamp = fs.stamp(path);
    FileSystem::ReadResult r = fs.read_regular(path, limit);
    if (r.error != FileSystem::ReadError::None) {
        out.reason = read_failure_reason(r);
        return out;
    }
    std::optional<DecodedText> decoded = decode_text_file(r.bytes);
    if (!decoded) {
        out.reason = QStringLiteral("It holds NUL characters.");
        return out;
    }
    out.ok = true;
    out.decoded = std::move(*decoded);
    if (out.decoded.keep_original) {
        out.original = std::move(r.bytes);
    }
    return out;
}

QString invalid_utf8_notice(const QString& path, qsizetype places, int first_line) {
    return QStringLiteral(
               "%1 is not valid UTF-8 in %2 places (first on line %3); those bytes are "
               "shown as boxes and saved unchanged.")
        .arg(path)
        .arg(places)
        .arg(first_line);
}

}  // namespace kalvane
