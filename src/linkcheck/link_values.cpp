/*
 * Reads URLs out of attribute values and CSS text by scanning forward once, with lenient handling
 * of input that breaks off. Each reader also reports where a URL starts, counted in UTF-16 units
 * of the text it was given. That text may itself be the output of decode_references, whose map
 * leads such an offset back to the raw value. The CSS part is a small tokenizer that passes over
 * comments and strings so that nothing in them is taken for a url(), and it shares one escape
 * reader between names, strings and URLs.
 */
#include "linkcheck/link_extract.h"

#include <array>

#include "platform/text_decoding.h"

// The pieces of the link search that read values: character references, refresh
// declarations, srcset and CSS.

namespace kalvane::links {

namespace {

bool is_space(char16_t c) {
    return c == u' ' || c == u'\n' || c == u'\t' || c == u'\r' || c == u'\f';
}

bool is_letter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool is_digit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool is_alnum(char16_t c) {
    return is_letter(c) || is_digit(c);
}

// Returns -1 for what is no hex digit, which the loops use as their end test. decode_references
// also takes the value of decimal digits from here.
int hex_value(char16_t c) {
    if (is_digit(c)) {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

bool equals_ci(QStringView a, QLatin1StringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Code points above U+FFFF become two units, so one reference can add two characters to the
// output.
void append_code_point(QString& out, char32_t cp) {
    if (cp > 0xFFFF) {
        out += QChar(QChar::highSurrogate(cp));
        out += QChar(QChar::lowSurrogate(cp));
    } else {
        out += QChar(char16_t(cp));
    }
}

// The named references a URL plausibly holds; the ones marked legacy are also read without
// their ";" as HTML reads them in values. Others stay as written.
struct NamedRef {
    const char* name;
    char16_t value;
    // True when the reference may also stand without its ";".
    bool legacy;
};
constexpr std::array<NamedRef, 16> kNamed = {{
    {"amp", u'&', true},
    {"lt", u'<', true},
    {"gt", u'>', true},
    {"quot", u'"', true},
    {"apos", u'\'', false},
    {"nbsp", 0x00A0, true},
    {"num", u'#', false},
    {"percnt", u'%', false},
    {"quest", u'?', false},
    {"equals", u'=', false},
    {"sol", u'/', false},
    {"colon", u':', false},
    {"period", u'.', false},
    {"lowbar", u'_', false},
    {"hyphen", u'-', false},
    {"commat", u'@', false},
}};

// A numeric reference's code point as HTML maps it: C1 bytes as Windows-1252, what is no
// character as U+FFFD.
char32_t numeric_value(char32_t v) {
    // Surrogate halves are refused here, so a numeric reference cannot put an unpaired one into
    // the text.
    if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
        return 0xFFFD;
    }
    if (v >= 0x80 && v <= 0x9F) {
        return kCp1252High[v - 0x80];
    }
    return v;
}

}  // namespace

// Copies plain stretches as they are and replaces each reference it knows; an "&" that starts none
// is kept. map gets one entry for each unit of the output. For "a&amp;b" the result is "a&b" and
// the map 0, 1, 6: the decoded "&" points at the start of its reference and "b" at its own place.
QString decode_references(QStringView raw, std::vector<int>* map) {
    QString out;
    out.reserve(raw.size());
    if (map != nullptr) {
        map->clear();
        map->reserve(std::size_t(raw.size()));
    }
    const qsizetype n = raw.size();
    qsizetype i = 0;
    const auto put = [&](QStringView piece, qsizetype from) {
        out += piece;
        if (map != nullptr) {
            // All units of a decoded value get the offset of the "&", including both halves of a
            // surrogate pair.
            for (qsizetype k = 0; k < piece.size(); ++k) {
                map->push_back(int(from));
            }
        }
    };
    while (i < n) {
        const qsizetype amp = raw.indexOf(u'&', i);
        if (amp < 0) {
            break;
        }
        if (amp > i) {
            if (map != nullptr) {
                for (qsizetype k = i; k < amp; ++k) {
                    map->push_back(int(k));
                }
            }
            out += raw.sliced(i, amp - i);
        }
        qsizetype q = amp + 1;
        QString value;
        qsizetype end = -1;
        if (q < n && raw[q] == u'#') {
            ++q;
            const bool hex = q < n && (raw[q] == u'x' || raw[q] == u'X');
            if (hex) {
                ++q;
            }
            const qsizetype digits = q;
            char32_t v = 0;
            while (q < n && (hex ? hex_value(raw[q].unicode()) >= 0 : is_digit(raw[q].unicode()))) {
                // The cap keeps a long run of digits from wrapping round to a valid character.
                // Once at 0x110000 or above, v stays at the cap, and numeric_value turns it into
                // U+FFFD.
                v = std::min<char32_t>(0x110000,
                                       v * (hex ? 16 : 10) + char32_t(hex_value(raw[q].unicode())));
                ++q;
            }
            // "&#" or "&#x" without a digit is no reference: end stays -1 and the "&" is kept as
            // text. The ";" is optional after digits.
            if (q > digits) {
                append_code_point(value, numeric_value(v));
                end = q < n && raw[q] == u';' ? q + 1 : q;
            }
        } else {
            qsizetype e = q;
            // The limit bounds the work on long words; the names in the table are far shorter. The
            // name is compared whole and with its letter case, so "&ampx" does not match "amp".
            while (e < n && is_alnum(raw[e].unicode()) && e - q < 16) {
                ++e;
            }
            const QStringView name = raw.sliced(q, e - q);
            const bool semicolon = e < n && raw[e] == u';';
            for (const NamedRef& ref : kNamed) {
                if (name != QLatin1StringView(ref.name)) {
                    continue;
                }
                // Without its ";" a reference in a value stands only when what follows could
                // not continue a name.
                const bool next_continues = e < n && (is_alnum(raw[e].unicode()) || raw[e] == u'=');
                // "&lt;" and a final "&lt" are both decoded, but "&lt=1" stays as written, because
                // there it is more likely a query parameter. "&num" without its ";" is never
                // decoded.
                if (semicolon || (ref.legacy && !next_continues)) {
                    value = QChar(ref.value);
                    end = semicolon ? e + 1 : e;
                }
                break;
            }
        }
        if (end < 0) {
            put(raw.sliced(amp, 1), amp);
            // Only the "&" is passed, so the characters after it are scanned again as plain text.
            i = amp + 1;
            continue;
        }
        put(value, amp);
        i = end;
    }
    if (i < n) {
        if (map != nullptr) {
            for (qsizetype k = i; k < n; ++k) {
                map->push_back(int(k));
            }
        }
        out += raw.sliced(i);
    }
    return out;
}

// Steps over the time, a separator and an optional "url=", then takes the rest or the quoted part.
// For "5; url='a.html'" it sets url to "a.html" and returns 8, the place of the "a". On -1 url is
// left untouched.
int refresh_url(QStringView content, QString* url) {
    const qsizetype n = content.size();
    qsizetype p = 0;
    while (p < n && is_space(content[p].unicode())) {
        ++p;
    }
    const qsizetype time = p;
    while (p < n && (is_digit(content[p].unicode()) || content[p] == u'.')) {
        ++p;
    }
    if (p == time) {
        return -1;  // no time: the declaration is void
    }
    if (p == n) {
        return -1;  // a refresh of the page itself
    }
    // Something must separate the time from the URL: "5 a.html" is read, "5a.html" is not.
    if (content[p] != u';' && content[p] != u',' && !is_space(content[p].unicode())) {
        return -1;
    }
    while (p < n && is_space(content[p].unicode())) {
        ++p;
    }
    if (p < n && (content[p] == u';' || content[p] == u',')) {
        ++p;
    }
    while (p < n && is_space(content[p].unicode())) {
        ++p;
    }
    if (p == n) {
        return -1;
    }
    // "url=" is optional.
    if (p + 3 <= n && equals_ci(content.sliced(p, 3), QLatin1StringView("url"))) {
        qsizetype q = p + 3;
        while (q < n && is_space(content[q].unicode())) {
            ++q;
        }
        // The word "url" is dropped only when "=" follows, so in "5; url.html" the file name stays
        // whole.
        if (q < n && content[q] == u'=') {
            ++q;
            while (q < n && is_space(content[q].unicode())) {
                ++q;
            }
            p = q;
        }
    }
    qsizetype end = n;
    if (p < n && (content[p] == u'"' || content[p] == u'\'')) {
        const qsizetype close = content.indexOf(content[p], p + 1);
        ++p;
        // A quote that is never closed lets the URL run to the end of the content.
        if (close >= 0) {
            end = close;
        }
    }
    // Trailing blanks are not part of the URL.
    while (end > p && is_space(content[end - 1].unicode())) {
        --end;
    }
    // Covers an empty pair of quotes and a "url=" with nothing after it.
    if (end <= p) {
        return -1;
    }
    *url = content.sliced(p, end - p).toString();
    return int(p);
}

// Takes the URL of each candidate and skips its descriptors. In "a.png 2x, b.png" it finds "a.png"
// at 0, skips "2x" up to the comma, and finds "b.png" at 10.
std::vector<SrcsetCandidate> srcset_urls(QStringView value) {
    std::vector<SrcsetCandidate> out;
    const qsizetype n = value.size();
    qsizetype p = 0;
    while (p < n) {
        while (p < n && (is_space(value[p].unicode()) || value[p] == u',')) {
            ++p;
        }
        if (p == n) {
            break;
        }
        const qsizetype start = p;
        // Only a blank ends the URL, because commas may belong to it, as in data: URLs.
        // "a.png,b.png" is therefore a single URL.
        while (p < n && !is_space(value[p].unicode())) {
            ++p;
        }
        qsizetype end = p;
        bool ended = false;
        // A URL that ends in commas has no descriptors; the commas are not part of it.
        while (end > start && value[end - 1] == u',') {
            --end;
            ended = true;
        }
        if (end > start) {
            out.push_back({int(start), value.sliced(start, end - start).toString()});
        }
        // The comma was already consumed with the URL. Looking for descriptors here would swallow
        // the next candidate.
        if (ended) {
            continue;
        }
        // The descriptors, up to a comma outside parentheses.
        int depth = 0;
        while (p < n) {
            const char16_t c = value[p].unicode();
            if (c == u'(') {
                ++depth;
            } else if (c == u')' && depth > 0) {
                --depth;
            } else if (c == u',' && depth == 0) {
                ++p;
                break;
            }
            ++p;
        }
    }
    return out;
}

namespace {

// Non-ASCII characters and a backslash can start a name too, the latter as the beginning of an
// escape.
bool css_ident_start(char16_t c) {
    return is_letter(c) || c == u'_' || c == u'-' || c >= 0x80 || c == u'\\';
}

bool css_ident_char(char16_t c) {
    return css_ident_start(c) || is_digit(c);
}

// A CSS escape at css[p] == '\\': appends what it stands for and returns the position after it.
qsizetype css_escape(QStringView css, qsizetype p, QString& out) {
    const qsizetype n = css.size();
    qsizetype q = p + 1;
    // A backslash at the very end stands for nothing. Returning the end still moves the caller on.
    if (q >= n) {
        return q;
    }
    if (hex_value(css[q].unicode()) >= 0) {
        char32_t v = 0;
        const qsizetype first = q;
        // At most six digits are read, so v cannot overflow before its range is checked below.
        while (q < n && q - first < 6 && hex_value(css[q].unicode()) >= 0) {
            v = v * 16 + char32_t(hex_value(css[q].unicode()));
            ++q;
        }
        // One blank after the digits belongs to the escape and is dropped: "\26 b" gives "&b",
        // whereas "\26b" is a single character.
        if (q < n && is_space(css[q].unicode())) {
            ++q;
        }
        append_code_point(out, v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF) ? 0xFFFD : v);
        return q;
    }
    if (css[q] == u'\n') {
        return q + 1;  // a line continuation in a string
    }
    out += css[q];
    return q + 1;
}

// A string starting at the quote css[p]; returns the position after it.
qsizetype css_string(QStringView css, qsizetype p, QString& out) {
    const qsizetype n = css.size();
    const QChar quote = css[p];
    qsizetype q = p + 1;
    // An unescaped line break ends a string that was not closed, so a missing quote spoils one
    // line and not the rest of the sheet. The returned position is then that of the line break
    // itself.
    while (q < n && css[q] != quote && css[q] != u'\n') {
        if (css[q] == u'\\') {
            q = css_escape(css, q, out);
        } else {
            out += css[q++];
        }
    }
    return q < n && css[q] == quote ? q + 1 : q;
}

}  // namespace

// Walks the sheet token by token. import is set by "@import" and marks the next string or url() as
// a style sheet; whichever comes first clears it, as do ";" and braces. Strings outside an @import
// are read just to get past them. Every branch moves p forward, so the loop ends on broken input
// too.
std::vector<CssUrl> css_urls(QStringView css) {
    std::vector<CssUrl> out;
    const qsizetype n = css.size();
    qsizetype p = 0;
    bool import = false;
    while (p < n) {
        const char16_t c = css[p].unicode();
        if (c == u'/' && p + 1 < n && css[p + 1] == u'*') {
            const qsizetype close = css.indexOf(u"*/", p + 2);
            p = close < 0 ? n : close + 2;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            QString s;
            const qsizetype start = p + 1;
            p = css_string(css, p, s);
            if (import) {
                if (!s.trimmed().isEmpty()) {
                    out.push_back({int(start), s, true});
                }
                import = false;
            }
            continue;
        }
        if (c == u'@') {
            qsizetype q = p + 1;
            while (q < n && css_ident_char(css[q].unicode()) && css[q] != u'\\') {
                ++q;
            }
            const QStringView word = css.sliced(p + 1, q - p - 1);
            if (equals_ci(word, QLatin1StringView("import"))) {
                import = true;
            } else if (equals_ci(word, QLatin1StringView("namespace"))) {
                // Its url() names a namespace, not a file.
                const qsizetype semi = css.indexOf(u';', q);
                // Jumping past the ";" also skips the quoted form of the namespace.
                q = semi < 0 ? n : semi + 1;
            }
            p = q;
            continue;
        }
        if (c == u';' || c == u'{' || c == u'}') {
            import = false;
            ++p;
            continue;
        }
        if (c == u'\\') {
            // Passes the escaped character as well, so an escaped quote does not open a string.
            // The bound keeps p within the text when the backslash is last.
            p = std::min(n, p + 2);
            continue;
        }
        // A "-" before a digit is the sign of a number, not the start of a name.
        if (!css_ident_start(c) || (c == u'-' && p + 1 < n && is_digit(css[p + 1].unicode()))) {
            ++p;
            continue;
        }
        // An identifier, perhaps a function's name.
        QString name;
        qsizetype q = p;
        // Reading the whole name first keeps "myurl(" from matching as "url(", and decoding
        // escapes lets "u\72l(" match.
        while (q < n && css_ident_char(css[q].unicode())) {
            if (css[q] == u'\\') {
                q = css_escape(css, q, name);
            } else {
                name += css[q++];
            }
        }
        p = q;
        if (p >= n || css[p] != u'(' ||
            name.compare(QLatin1StringView("url"), Qt::CaseInsensitive) != 0) {
            // p already stands behind the name, so scanning goes on with what follows it, such as
            // the arguments of another function.
            continue;
        }
        ++p;
        while (p < n && is_space(css[p].unicode())) {
            ++p;
        }
        QString url;
        qsizetype start = p;
        if (p < n && (css[p] == u'"' || css[p] == u'\'')) {
            // The offset is that of the first character inside the quotes, as for a plain @import
            // string.
            start = p + 1;
            p = css_string(css, p, url);
        } else {
            while (p < n && css[p] != u')' && !is_space(css[p].unicode())) {
                if (css[p] == u'\\') {
                    p = css_escape(css, p, url);
                } else {
                    url += css[p++];
                }
            }
        }
        // Whatever stands between the URL and its ")" is dropped. Without a ")" the scan ends
        // here, though the URL read so far is still recorded.
        const qsizetype close = css.indexOf(u')', p);
        p = close < 0 ? n : close + 1;
        if (!url.trimmed().isEmpty()) {
            out.push_back({int(start), url, import});
        }
        import = false;
    }
    return out;
}

}  // namespace kalvane::links
