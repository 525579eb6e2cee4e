#include "documents/file_loading.h"

namespace kalvane {

LoadedFile load_document_file(FileSystem& fs, const QString& path) {
    LoadedFile out;
    // The stamp first: a change that lands while reading then shows as a change later.
    out.stamp = fs.stamp(path);
    FileSystem::ReadResult r = fs.read_regular(path);
    switch (r.error) {
        case FileSystem::ReadError::None:
            break;
        case FileSystem::ReadError::Missing:
            out.reason = QStringLiteral("The file does not exist.");
            return out;
        case FileSystem::ReadError::PermissionDenied:
            out.reason = QStringLiteral("Permission denied.");
            return out;
        case FileSystem::ReadError::Folder:
            out.reason = QStringLiteral("It is a folder.");
            return out;
        case FileSystem::ReadError::NotRegular:
            out.reason = QStringLiteral("It is not a regular file.");
            return out;
        case FileSystem::ReadError::TooLarge: {
            const qint64 mb = std::max<qint64>(1, (r.size + (1 << 19)) >> 20);
            out.reason = QStringLiteral("It is too large (%1 MB).").arg(mb);
            return out;
        }
        case FileSystem::ReadError::Failed:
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

QString unable_to_open(const QString& path, const QString& reason) {
    QString text = QStringLiteral("Unable to open ") + path;
    if (!reason.isEmpty()) {
        text += QLatin1Char('\n') + reason;
    }
    return text;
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
    return QStringLiteral(
               "%1 is now a link to %2. Save writes the page to %1 itself, replacing the link; "
               "Cancel keeps both.")
        .arg(path, target);
}

}  // namespace kalvane
