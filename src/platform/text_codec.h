#pragma once
// Reading and writing document files: the encoding and line-end style of a file are found on
// reading and kept, so an unchanged document is written back byte for byte.

#include <QByteArray>
#include <QString>
#include <optional>

namespace kalvane {

enum class Encoding { Utf8, Windows1252 };
enum class LineEnd { Lf, CrLf, Cr };

struct TextFormat {
    Encoding encoding = Encoding::Utf8;
    bool bom = false;  // UTF-8 byte-order mark
    LineEnd line_end = LineEnd::Lf;
    bool operator==(const TextFormat&) const = default;
};

struct DecodedText {
    QString text;  // line breaks as "\n"
    TextFormat format;
};

// nullopt when the bytes are not text (they hold a NUL byte).
std::optional<DecodedText> decode_text_file(const QByteArray& bytes);

// text uses "\n" for line breaks. When a character cannot be written in format's encoding the
// text is written as UTF-8 instead and *format is changed to say so.
QByteArray encode_text_file(const QString& text, TextFormat* format);

// Whether the bytes hold line breaks of more than one style (CR LF, CR, LF).
bool has_mixed_line_ends(const QByteArray& bytes);

// Any of CR LF, CR and LF become "\n".
QString normalize_line_breaks(const QString& text);

}  // namespace kalvane
