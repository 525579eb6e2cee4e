#pragma once
// From a file's bytes to the editor's text in one pass: the characters decoded, every line
// break (CR LF, CR, LF) written as "\n" while the breaks of each style are counted, and what
// the editor cannot hold written as its stand-in (see text_codec.h). A large page is read once
// and written once, into a buffer sized for it from the start.

#include <QByteArrayView>
#include <QString>
#include <array>
#include <vector>

#include "platform/text_codec.h"

namespace kalvane {

// Code points of bytes 0x80 to 0x9F in Windows-1252. The five bytes the code page leaves
// undefined map to the C1 control of the same number so that every byte survives a
// decode and encode.
inline constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Line breaks met, by style: LF, CR LF, CR.
struct BreakCounts {
    qsizetype lf = 0;
    qsizetype crlf = 0;
    qsizetype cr = 0;
    // 0 LF, 1 CR LF, 2 CR for the first break met; -1 when there is none.
    int first = -1;
    // The style of every break, from the first one whose style is not the first break's on
    // (before that, all of them); empty while the breaks are all of one style.
    std::vector<LineEnd> styles;
};

struct DecodePass {
    QString text;  // line breaks as "\n", the editor's line-break characters as stand-ins
    BreakCounts breaks;
    bool nul = false;  // a NUL character was met
    // UTF-8 only: the bytes of ill-formed sequences, and the 1-based line of the first; the
    // well-formed sequences of two bytes or more.
    qsizetype invalid = 0;
    qsizetype multibyte = 0;
    int first_invalid_line = 0;
};

enum class ByteCharset { Utf8, Windows1252 };

// Decodes bytes as UTF-8 (each byte of an ill-formed sequence, overlong forms, surrogates and
// values above U+10FFFF included, becomes U+DC00 + the byte) or as Windows-1252.
DecodePass decode_bytes(QByteArrayView bytes, ByteCharset charset);

// The same line breaks and stand-ins for text decoded otherwise (UTF-16, UTF-32, a declared
// charset), rewritten in place. With lone_surrogates, its unpaired surrogates are the file's
// own and become stand-ins; without, the text has none but stand-ins already.
DecodePass settle_decoded(QString text, bool lone_surrogates = true);

}  // namespace kalvane
