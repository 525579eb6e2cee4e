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
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int k = 0; k < 32; ++k) {
        if (kCp1252High[k] == c)
            return 0x80 + k;
    }
    return -1;
}

QString with_line_end(const QString& text, LineEnd style) {
    if (style == LineEnd::Lf || !text.contains(u'\n')) {
        return text;
    }
    if (style == LineEnd::Cr) {
        QString out = text;
        return out.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    }
    // Built in one pass: QString::replace with a longer text moves the tail again and again,
    // seconds on a large page.
    QString out;
    out.reserve(text.size() + text.count(u'\n'));
    qsizetype from = 0;
    for (qsizetype i = text.indexOf(u'\n'); i >= 0; i = text.indexOf(u'\n', i + 1)) {
        out.append(QStringView(text).sliced(from, i - from));
        out.append(u"\r\n");
        from = i + 1;
    }
    out.append(QStringView(text).sliced(from));
    return out;
}

bool is_special_escape(char16_t c) {
    return c >= kSpecialBase && c < kSpecialBase + 4;
}

QString unescape_specials(const QString& text) {
    const auto is_escape = [](QChar c) { return is_special_escape(c.unicode()); };
    if (std::none_of(text.cbegin(), text.cend(), is_escape)) {
        return text;
    }
    QString out = text;
    for (QChar& c : out) {
        if (is_special_escape(c.unicode())) {
            c = QChar(kSpecials[c.unicode() - kSpecialBase]);
        }
    }
    return out;
}

bool is_invalid_byte(char16_t c) {
    return c >= kInvalidByteBase + 0x80 && c <= kInvalidByteBase + 0xFF;
}

QString decode_utf16(const unsigned char* p, qsizetype n, bool big_endian, bool* exact) {
    QString out(n / 2, Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i + 1 < n; i += 2) {
        d[i / 2] = QChar(char16_t(big_endian ? (p[i] << 8 | p[i + 1]) : (p[i + 1] << 8 | p[i])));
    }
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
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.append(QChar(QChar::ReplacementCharacter));
            *exact = false;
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

void append_reference(QByteArray* out, char32_t cp) {
    out->append("&#");
    out->append(QByteArray::number(uint(cp)));
    out->append(';');
}

// UTF-8 of text, lone surrogates for invalid bytes written back as those bytes.
QByteArray encode_utf8(const QString& text) {
    if (text.isValidUtf16()) {
        return text.toUtf8();
    }
    QByteArray out;
    out.reserve(text.size() + text.size() / 4);
    const qsizetype n = text.size();
    qsizetype run = 0;  // start of the stretch not yet written
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (!QChar::isSurrogate(c)) {
            continue;
        }
        out.append(QStringView(text).sliced(run, i - run).toUtf8());
        if (is_invalid_byte(c)) {
            out.append(char(c - kInvalidByteBase));
        } else {
            out.append("\xEF\xBF\xBD");  // no character to write for it
        }
        run = i + 1;
    }
    out.append(QStringView(text).sliced(run).toUtf8());
    return out;
}

QByteArray encode_utf16(const QString& text, bool big_endian) {
    QByteArray out;
    out.reserve(2 + text.size() * 2);
    out.append(big_endian ? "\xFE\xFF" : "\xFF\xFE", 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const char hi = char(u >> 8);
        const char lo = char(u & 0xFF);
        out.append(big_endian ? hi : lo);
        out.append(big_endian ? lo : hi);
    }
    return out;
}

QByteArray encode_utf32(const QString& text, bool big_endian) {
    QByteArray out;
    out.reserve(4 + text.size() * 4);
    out.append(big_endian ? QByteArray("\0\0\xFE\xFF", 4) : QByteArray("\xFF\xFE\0\0", 4));
    const QList<uint> cps = text.toUcs4();
    for (const uint cp : cps) {
        const char b[4] = {char(cp >> 24), char(cp >> 16), char(cp >> 8), char(cp)};
        for (int k = 0; k < 4; ++k) {
            out.append(big_endian ? b[k] : b[3 - k]);
        }
    }
    return out;
}

// nullopt when some character has no byte in Windows-1252 and references is false.
std::optional<QByteArray> encode_cp1252(const QString& text, bool references) {
    QByteArray out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int b = is_invalid_byte(c) ? int(c - kInvalidByteBase) : cp1252_byte(c);
        if (b >= 0) {
            out.append(char(b));
            continue;
        }
        if (!references) {
            return std::nullopt;
        }
        char32_t cp = c;
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(c, text[i + 1].unicode());
            ++i;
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
        if (cp >= 0x80) {
            auto it = holds.find(cp);
            if (it == holds.end()) {
                it = holds.insert(cp, cs.encode(QStringView(text).sliced(i, len)).has_value());
            }
            if (!*it) {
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

    if (n >= 4 && p[0] == 0xFF && p[1] == 0xFE && p[2] == 0 && p[3] == 0) {
        f.encoding = Encoding::Utf32Le;
        pass = settle_decoded(decode_utf32(p + 4, n - 4, false, &exact));
    } else if (n >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 0xFE && p[3] == 0xFF) {
        f.encoding = Encoding::Utf32Be;
        pass = settle_decoded(decode_utf32(p + 4, n - 4, true, &exact));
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
        if (pass.invalid > 0) {
            const QString declared = declared_charset(
                QString::fromLatin1(bytes.constData(), std::min<qsizetype>(n, 1024)));
            std::unique_ptr<Charset> cs;
            if (!declared.isEmpty() && names_utf8(declared)) {
                // Declared as UTF-8: stays UTF-8 with its invalid bytes kept.
            } else if (!declared.isEmpty() && names_latin1(declared)) {
                f.encoding = Encoding::Windows1252;
                f.charset = declared;
            } else if (!declared.isEmpty() && (cs = Charset::find(declared))) {
                f.encoding = Encoding::Declared;
                f.charset = declared;
                exact = false;
            } else if (pass.invalid * 1000 >= n) {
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
    // The style most breaks use; a tie goes to the first break's style.
    const BreakCounts& b = pass.breaks;
    const qsizetype counts[3] = {b.lf, b.crlf, b.cr};
    static constexpr LineEnd kStyles[3] = {LineEnd::Lf, LineEnd::CrLf, LineEnd::Cr};
    int best = std::max(b.first, 0);
    for (int k = 0; k < 3; ++k) {
        if (counts[k] > counts[best]) {
            best = k;
        }
    }
    f.line_end = kStyles[best];
    const bool mixed = int(b.lf > 0) + int(b.crlf > 0) + int(b.cr > 0) > 1;
    result.keep_original = mixed || !exact;
    result.text = std::move(pass.text);
    return result;
}

bool can_encode(const QString& text, const TextFormat& format) {
    switch (format.encoding) {
        case Encoding::Windows1252:
            return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
                return is_invalid_byte(c.unicode()) || cp1252_byte(c.unicode()) >= 0;
            });
        case Encoding::Declared: {
            const auto cs = Charset::find(format.charset);
            return cs != nullptr && cs->encode(unescape_specials(text)).has_value();
        }
        default:
            return true;
    }
}

QByteArray encode_text_file(const QString& text, TextFormat* format, bool references) {
    TextFormat local;
    if (format == nullptr)
        format = &local;
    const QString styled = with_line_end(text, format->line_end);

    switch (format->encoding) {
        case Encoding::Utf16Le:
        case Encoding::Utf16Be:
            return encode_utf16(unescape_specials(styled), format->encoding == Encoding::Utf16Be);
        case Encoding::Utf32Le:
        case Encoding::Utf32Be:
            return encode_utf32(unescape_specials(styled), format->encoding == Encoding::Utf32Be);
        case Encoding::Windows1252:
            if (auto out = encode_cp1252(unescape_specials(styled), references)) {
                return *out;
            }
            break;
        case Encoding::Declared:
            if (const auto cs = Charset::find(format->charset)) {
                if (auto out = encode_declared(unescape_specials(styled), *cs, references)) {
                    return *out;
                }
            }
            break;
        case Encoding::Utf8:
            break;
    }
    if (format->encoding != Encoding::Utf8) {
        format->encoding = Encoding::Utf8;
        format->bom = false;
        format->charset.clear();
    }
    QByteArray out;
    if (format->bom)
        out.append("\xEF\xBB\xBF", 3);
    out.append(encode_utf8(unescape_specials(styled)));
    return out;
}

}  // namespace kalvane
