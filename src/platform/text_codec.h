#pragma once
// Reading and writing document files: the encoding and line-end style of a file are found on
// reading and kept, so an unchanged document is written back byte for byte.
//
// Decoding order: a byte-order mark (UTF-8, UTF-16, UTF-32); fully valid UTF-8; a charset
// declared in a <meta> element within the first 1024 bytes (one that does not read ASCII as
// ASCII, such as UTF-16 or UTF-32, is ignored: without a mark the page cannot be in it); UTF-8 when
// the text holds valid multi-byte sequences and its invalid bytes are fewer than 1 in 1000 and
// fewer than those sequences; else Windows-1252.
//
// Stand-ins. The editor cannot hold some of what a file may: a lone low surrogate in the
// editor's text always stands for such a thing, and no decoder leaves a surrogate of the file's
// own unpaired, so a stand-in never meets a character of the file:
// - U+DC01 to U+DC04: U+2028, U+2029, U+FDD0 and U+FDD1, which the editor takes for breaks;
// - U+DC80 + (0xNN - 0x80): the invalid byte 0xNN of text read as UTF-8;
// - U+DD00 + h followed by U+DE00 + l (h < 32, l < 64): the unpaired surrogate
//   U+D800 + 64 h + l of a UTF-16 page, or that code point in a UTF-32 page.
// Line breaks are "\n" in the text; each break's own bytes are kept by the format (see
// platform/line_ends).

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

#include "platform/line_ends.h"

namespace kalvane {

enum class Encoding { Utf8, Windows1252, Utf16Le, Utf16Be, Utf32Le, Utf32Be, Declared };

struct TextFormat {
    Encoding encoding = Encoding::Utf8;
    bool bom = false;  // UTF-8 byte-order mark; UTF-16 and UTF-32 always have one
    // The style of the breaks: all of them when line_ends is null, else the one breaks the user
    // types or pastes take.
    LineEnd line_end = LineEnd::Lf;
    // The style of each break of the text as read or last written, when they are not all
    // line_end; writing the text with this format brings it up to date.
    std::shared_ptr<const LineEndTable> line_ends;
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
    // Encoding text in format would not give the bytes back (a charset converter that may not
    // read back exactly, bytes that are not characters of the encoding), so an unchanged
    // document must be written from the original bytes.
    bool keep_original = false;
};

// The stand-ins (see above): the invalid byte 0xNN is kInvalidByteBase + 0xNN; the four
// characters the editor takes for breaks, kSpecialBase + their index in kSpecials; an unpaired
// surrogate, kLoneSurrogateHigh + its bits 6-10, then kLoneSurrogateLow + its bits 0-5.
constexpr char16_t kInvalidByteBase = 0xDC00;
constexpr char16_t kSpecialBase = 0xDC01;
inline constexpr char16_t kSpecials[4] = {0x2028, 0x2029, 0xFDD0, 0xFDD1};
constexpr char16_t kLoneSurrogateHigh = 0xDD00;
constexpr char16_t kLoneSurrogateLow = 0xDE00;

// nullopt when the decoded text holds NUL characters.
std::optional<DecodedText> decode_text_file(const QByteArray& bytes);

// Whether every character of text can be written in format's encoding.
bool can_encode(const QString& text, const TextFormat& format);

// text uses "\n" for line breaks, each written as format's line ends say; *format's line ends
// then describe text. A character that format's encoding cannot hold is written as an HTML
// numeric character reference when references is true; otherwise the whole text is written as
// UTF-8 instead and *format is changed to say so.
QByteArray encode_text_file(const QString& text, TextFormat* format, bool references = false);

// The name of the charset in a <meta charset> or http-equiv declaration among the first 1024
// characters of text, and its offset there; "" and -1 when there is none.
QString declared_charset(QStringView text, qsizetype* at = nullptr);

// Display name of the charset a format was read in ("Windows-1252", "ISO-8859-2", ...).
QString charset_name(const TextFormat& format);

// Any of CR LF, CR and LF become "\n".
QString normalize_line_breaks(const QString& text);

}  // namespace kalvane
