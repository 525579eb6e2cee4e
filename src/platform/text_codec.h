#pragma once
// Reading and writing document files: the encoding and line-end style of a file are found on
// reading and kept, so an unchanged document is written back byte for byte.
//
// Decoding order: a byte-order mark (UTF-8, UTF-16, UTF-32); fully valid UTF-8; a charset
// declared in a <meta> element within the first 1024 bytes; UTF-8 when fewer than 1 byte in
// 1000 is invalid; else Windows-1252. In text read as UTF-8 an invalid byte 0xNN becomes the
// lone surrogate U+DC00+0xNN and is written back as that byte.
//
// The editor turns U+2028, U+2029, U+FDD0 and U+FDD1 into line breaks, so the decoder hands
// them over as the lone surrogates U+DC01 to U+DC04 (no invalid byte is below 0x80, so these
// are free) and the encoder turns them back.

#include <QByteArray>
#include <QString>
#include <optional>

namespace kalvane {

enum class Encoding { Utf8, Windows1252, Utf16Le, Utf16Be, Utf32Le, Utf32Be, Declared };
enum class LineEnd { Lf, CrLf, Cr };

struct TextFormat {
    Encoding encoding = Encoding::Utf8;
    bool bom = false;  // UTF-8 byte-order mark; UTF-16 and UTF-32 always have one
    LineEnd line_end = LineEnd::Lf;
    // The charset named in the page: for Declared, the one it is read and written in; for
    // Windows-1252, a Latin-1 name it was declared as, or "".
    QString charset;
    bool operator==(const TextFormat&) const = default;
};

struct DecodedText {
    QString text;  // line breaks as "\n"
    TextFormat format;
    // Invalid bytes of text read as UTF-8, and the 1-based line of the first.
    qsizetype invalid_bytes = 0;
    int first_invalid_line = 0;
    // Encoding text in format would not give the bytes back (mixed line breaks, a charset
    // converter that may not read back exactly), so an unchanged document must be written from
    // the original bytes.
    bool keep_original = false;
};

// The character a lone surrogate stands for: the invalid byte 0xNN for U+DC80+0xNN.
constexpr char16_t kInvalidByteBase = 0xDC00;

// nullopt when the decoded text holds NUL characters.
std::optional<DecodedText> decode_text_file(const QByteArray& bytes);

// Whether every character of text can be written in format's encoding.
bool can_encode(const QString& text, const TextFormat& format);

// text uses "\n" for line breaks. A character that format's encoding cannot hold is written as
// an HTML numeric character reference when references is true; otherwise the whole text is
// written as UTF-8 instead and *format is changed to say so.
QByteArray encode_text_file(const QString& text, TextFormat* format, bool references = false);

// The name of the charset in a <meta charset> or http-equiv declaration among the first 1024
// characters of text, and its offset there; "" and -1 when there is none.
QString declared_charset(QStringView text, qsizetype* at = nullptr);

// Display name of the charset a format was read in ("Windows-1252", "ISO-8859-2", ...).
QString charset_name(const TextFormat& format);

// Any of CR LF, CR and LF become "\n".
QString normalize_line_breaks(const QString& text);

}  // namespace kalvane
