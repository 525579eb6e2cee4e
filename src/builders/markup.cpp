/*
 * Builds markup from plain values and picks values back out of existing text, without keeping
 * state between calls. The builders for pages, tables, links and fields return templates in which
 * "|" marks a position, and they paste their arguments in as given, so callers prepare the texts
 * first. Numbers typed by the user pass through read_count before they become loop counts. The
 * search functions work on text positions and return half-open spans that a caller can select or
 * replace.
 */
#include "builders/markup.h"

#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

#include "platform/text_codec.h"

namespace kalvane {

namespace {

const QChar kQuote = u'"';

bool is_blank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool is_digit(QChar c) {
    return c >= u'0' && c <= u'9';
}

}  // namespace

QString bgr_rgbstring(std::uint32_t bgr) {
    QString hex = QString::number(bgr, 16).toUpper();
    // Padding makes the three cuts below fall on whole byte pairs: 0x80 becomes "000080" and then
    // "#800000". Without it the cuts would overlap on short numbers.
    while (hex.size() < 6)
        hex.prepend(u'0');
    return QStringLiteral("#") + hex.right(2) + hex.mid(2, 2) + hex.left(2);
}

QString page_skeleton(const PageValues& v) {
    const QString q(kQuote);
    return QStringLiteral("<HTML>\n\n<Head>\n<Title>") + v.title +
           QStringLiteral("</Title>\n</Head>\n\n<Body Background=") + q + v.graphic + q +
           QStringLiteral(" BGColor=") + v.background + QStringLiteral(" Text=") + v.text +
           QStringLiteral(" Link=") + v.link + QStringLiteral(" VLink=") + v.visited_link +
           QStringLiteral(" ALink=") + v.active_link +
           QStringLiteral(">\n\n|\n\n</Body>\n\n</HTML>\n");
}

// Copies the usable characters into an ASCII buffer and lets from_chars convert it, independent of
// the locale. "2 5.5 rows" is collected as "25.5", stops at the "r" and rounds to 26, the even
// neighbour.
qint64 read_count(const QString& s) {
    // The number's characters with the blanks taken out, as far as they form a number.
    std::string number;
    qsizetype i = 0;
    const auto skip_blanks = [&] {
        while (i < s.size() && is_blank(s[i]))
            ++i;
    };
    skip_blanks();
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        // Only a minus is copied, since from_chars rejects a leading plus.
        if (s[i] == u'-')
            number += '-';
        ++i;
    }
    bool digits = false;
    const auto take_digits = [&] {
        // Blanks are skipped before each digit test, so "1 000" reads as 1000 and the position
        // ends on the first character that is neither.
        for (skip_blanks(); i < s.size() && is_digit(s[i]); skip_blanks()) {
            number += char(s[i].unicode());
            digits = true;
            ++i;
        }
    };
    take_digits();
    if (i < s.size() && s[i] == u'.') {
        number += '.';
        ++i;
        take_digits();
    }
    // Catches empty input, a lone sign and a lone point.
    if (!digits)
        return 0;
    bool negative_exponent = false;
    // The exponent is gathered apart and joined on only if it has a digit, so "4 d" still reads as
    // 4. D counts as E: "1d3" becomes "1e3", which is 1000.
    if (i < s.size() && QStringLiteral("eEdD").contains(s[i])) {
        qsizetype j = i + 1;
        std::string exponent = "e";
        while (j < s.size() && is_blank(s[j]))
            ++j;
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-')) {
            negative_exponent = s[j] == u'-';
            exponent += char(s[j].unicode());
            ++j;
        }
        bool exponent_digits = false;
        for (; j < s.size() && (is_digit(s[j]) || is_blank(s[j])); ++j) {
            if (is_digit(s[j])) {
                exponent += char(s[j].unicode());
                exponent_digits = true;
            }
        }
        if (exponent_digits)
            number += exponent;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    const bool negative = !number.empty() && number[0] == '-';
    // from_chars leaves value untouched here, so the signs decide: "1e999" gives the upper limit,
    // "-1e999" the lower and "1e-999" gives 0.
    if (error == std::errc::result_out_of_range) {
        if (negative_exponent)
            return 0;
        return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    }
    if (error != std::errc())
        return 0;
    // The default rounding mode sends a tie to the even neighbour.
    const double rounded = std::nearbyint(value);
    // 9.2e18 lies just below 2^63, about 9.223e18, so the cast at the end stays in range; casting
    // a double outside it would be undefined behaviour.
    if (rounded >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (rounded <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(rounded);
}

QString table_markup(const TableValues& v) {
    const QString q(kQuote);
    QString out = QStringLiteral("<Table border=") + v.border + QStringLiteral(" width=") +
                  v.width + QStringLiteral(" align=") + v.align + QStringLiteral(" Colspec=") + q;
    // One entry for each column, each with its trailing blank; two columns give "L20 L20 ".
    for (int j = 0; j < v.columns; ++j)
        out += QStringLiteral("L20 ");
    out += q + QStringLiteral(">\n");
    // The compared text is the one Table_Dialog puts in its caption box, so a caption left alone
    // counts as none.
    if (!v.caption.isEmpty() && v.caption != QLatin1String("(Table Caption)"))
        out += QStringLiteral("<Caption align=top>") + v.caption + QStringLiteral("</Caption>\n");
    // Nine characters for each empty cell, ten for a row's tags and line feed, ten for the closing
    // tag and the one "|". Two rows of three cells reserve 2 * (27 + 10) + 10 = 84. Widening
    // before multiplying keeps large counts from overflowing int.
    if (v.rows > 0 && v.columns > 0)
        out.reserve(out.size() + qsizetype(v.rows) * (qsizetype(v.columns) * 9 + 10) + 10);
    for (int i = 1; i <= v.rows; ++i) {
        // A table of a single row gets ordinary cells, because a heading needs rows below it.
        const bool header = i == 1 && v.rows > 1;
        const QString open = header ? QStringLiteral("<Th>") : QStringLiteral("<Td>");
        const QString close = header ? QStringLiteral("</Th>") : QStringLiteral("</Td>");
        out += QStringLiteral("<Tr>");
        for (int j = 1; j <= v.columns; ++j) {
            out += open;
            if (i == 1 && j == 1)
                out += u'|';
            out += close;
        }
        out += QStringLiteral("</Tr>\n");
    }
    out += QStringLiteral("</Table>\n");
    return out;
}

QString table_row(int columns) {
    QString out = QStringLiteral("<Tr>");
    for (int j = 1; j <= columns; ++j)
        out += j == 1 ? QStringLiteral("<Td>|</Td>") : QStringLiteral("<Td></Td>");
    return out + QStringLiteral("</Tr>");
}

// Type names are compared exactly, so "text" in lower case matches no branch and yields the empty
// string. The attributes written depend on the branch; values a type has no use for are dropped.
QString input_field(const FieldValues& v) {
    const QString q(kQuote);
    const auto attr = [&q](const char* name, const QString& value) {
        return QLatin1String(name) + q + value + q;
    };
    const QString& t = v.type;
    const QString head = attr("<Input Type=", t);
    if (t == QLatin1String("Text") || t == QLatin1String("Password")) {
        return head + attr(" Name=", v.name) + attr(" Size=", v.size) +
               attr(" Maxlength=", v.maxlength) + attr(" Value=", v.value) +
               QStringLiteral(">|</Input>");
    }
    if (t == QLatin1String("Hidden") || t == QLatin1String("CheckBox") ||
        t == QLatin1String("Radio")) {
        return head + attr(" Name=", v.name) + attr(" Value=", v.value) +
               QStringLiteral(">|</Input>");
    }
    if (t == QLatin1String("Submit") || t == QLatin1String("Reset"))
        return head + attr(" Value=", v.value) + QStringLiteral(">|</Input>");
    if (t == QLatin1String("Select")) {
        // Starts its own tag instead of using head. The size takes the count as typed while the
        // loop uses the parsed one: " 3 " keeps its blanks in Size and gives three options.
        QString out =
            attr("<Select name =", v.name) + attr(" Size=", v.options_text) + QStringLiteral(">|`");
        for (int i = 0; i < v.options; ++i)
            out += QStringLiteral("<Option>`");
        return out + QStringLiteral("</select>`");
    }
    return QString();
}

QString name_of(const QString& path) {
    // Without a slash lastIndexOf returns -1, so the cut starts at 0 and keeps everything.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString Revise_filename(const QString& s) {
    // The bound of 128 limits the prefix to ASCII letters, as isLetter also accepts accented ones.
    // "C:/pics/a.gif" becomes "/pics/a.gif"; a web address is kept because its second character is
    // no colon.
    if (s.size() >= 2 && s[1] == u':' && s[0].unicode() < 128 && s[0].isLetter())
        return s.mid(2);
    return s;
}

QString shortcut_address(const QByteArray& head) {
    const auto decoded = decode_text_file(head);
    if (!decoded)
        return QString();
    const QStringList lines = decoded->text.split(u'\n');
    // An exact comparison, so it relies on decoded lines ending in a bare line feed; a carriage
    // return left on the first line would fail it.
    if (lines.isEmpty() || lines.first() != QLatin1String("[InternetShortcut]"))
        return QString();
    // Stops at the next section header, so an address in a later section is not taken.
    for (qsizetype i = 1; i < lines.size() && !lines[i].startsWith(u'['); ++i) {
        if (lines[i].startsWith(QLatin1String("URL="), Qt::CaseInsensitive))
            return lines[i].mid(4);
    }
    return QString();
}

QString link_markup(const QString& target) {
    return QStringLiteral("<A href =\"") + target + QStringLiteral("\" alt=\"\">|</A>");
}

QString image_markup(const QString& source) {
    return QStringLiteral("<IMG src=\"") + source + QStringLiteral("\" alt=\"\">");
}

QString sound_markup(const QString& source) {
    return QStringLiteral("<bgsound src=\"") + source +
           QStringLiteral("\" alt=\"\" loop=infinite>");
}

ValueKind classify_value(const QString& v) {
    struct List {
        ValueKind kind;
        std::initializer_list<const char*> entries;
    };
    static const List lists[] = {
        {ValueKind::Link,
         {"http://", "ftp://", "gopher://", "WAIS://", "news://", "mailto://", "file://",
          "telnet://"}},
        {ValueKind::Image,
         {".jpg", ".jpeg", ".gif", ".tiff", ".xbm", ".ps", ".mov", ".mpg", ".avi", ".bmp"}},
        {ValueKind::Sound, {".wav", ".aiff", ".au", ".mid"}},
        {ValueKind::Page, {".htm"}},
    };
    for (const List& list : lists) {
        for (const char* entry : list.entries) {
            if (v.contains(QLatin1String(entry), Qt::CaseSensitive))
                return list.kind;
        }
    }
    return ValueKind::Other;
}

// Characters inside the selection are not tested, only those beyond its ends. In "Text=#00FF00
// Link" a cursor at 8 grows to the span 5 to 12, seven characters long. Positions past the end are
// cut back to it; negative ones must not be passed.
Span colour_run(const QString& text, int sel_begin, int sel_end) {
    static const QString set = QStringLiteral("0123456789ABCDEFabcdef#");
    const int size = int(text.size());
    int end = std::min(sel_end, size);
    while (end < size && set.contains(text[end]))
        ++end;
    int begin = std::min(sel_begin, size);
    while (begin > 0 && set.contains(text[begin - 1]))
        --begin;
    return Span{begin, end};
}

QuotedValue quoted_value(const QString& text, int start) {
    const int size = int(text.size());
    start = std::clamp(start, 0, size);
    // A quote exactly at start counts as the closing one, since the forward search tests that
    // position first. In a="b c" a start of 4 gives the span 3 to 6 and the value "b c".
    int end = start;
    while (end < size && text[end] != kQuote)
        ++end;
    int begin = start;
    while (begin > 0 && text[begin - 1] != kQuote)
        --begin;
    // Running off either end of the text finds no quote there.
    const bool after = end < size;
    const bool before = begin > 0;
    if (!after || !before)
        return QuotedValue{QString(), Span{start, start}};
    // The single blank tells an empty value apart from no value, which returns an empty string.
    if (begin == end)
        return QuotedValue{QStringLiteral(" "), Span{start, start}};
    QString v = text.mid(begin, end - begin);
    // An angle bracket shows that the quotes found enclose a tag boundary rather than one
    // attribute's value.
    if (v.contains(u'<') || v.contains(u'>'))
        return QuotedValue{QString(), Span{start, start}};
    return QuotedValue{v, Span{begin, end}};
}

QString autocopy_message(const QString& pathname) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("It is good practice to save all the components of your") + crlf +
           QStringLiteral("work together in the same folder. This allows you to") + crlf +
           QStringLiteral("transfer your work to your Internet Service Provider") + crlf +
           QStringLiteral("without having to change any of your entries. Do you") + crlf +
           QStringLiteral("want to automatically copy your component choices to") + crlf +
           QStringLiteral("your working directory (") + pathname + QStringLiteral(")?");
}

}  // namespace kalvane
