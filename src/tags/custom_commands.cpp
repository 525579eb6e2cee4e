/*
 * Turns the table of user commands into a tab-separated file and back, and runs the export and
 * import dialogs around that. On the way out, the whole table becomes one string, and the encoding
 * is picked by trying Windows-1252 and then testing whether the result would read as UTF-8. On the
 * way in, the bytes are split into lines, one encoding is settled for all the lines taken, and the
 * fields overwrite records in place. The same UTF-8 test serves both directions, so a change to it
 * alters what is written as well as how files are read.
 */
#include "tags/custom_commands.h"

#include <algorithm>
#include <vector>

#include "platform/desktop.h"
#include "platform/file_system.h"
#include "tags/tag_host.h"
#include "tags/template.h"

namespace kalvane {

namespace {

// import_usertabs skips exactly three bytes after matching this, so the two must agree.
const char kBom[] = "\xEF\xBB\xBF";

const QString kDefsFilter = QStringLiteral("Text Files (*.txt)|*.txt|All Files|*.*");

// Code points of the bytes 0x80 to 0x9F; 0 marks the five bytes the set leaves undefined,
// which stand for the control character of the same number.
constexpr char16_t kHigh1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Strict check that rejects overlong forms, surrogates, values above 0x10FFFF and a sequence cut
// off at the end. has_high separates plain ASCII, which is valid too but says nothing about the
// encoding; it is meaningful only when the result is true.
bool is_valid_utf8(const char* p, qsizetype n, bool* has_high) {
    *has_high = false;
    qsizetype i = 0;
    while (i < n) {
        const auto b = static_cast<unsigned char>(p[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        *has_high = true;
        int extra;
        char32_t cp;
        // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(p[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then
            // 0x20AC.
            cp = (cp << 6) | (c & 0x3F);
        }
        // The lead byte alone does not rule these out: E0 80 80 would give 0, and F4 90 80 80
        // would give 0x110000.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// At most kMaxTemplateLength UTF-16 units, never ending inside a surrogate pair.
QString cut_field(QString s) {
    if (s.size() > kMaxTemplateLength) {
        s.truncate(kMaxTemplateLength);
        if (s.back().isHighSurrogate())
            s.chop(1);
    }
    return s;
}

}  // namespace

int count_defined(const UserTabs& tabs) {
    return static_cast<int>(std::count_if(tabs.begin(), tabs.end(),
                                          [](const UserTab& t) { return !t.caption.isEmpty(); }));
}

// Every byte yields exactly one UTF-16 unit, so the uninitialized string is sized up front and
// filled completely.
QString decode_windows1252(const QByteArray& bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        char16_t u = b;
        if (b >= 0x80 && b <= 0x9F && kHigh1252[b - 0x80] != 0)
            u = kHigh1252[b - 0x80];
        *d++ = QChar(u);
    }
    return out;
}

bool encode_windows1252(const QString& text, QByteArray* out) {
    out->reserve(out->size() + text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out->append(static_cast<char>(u));
            continue;
        }
        // U+0080 is refused because byte 0x80 reads back as U+20AC, while U+0081 passes because
        // its byte is undefined and reads back unchanged.
        if (u >= 0x80 && u <= 0x9F) {
            // Only the undefined bytes stand for themselves.
            if (kHigh1252[u - 0x80] != 0)
                return false;
            out->append(static_cast<char>(u));
            continue;
        }
        // Only values from 0x100 up get here, so the zeros in the table cannot match. U+201C is
        // found at index 19 and becomes byte 0x93.
        const char16_t* hit = std::find(std::begin(kHigh1252), std::end(kHigh1252), u);
        if (hit == std::end(kHigh1252))
            return false;
        out->append(static_cast<char>(0x80 + (hit - std::begin(kHigh1252))));
    }
    return true;
}

// Text made of U+00C3 and U+00A9 shows why the second test is needed: it fits Windows-1252 as C3
// A9, which is also valid UTF-8 for U+00E9, so it is written with the byte-order mark. Pure ASCII
// has no high byte and goes out without one.
QByteArray export_usertabs(const UserTabs& tabs) {
    const QString tab = QStringLiteral("\t");
    const QString end = QStringLiteral("\r\n");
    QString text = QStringLiteral("Caption\tCommand\tToolTip") + end;
    for (const UserTab& t : tabs)
        text += t.caption + tab + t.command + tab + t.tooltip + end;
    QByteArray out;
    bool has_high = false;
    // 8-bit text that would also read as UTF-8 goes out as UTF-8, so that it reads back as
    // what was written.
    if (encode_windows1252(text, &out) &&
        !(is_valid_utf8(out.constData(), out.size(), &has_high) && has_high))
        return out;
    return QByteArray(kBom) + text.toUtf8();
}

void import_usertabs(const QByteArray& bytes, UserTabs* tabs) {
    const char* data = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype pos = 0;
    const bool bom = bytes.startsWith(kBom);
    if (bom)
        pos = 3;

    // The heading and one line per record are all that is read; the rest is never looked at.
    struct Line {
        qsizetype begin, end;
    };
    std::vector<Line> lines;
    // Empty lines are stored as well, since a line's index decides which record it updates. For
    // "H\r\nA" the entries are [0, 1) and [3, 4); a break at the very end of the data adds no
    // further line.
    while (pos < n && lines.size() < 1 + kUserTabCount) {
        const char* stop =
            std::find_if(data + pos, data + n, [](char c) { return c == '\r' || c == '\n'; });
        const qsizetype end = stop - data;
        lines.push_back({pos, end});
        pos = end;
        if (pos < n)
            pos += (data[pos] == '\r' && pos + 1 < n && data[pos + 1] == '\n') ? 2 : 1;
    }
    // With no record line there is nothing to update, and the front() and back() calls below need
    // a filled list.
    if (lines.size() < 2)
        return;

    // One encoding holds for all the lines taken, so a single invalid sequence in any of them
    // switches every field to Windows-1252. Bytes beyond the last line taken have no say.
    bool utf8 = bom;
    if (!utf8) {
        bool has_high = false;
        const qsizetype from = lines.front().begin;
        utf8 = is_valid_utf8(data + from, lines.back().end - from, &has_high) && has_high;
    }
    // A field never needs more bytes than this to fill kMaxTemplateLength characters.
    const qsizetype max_bytes = utf8 ? qsizetype(kMaxTemplateLength) * 4 : kMaxTemplateLength;
    auto text = [&](qsizetype b, qsizetype e) {
        // The slice borrows the caller's bytes without copying and is decoded before they can go
        // away. Limiting the bytes may split a UTF-8 sequence, but the damaged tail lies past the
        // length that cut_field keeps.
        const QByteArray slice = QByteArray::fromRawData(data + b, std::min(e - b, max_bytes));
        return cut_field(utf8 ? QString::fromUtf8(slice) : decode_windows1252(slice));
    };

    for (int i = 0; i < kUserTabCount && i + 1 < static_cast<int>(lines.size()); ++i) {
        const Line line = lines[i + 1];
        if (line.begin == line.end)
            continue;
        const char* first = data + line.begin;
        const char* last = data + line.end;
        const char* t1 = std::find(first, last, '\t');
        // When there is no first tab, t1 is already last, and searching from t1 + 1 would start
        // beyond the line.
        const char* t2 = t1 == last ? last : std::find(t1 + 1, last, '\t');
        UserTab& rec = (*tabs)[i];
        if (t1 != last)
            rec.caption = text(line.begin, t1 - data);
        // The command is taken only when a second tab closes it. In "A\tB\tC" it is the text
        // between the tabs, and the tooltip is everything after the second one, further tabs
        // included.
        if (t2 != last)
            rec.command = text(t1 - data + 1, t2 - data);
        rec.tooltip = text(t2 != last ? t2 - data + 1 : line.begin, line.end);
    }
}

// Splits lines by the same rules as import_usertabs and stops at the same count, so the two need
// to change together. A tab in the heading alone does not count.
bool holds_custom_commands(const QByteArray& bytes) {
    const char* data = bytes.constData();
    const char* const end = data + bytes.size();
    const auto is_break = [](char c) { return c == '\r' || c == '\n'; };
    for (int line = 1; data < end && line <= 1 + kUserTabCount; ++line) {
        const char* stop = std::find_if(data, end, is_break);
        if (line >= 2 && std::find(data, stop, '\t') != stop)
            return true;
        data = stop;
        if (data < end)
            data += (*data == '\r' && data + 1 < end && data[1] == '\n') ? 2 : 1;
    }
    return false;
}

bool export_defs(TagHost& host) {
    FileRequest r;
    r.title = QStringLiteral("Save User Definitions");
    r.filter = kDefsFilter;
    const std::optional<QString> path = host.desktop().save_file(r);
    // An empty path is treated like a cancelled dialog: nothing is written and no message appears.
    if (!path || path->isEmpty())
        return false;
    if (host.file_system().write_file(*path, export_usertabs(host.usertabs())))
        return true;
    Message m;
    m.text = QStringLiteral("The custom commands could not be written to ") + *path +
             QStringLiteral(".");
    m.title = QStringLiteral("Kalvane");
    m.icon = Icon::Exclamation;
    m.buttons = Buttons::Ok;
    host.desktop().message(m);
    return false;
}

bool read_defs(TagHost& host) {
    const QString path =
        host.locate_file(QStringLiteral("Load User Definitions"), kDefsFilter, QString(), false);
    if (path.isEmpty())
        return false;
    FileSystem& fs = host.file_system();
    // Only the first lines are ever used; a FIFO or a device would never end.
    if (!fs.is_file(path))
        return false;
    const std::optional<QByteArray> bytes = fs.read_head(path, kMaxDefsFileBytes);
    if (!bytes)
        return false;
    // Tested before the import because import_usertabs writes straight into the host's table and
    // has no way to undo it.
    if (!holds_custom_commands(*bytes)) {
        host.desktop().message(Message{path + QStringLiteral(" holds no custom commands."),
                                       QStringLiteral("Load User Definitions"), Icon::Exclamation,
                                       Buttons::Ok});
        return false;
    }
    import_usertabs(*bytes, &host.usertabs());
    return true;
}

}  // namespace kalvane
