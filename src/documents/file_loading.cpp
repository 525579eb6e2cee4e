/*
 * Turns a path into a LoadedFile by stamping, reading and decoding in that order, and words two
 * texts shown about such files. A failed read or decode returns early with ok false and a reason.
 */
#include "documents/file_loading.h"

namespace kalvane {

LoadedFile load_document_file(FileSystem& fs, const QString& path) {
    LoadedFile out;
    // The stamp first: a change that lands while reading then shows as a change later.
    out.stamp = fs.stamp(path);
    FileSystem::ReadResult r = fs.read_regular(path);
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
        // The bytes are moved out last, since decoding still reads them.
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

QString now_a_link(const QString& path, const QString& target) {
    // Both names go into one arg call, so a path that itself contains "%2" is not filled with
    // target.
    return QStringLiteral(
               "%1 is now a link to %2. Save writes the page to %1 itself, replacing the link; "
               "Cancel keeps both.")
        .arg(path, target);
}

}  // namespace kalvane
