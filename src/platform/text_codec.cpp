#include "platform/text_codec.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "platform/charset.h"
#include "platform/text_decoding.h"

namespace kalvane {

namespace {

// The byte for c in Windows-1252, or -1 when the code page has none.
int cp1252_byte(char16_t c) {
    // Here byte and code point are the same number. The 32 bytes from 0x80 to 0x9F come from the
    // table, whose index is the offset from 0x80: U+20AC at index 0 gives byte 0x80.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int k = 0; k < 32; ++k) {
        if (kCp1252High[k] == c)
            return 0x80 + k;
    }
    return -1;
}

bool is_invalid_byte(char16_t c) {
    return c >= kInvalidByteBase + 0x80 && c <= kInvalidByteBase + 0xFF;
}

// One character of the editor's text, its stand-ins read.
struct Item {
    enum Kind {
        Char,       // a character (code point)
        Byte,       // an invalid byte of text read as UTF-8 (the byte)
        Surrogate,  // an unpaired surrogate of a UTF-16 or UTF-32 page (its value)
        Lone,       // an unpaired surrogate that stands for nothing (its value)
    };
    Kind kind;
    // For Byte this is a raw byte, not a code point, so kind must be looked at before value is
    // used.
    char32_t value;
    int length;  // in UTF-16 units
};

Item item_at(QStringView text, qsizetype i) {
    const char16_t c = text[i].unicode();
    if (!QChar::isSurrogate(c)) {
        return {Item::Char, c, 1};
    }
    const char16_t next = i + 1 < text.size() ? text[i + 1].unicode() : 0;
    if (QChar::isHighSurrogate(c)) {
        if (QChar::isLowSurrogate(next)) {
            return {Item::Char, QChar::surrogateToUcs4(c, next), 2};
        }
        return {Item::Lone, c, 1};
    }
    if (c >= kSpecialBase && c < kSpecialBase + 4) {
        return {Item::Char, kSpecials[c - kSpecialBase], 1};
    }
    if (is_invalid_byte(c)) {
        return {Item::Byte, char32_t(c - kInvalidByteBase), 1};
    }
    if (c >= kLoneSurrogateHigh && c < kLoneSurrogateHigh + 32 && next >= kLoneSurrogateLow &&
        next < kLoneSurrogateLow + 64) {
        // Undoes the split made in decode_utf32(): parts 16 and 5 give 0xD800 + (16 << 6) + 5 =
        // 0xDC05. Both units are consumed together.
        return {Item::Surrogate,
                char32_t(0xD800 + ((c - kLoneSurrogateHigh) << 6) + (next - kLoneSurrogateLow)), 2};
    }
    return {Item::Lone, c, 1};
}

// The characters text's stand-ins stand for, for a converter that holds characters only:
// whatever is not a character becomes U+FFFD.
QString characters_of(const QString& text) {
    if (text.isValidUtf16()) {
        return text;
    }
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const Item it = item_at(text, i);
        if (it.kind != Item::Char) {
            out.append(QChar(QChar::ReplacementCharacter));
        } else if (it.length == 2) {
            out.append(text.sliced(i, 2));
        } else {
            out.append(QChar(char16_t(it.value)));
        }
        i += it.length;
    }
    return out;
}

QString decode_utf16(const unsigned char* p, qsizetype n, bool big_endian, bool* exact) {
    QString out(n / 2, Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i + 1 < n; i += 2) {
        d[i / 2] = QChar(char16_t(big_endian ? (p[i] << 8 | p[i + 1]) : (p[i + 1] << 8 | p[i])));
    }
    // The odd byte cannot be recovered from U+FFFD. Clearing exact makes decode_text_file() set
    // keep_original.
    if (n % 2 != 0) {
        out.append(QChar(QChar::ReplacementCharacter));
        *exact = false;
    }
    return out;
}

QString decode_utf32(const unsigned char* p, qsizetype n, bool big_endian, bool* exact) {
    QString out;
    out.reserve(n / 4);
    for (qsizetype i = 0; i + 3 < n; i += 4) {
        const char32_t cp = big_endian ? char32_t(p[i]) << 24 | char32_t(p[i + 1]) << 16 |
                                             char32_t(p[i + 2]) << 8 | p[i + 3]
                                       : char32_t(p[i + 3]) << 24 | char32_t(p[i + 2]) << 16 |
                                             char32_t(p[i + 1]) << 8 | p[i];
        if (cp > 0x10FFFF) {
            out.append(QChar(QChar::ReplacementCharacter));
            *exact = false;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            out.append(QChar(char16_t(kLoneSurrogateHigh + ((cp - 0xD800) >> 6))));
            out.append(QChar(char16_t(kLoneSurrogateLow + ((cp - 0xD800) & 0x3F))));
        } else if (cp >= 0x10000) {
            out.append(QChar(QChar::highSurrogate(cp)));
            out.append(QChar(QChar::lowSurrogate(cp)));
        } else {
            out.append(QChar(char16_t(cp)));
        }
    }
    if (n % 4 != 0) {
        out.append(QChar(QChar::ReplacementCharacter));
        *exact = false;
    }
    return out;
}

bool names_utf8(const QString& name) {
    const QString n = name.toLower();
    return n == u"utf-8" || n == u"utf8" || n == u"unicode-1-1-utf-8";
}

// Whether cs reads and writes ASCII as ASCII, as a page's declaration was read. UTF-16, UTF-32
// (under any of their names), UTF-7 and EBCDIC pages do not: without a byte-order mark a
// declaration of one is ignored, as browsers do.
bool ascii_compatible(const Charset& cs) {
    // Tab, line breaks and 0x20 to 0x7E must survive both directions. UTF-16 fails at once, as it
    // writes two bytes for each of them, and an encode that gives nullopt compares unequal too.
    QByteArray ascii = "\t\n\r";
    for (char c = 0x20; c < 0x7F; ++c) {
        ascii += c;
    }
    const QString text = QString::fromLatin1(ascii);
    return cs.encode(text) == ascii && cs.decode(ascii) == text;
}

// Names that mean the Latin-1 family, which pages read as Windows-1252.
bool names_latin1(const QString& name) {
    static const char* const kNames[] = {
        "windows-1252", "cp1252",         "x-cp1252", "iso-8859-1", "iso8859-1",      "iso_8859-1",
        "latin1",       "latin-1",        "l1",       "iso-ir-100", "csisolatin1",    "us-ascii",
        "ascii",        "ansi_x3.4-1968", "cp819",    "ibm819",     "iso_8859-1:1987"};
    const QString n = name.toLower();
    for (const char* k : kNames) {
        if (n == QLatin1String(k)) {
            return true;
        }
    }
    return false;
}

// The number is decimal: U+20AC is written as &#8364;.
void append_reference(QByteArray* out, char32_t cp) {
    out->append("&#");
    out->append(QByteArray::number(uint(cp)));
    out->append(';');
}

// Each following byte takes six bits and the first takes what is left: U+2028 becomes E2 80 A8.
void append_utf8(QByteArray* out, char32_t cp) {
    if (cp < 0x80) {
        out->append(char(cp));
    } else if (cp < 0x800) {
        out->append(char(0xC0 | cp >> 6));
        out->append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->append(char(0xE0 | cp >> 12));
        out->append(char(0x80 | (cp >> 6 & 0x3F)));
        out->append(char(0x80 | (cp & 0x3F)));
    } else {
        out->append(char(0xF0 | cp >> 18));
        out->append(char(0x80 | (cp >> 12 & 0x3F)));
        out->append(char(0x80 | (cp >> 6 & 0x3F)));
        out->append(char(0x80 | (cp & 0x3F)));
    }
}

// UTF-8 of text: invalid bytes' stand-ins written back as those bytes, the line-break
// characters as themselves, surrogates (which UTF-8 cannot hold) as U+FFFD.
QByteArray encode_utf8(const QString& text) {
    if (text.isValidUtf16()) {
        return text.toUtf8();
    }
    QByteArray out;
    out.reserve(text.size() + text.size() / 4);
    const qsizetype n = text.size();
    qsizetype run = 0;  // start of the stretch of plain characters not yet written
    for (qsizetype i = 0; i < n;) {
        if (!QChar::isSurrogate(text[i].unicode())) {
            ++i;
            continue;
        }
        const Item it = item_at(text, i);
        // A real pair stays in the current run, since toUtf8() turns it into its four bytes.
        if (it.kind == Item::Char && it.length == 2) {
            i += 2;
            continue;
        }
        out.append(QStringView(text).sliced(run, i - run).toUtf8());
        if (it.kind == Item::Char) {
            append_utf8(&out, it.value);
        } else if (it.kind == Item::Byte) {
            // The byte goes out bare: an invalid 0xE9 is written as E9, not as C3 A9, the UTF-8 of
            // U+00E9.
            out.append(char(it.value));
        } else {
            out.append("\xEF\xBF\xBD");
        }
        i += it.length;
        run = i;
    }
    out.append(QStringView(text).sliced(run).toUtf8());
    return out;
}

// UTF-16 and UTF-32 hold every unit and code point: an unpaired surrogate goes back as itself;
// a stand-in for an invalid byte of a UTF-8 page, which is no character, as U+FFFD.
QByteArray encode_utf16(const QString& text, bool big_endian) {
    QByteArray out;
    out.reserve(2 + text.size() * 2);
    // The mark is always written, because decode_text_file() knows UTF-16 by nothing else.
    out.append(big_endian ? "\xFE\xFF" : "\xFF\xFE", 2);
    const auto put = [&](char16_t u) {
        const char hi = char(u >> 8);
        const char lo = char(u & 0xFF);
        out.append(big_endian ? hi : lo);
        out.append(big_endian ? lo : hi);
    };
    const bool plain = text.isValidUtf16();
    for (qsizetype i = 0; i < text.size();) {
        const char16_t c = text[i].unicode();
        if (plain || !QChar::isSurrogate(c)) {
            put(c);
            ++i;
            continue;
        }
        const Item it = item_at(text, i);
        if (it.kind == Item::Char && it.length == 2) {
            put(c);
            put(text[i + 1].unicode());
        } else {
            put(it.kind == Item::Byte ? char16_t(QChar::ReplacementCharacter) : char16_t(it.value));
        }
        i += it.length;
    }
    return out;
}

QByteArray encode_utf32(const QString& text, bool big_endian) {
    QByteArray out;
    out.reserve(4 + text.size() * 4);
    // The lengths are given because the marks hold zero bytes, at which a plain string literal
    // would end.
    out.append(big_endian ? QByteArray("\0\0\xFE\xFF", 4) : QByteArray("\xFF\xFE\0\0", 4));
    for (qsizetype i = 0; i < text.size();) {
        const Item it = item_at(text, i);
        const char32_t cp =
            it.kind == Item::Byte ? char32_t(QChar::ReplacementCharacter) : it.value;
        // b is in big-endian order and read backwards for little-endian: U+1F600 is 00 01 F6 00 or
        // 00 F6 01 00.
        const char b[4] = {char(cp >> 24), char(cp >> 16), char(cp >> 8), char(cp)};
        for (int k = 0; k < 4; ++k) {
            out.append(big_endian ? b[k] : b[3 - k]);
        }
        i += it.length;
    }
    return out;
}

// nullopt when some character has no byte in Windows-1252 and references is false. Invalid
// bytes' stand-ins are written as those bytes.
std::optional<QByteArray> encode_cp1252(const QString& text, bool references) {
    QByteArray out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const Item it = item_at(text, i);
        i += it.length;
        // Surrogates count as U+FFFD, which Windows-1252 lacks, so they end as a reference or make
        // the whole encoding fail.
        const char32_t cp = it.kind == Item::Char || it.kind == Item::Byte
                                ? it.value
                                : char32_t(QChar::ReplacementCharacter);
        // The range test comes before the cast, which would cut U+10041 down to 0x41 and write the
        // letter A.
        const int b = it.kind == Item::Byte ? int(cp)
                      : cp > 0xFFFF         ? -1
                                            : cp1252_byte(char16_t(cp));
        if (b >= 0) {
            out.append(char(b));
            continue;
        }
        if (!references) {
            return std::nullopt;
        }
        append_reference(&out, cp);
    }
    return out;
}

std::optional<QByteArray> encode_declared(const QString& text, const Charset& cs, bool references) {
    if (auto whole = cs.encode(text)) {
        return whole;
    }
    if (!references) {
        return std::nullopt;
    }
    // Character by character, with the characters that can be held written in runs.
    QByteArray out;
    // Remembers the converter's answer for each character, so a repeated one is asked about once.
    QHash<char32_t, bool> holds;
    const qsizetype n = text.size();
    qsizetype run = 0;
    const auto flush = [&](qsizetype end) {
        if (end > run) {
            out.append(cs.encode(QStringView(text).sliced(run, end - run)).value_or(QByteArray()));
        }
    };
    for (qsizetype i = 0; i < n;) {
        const char16_t c = text[i].unicode();
        qsizetype len = 1;
        char32_t cp = c;
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(c, text[i + 1].unicode());
            len = 2;
        }
        // Characters below 0x80 are taken as held without asking, in keeping with the
        // ascii_compatible() test a declared charset passes when a page is read.
        if (cp >= 0x80) {
            auto it = holds.find(cp);
            if (it == holds.end()) {
                it = holds.insert(cp, cs.encode(QStringView(text).sliced(i, len)).has_value());
            }
            if (!*it) {
                // With "ab", U+20AC and "c" in a charset that lacks U+20AC, "ab" is written, then
                // the reference, and run moves to 3, so the last flush writes "c".
                flush(i);
                append_reference(&out, cp);
                run = i + len;
            }
        }
        i += len;
    }
    flush(n);
    return out;
}

}  // namespace

// A CR LF pair counts as one break and a CR alone as one, so CR CR LF becomes two LF. Text without
// CR is returned unchanged.
QString normalize_line_breaks(const QString& text) {
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r')) {
            out.append(QLatin1Char('\n'));
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            out.append(c);
        }
    }
    return out;
}

// Finds the first charset name inside a meta tag within the first 1024 units and returns it as
// written, or an empty string. at gets the name's index in text, -1 when there is none. A charset
// inside a content attribute is found as well, since just the word and an equals sign are looked
// for.
QString declared_charset(QStringView text, qsizetype* at) {
    if (at != nullptr) {
        *at = -1;
    }
    const QStringView head = text.first(std::min<qsizetype>(text.size(), 1024));
    const auto name_char = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'-' || c == u'_' || c == u'.' || c == u':';
    };
    qsizetype i = 0;
    while ((i = head.indexOf(u"<meta", i, Qt::CaseInsensitive)) >= 0) {
        qsizetype end = head.indexOf(u'>', i);
        // A tag left open, or cut off by the 1024 limit, is searched to the end of head.
        if (end < 0) {
            end = head.size();
        }
        qsizetype c = i;
        while ((c = head.indexOf(u"charset", c, Qt::CaseInsensitive)) >= 0 && c < end) {
            qsizetype j = c + 7;
            while (j < end && head[j].isSpace()) {
                ++j;
            }
            if (j < end && head[j] == u'=') {
                ++j;
                while (j < end && (head[j].isSpace() || head[j] == u'"' || head[j] == u'\'')) {
                    ++j;
                }
                const qsizetype start = j;
                while (j < end && name_char(head[j])) {
                    ++j;
                }
                if (j > start) {
                    if (at != nullptr) {
                        *at = start;
                    }
                    return head.sliced(start, j - start).toString();
                }
            }
            // The word came without an equals sign or a name, so the same tag is searched further.
            c += 7;
        }
        i = end;
    }
    return QString();
}

QString charset_name(const TextFormat& format) {
    switch (format.encoding) {
        case Encoding::Utf8:
            return QStringLiteral("UTF-8");
        case Encoding::Windows1252:
            // A declared Latin-1 name is given as the page wrote it; charset is empty when the
            // bytes alone led to Windows-1252.
            return format.charset.isEmpty() ? QStringLiteral("Windows-1252") : format.charset;
        case Encoding::Utf16Le:
        case Encoding::Utf16Be:
            return QStringLiteral("UTF-16");
        case Encoding::Utf32Le:
        case Encoding::Utf32Be:
            return QStringLiteral("UTF-32");
        case Encoding::Declared:
            return format.charset;
    }
    return QString();
}

std::optional<DecodedText> decode_text_file(const QByteArray& bytes) {
    DecodedText result;
    TextFormat& f = result.format;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    bool exact = true;
    DecodePass pass;

    // UTF-32 must be tested before UTF-16: its little-endian mark FF FE 00 00 begins with the
    // UTF-16 mark FF FE.
    if (n >= 4 && p[0] == 0xFF && p[1] == 0xFE && p[2] == 0 && p[3] == 0) {
        f.encoding = Encoding::Utf32Le;
        pass = settle_decoded(decode_utf32(p + 4, n - 4, false, &exact), false);
    } else if (n >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 0xFE && p[3] == 0xFF) {
        f.encoding = Encoding::Utf32Be;
        pass = settle_decoded(decode_utf32(p + 4, n - 4, true, &exact), false);
    } else if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        f.encoding = Encoding::Utf16Le;
        pass = settle_decoded(decode_utf16(p + 2, n - 2, false, &exact));
    } else if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
        f.encoding = Encoding::Utf16Be;
        pass = settle_decoded(decode_utf16(p + 2, n - 2, true, &exact));
    } else if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        f.encoding = Encoding::Utf8;
        f.bom = true;
        pass = decode_bytes(QByteArrayView(bytes).sliced(3), ByteCharset::Utf8);
    } else {
        pass = decode_bytes(bytes, ByteCharset::Utf8);
        // A page without invalid bytes stays UTF-8 whatever it declares. When no declaration is
        // usable the counts decide: in 10000 bytes with a multibyte count of 200, 9 invalid bytes
        // leave it UTF-8 (9000 is below 10000), while 10 make it Windows-1252.
        if (pass.invalid > 0) {
            // Latin-1 maps each byte to one character, so the declaration can be searched before
            // the encoding is known.
            const QString declared = declared_charset(
                QString::fromLatin1(bytes.constData(), std::min<qsizetype>(n, 1024)));
            std::unique_ptr<Charset> cs;
            if (!declared.isEmpty() && names_utf8(declared)) {
                // Declared as UTF-8: stays UTF-8 with its invalid bytes kept.
            } else if (!declared.isEmpty() && names_latin1(declared)) {
                f.encoding = Encoding::Windows1252;
                f.charset = declared;
            } else if (!declared.isEmpty() && (cs = Charset::find(declared)) &&
                       ascii_compatible(*cs)) {
                f.encoding = Encoding::Declared;
                f.charset = declared;
                // A converter's result is not counted as exact, so keep_original is set for such a
                // page.
                exact = false;
            } else if (pass.multibyte == 0 || pass.invalid * 1000 >= n ||
                       pass.invalid >= pass.multibyte) {
                // A few stray bytes in text that is otherwise UTF-8 stay UTF-8; without the
                // UTF-8 to outweigh them they are a single-byte page's letters.
                f.encoding = Encoding::Windows1252;
            }
            if (f.encoding == Encoding::Windows1252) {
                pass = DecodePass();  // its buffer goes before the next one is taken
                pass = decode_bytes(bytes, ByteCharset::Windows1252);
            } else if (f.encoding == Encoding::Declared) {
                pass = DecodePass();
                pass = settle_decoded(cs->decode(QByteArrayView(bytes)));
            }
        }
    }
    if (pass.nul) {
        return std::nullopt;
    }
    result.invalid_bytes = pass.invalid;
    result.first_invalid_line = pass.first_invalid_line;
    // The style most breaks use, a tie going to the first break's, is the one typed breaks
    // take; a page of several keeps each break's.
    const BreakCounts& b = pass.breaks;
    // The order must match both LineEnd and the index in b.first, as best is cast to LineEnd. With
    // 3 LF and 3 CRLF, CRLF first, best starts at 1 and no count is greater, so CRLF stays.
    // Without breaks it is 0, LF.
    const qsizetype counts[3] = {b.lf, b.crlf, b.cr};
    int best = std::max(b.first, 0);
    for (int k = 0; k < 3; ++k) {
        if (counts[k] > counts[best]) {
            best = k;
        }
    }
    f.line_end = LineEnd(best);
    if (!b.styles.empty()) {
        // The keys are made from pass.text, so this has to come before the text is moved into
        // result.
        f.line_ends =
            LineEndTable::make(LineKeys::of(pass.text), std::move(pass.breaks.styles), f.line_end);
    }
    result.keep_original = !exact;
    result.text = std::move(pass.text);
    return result;
}

bool can_encode(const QString& text, const TextFormat& format) {
    switch (format.encoding) {
        case Encoding::Windows1252:
            for (qsizetype i = 0; i < text.size();) {
                const Item it = item_at(text, i);
                const bool held =
                    it.kind == Item::Byte || (it.kind == Item::Char && it.value <= 0xFFFF &&
                                              cp1252_byte(char16_t(it.value)) >= 0);
                if (!held) {
                    return false;
                }
                i += it.length;
            }
            return true;
        case Encoding::Declared: {
            const auto cs = Charset::find(format.charset);
            return cs != nullptr && cs->encode(characters_of(text)).has_value();
        }
        default:
            return true;
    }
}

// Encodes text and brings format up to date with what was written, so the caller must keep it for
// the next write. Characters that the encoding lacks become references when these are allowed;
// otherwise the whole text is written as UTF-8. A null format means the defaults of TextFormat,
// and the changes are dropped.
QByteArray encode_text_file(const QString& text, TextFormat* format, bool references) {
    TextFormat local;
    if (format == nullptr)
        format = &local;
    // The style of each break, lined up with the table of the text as read or last written.
    LineKeys keys;
    std::vector<LineEnd> styles;
    if (format->line_ends) {
        keys = LineKeys::of(text);
        styles = format->line_ends->styles_for(keys, format->line_end);
        keep_breaks_apart(text, styles);
    }
    const QString styled = with_line_ends(text, format->line_end, styles);
    if (format->line_ends) {
        // The new main style comes first because the table is built with it, and styles is moved
        // away last, after its final reading.
        format->line_end = main_line_end(styles, format->line_end);
        format->line_ends =
            LineEndTable::make(std::move(keys), std::move(styles), format->line_end);
    }

    switch (format->encoding) {
        case Encoding::Utf16Le:
        case Encoding::Utf16Be:
            return encode_utf16(styled, format->encoding == Encoding::Utf16Be);
        case Encoding::Utf32Le:
        case Encoding::Utf32Be:
            return encode_utf32(styled, format->encoding == Encoding::Utf32Be);
        case Encoding::Windows1252:
            if (auto out = encode_cp1252(styled, references)) {
                return *out;
            }
            break;
        case Encoding::Declared:
            if (const auto cs = Charset::find(format->charset)) {
                if (auto out = encode_declared(characters_of(styled), *cs, references)) {
                    return *out;
                }
            }
            break;
        case Encoding::Utf8:
            break;
    }
    // Reached with another encoding when a character did not fit or the charset was not found,
    // even with references allowed. format then says UTF-8 without a mark, matching the bytes
    // returned.
    if (format->encoding != Encoding::Utf8) {
        format->encoding = Encoding::Utf8;
        format->bom = false;
        format->charset.clear();
    }
    QByteArray out;
    // bom matters for UTF-8 alone; the UTF-16 and UTF-32 encoders write their marks themselves.
    if (format->bom)
        out.append("\xEF\xBB\xBF", 3);
    out.append(encode_utf8(styled));
    return out;
}

}  // namespace kalvane
