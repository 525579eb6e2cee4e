#include "platform/text_codec.h"

#include <array>
#include <cstdint>

namespace kalvane {

namespace {

// Code points of bytes 0x80 to 0x9F in Windows-1252. The five bytes the code page leaves
// undefined map to the C1 control of the same number so that every byte survives a
// decode and encode.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Appends the code point of a well-formed UTF-8 sequence, or returns false at the first
// ill-formed one (overlong forms, surrogates and values above U+10FFFF included).
bool decode_utf8(const unsigned char* p, qsizetype n, QString* out) {
    out->reserve(n);
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out->append(QChar(char16_t(b)));
            ++i;
            continue;
        }
        int extra;
        char32_t cp;
        char32_t min;
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            cp = b & 0x1F;
            min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            cp = b & 0x0F;
            min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            cp = b & 0x07;
            min = 0x10000;
        } else {
            return false;
        }
        if (n - i <= extra)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char c = p[i + k];
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (cp >= 0x10000) {
            out->append(QChar(QChar::highSurrogate(cp)));
            out->append(QChar(QChar::lowSurrogate(cp)));
        } else {
            out->append(QChar(char16_t(cp)));
        }
        i += extra + 1;
    }
    return true;
}

QString decode_cp1252(const unsigned char* p, qsizetype n) {
    QString out(n, Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char b = p[i];
        d[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kCp1252High[b - 0x80]) : QChar(char16_t(b));
    }
    return out;
}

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

LineEnd detect_line_end(const QByteArray& bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n')
            return LineEnd::Lf;
        if (bytes[i] == '\r')
            return (i + 1 < bytes.size() && bytes[i + 1] == '\n') ? LineEnd::CrLf : LineEnd::Cr;
    }
    return LineEnd::Lf;
}

QString with_line_end(const QString& text, LineEnd style) {
    switch (style) {
        case LineEnd::Lf:
            return text;
        case LineEnd::CrLf: {
            // One pass: QString::replace with a longer text takes seconds on a large page.
            const qsizetype breaks = text.count(QLatin1Char('\n'));
            if (breaks == 0)
                return text;
            QString out(text.size() + breaks, Qt::Uninitialized);
            QChar* to = out.data();
            for (const QChar c : text) {
                if (c == QLatin1Char('\n'))
                    *to++ = QLatin1Char('\r');
                *to++ = c;
            }
            return out;
        }
        case LineEnd::Cr: {
            QString out = text;
            return out.replace(QLatin1Char('\n'), QLatin1Char('\r'));
        }
    }
    return text;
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

std::optional<DecodedText> decode_text_file(const QByteArray& bytes) {
    if (bytes.contains('\0'))
        return std::nullopt;

    DecodedText result;
    result.format.line_end = detect_line_end(bytes);

    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    qsizetype n = bytes.size();
    const bool bom = n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF;

    QString text;
    if (decode_utf8(bom ? p + 3 : p, bom ? n - 3 : n, &text)) {
        result.format.encoding = Encoding::Utf8;
        result.format.bom = bom;
    } else {
        // Not UTF-8: the three mark bytes, if any, are ordinary characters of the text.
        text = decode_cp1252(p, n);
        result.format.encoding = Encoding::Windows1252;
        result.format.bom = false;
    }
    result.text = normalize_line_breaks(text);
    return result;
}

QByteArray encode_text_file(const QString& text, TextFormat* format) {
    TextFormat local;
    if (format == nullptr)
        format = &local;
    const QString styled = with_line_end(text, format->line_end);

    if (format->encoding == Encoding::Windows1252) {
        QByteArray out(styled.size(), Qt::Uninitialized);
        bool ok = true;
        for (qsizetype i = 0; i < styled.size(); ++i) {
            const int b = cp1252_byte(styled[i].unicode());
            if (b < 0) {
                ok = false;
                break;
            }
            out[i] = char(b);
        }
        if (ok)
            return out;
        format->encoding = Encoding::Utf8;
        format->bom = false;
    }

    QByteArray out;
    if (format->bom)
        out.append("\xEF\xBB\xBF", 3);
    out.append(styled.toUtf8());
    return out;
}

bool has_mixed_line_ends(const QByteArray& bytes) {
    bool crlf = false;
    bool cr = false;
    bool lf = false;
    const qsizetype n = bytes.size();
    const char* p = bytes.constData();
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == '\r') {
            if (i + 1 < n && p[i + 1] == '\n') {
                crlf = true;
                ++i;
            } else {
                cr = true;
            }
        } else if (p[i] == '\n') {
            lf = true;
        }
    }
    return int(crlf) + int(cr) + int(lf) > 1;
}

}  // namespace kalvane
