#pragma once
// The markup of the element builders and the small text searches they run, as plain functions
// over strings: colour text, the page skeleton, tables, rows, form fields, references,
// shortcut files and the value under the cursor.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace kalvane {

// "#RRGGBB" of a colour held as 0x00BBGGRR, upper-case digits. More than six hexadecimal
// digits are cut up the same way: the last two, the third and fourth, the first two.
QString bgr_rgbstring(std::uint32_t bgr);

// The texts of the new-document dialog as they stand when OK is pressed.
struct PageValues {
    QString title;
    QString graphic;
    QString background;
    QString text;
    QString link;
    QString active_link;
    QString visited_link;
};

// The whole page as a template: its "|" stands on the empty line between the body tags. The
// graphic is used as given; the caller strips placeholders and drive prefixes.
QString page_skeleton(const PageValues& v);

// A count as the dialogs read it: the leading number of s, blanks anywhere ignored, reading
// stopping at the first character that cannot continue the number, rounded to the nearest
// integer with ties to the even neighbour; 0 when s has no leading number. Values beyond
// the range of qint64 come back as its limits.
qint64 read_count(const QString& s);

// Rows, columns and options are 16-bit counts.
inline constexpr qint64 kMaxCount = 32767;
inline constexpr qint64 kMinCount = -32768;
inline constexpr qint64 kMaxTableCells = 1000000;

struct TableValues {
    QString border;
    QString width;
    QString align;
    QString caption;
    int rows = 0;
    int columns = 0;
};

// The table as a template; the "|" stands in the first cell. Counts of 0 or less give no
// rows or no cells (and then no "|").
QString table_markup(const TableValues& v);

// One empty row of columns cells, the "|" in the first; "<Tr></Tr>" for 0 or less.
QString table_row(int columns);

struct FieldValues {
    QString type;
    QString size;
    QString maxlength;
    QString name;
    QString value;
    QString options_text;  // written into the Size of a selection list
    int options = 0;       // number of "<Option>" entries
};

// The input field or selection list as a template, or "" for a type not in the list.
QString input_field(const FieldValues& v);

// Text after the last "/"; the whole text without one; "" when it ends in "/".
QString name_of(const QString& path);

// s without a leading drive prefix (one letter and ":"); anything else unchanged.
QString Revise_filename(const QString& s);

// The address of an Internet shortcut read from the first bytes of a file: after the exact
// first line "[InternetShortcut]", the first line of that section that starts with "URL="
// (in any letter case). "" when the bytes are no shortcut or hold no address.
QString shortcut_address(const QByteArray& head);
// How much of a picked file is read to find out.
inline constexpr qint64 kShortcutReadLimit = 64 * 1024;

QString link_markup(const QString& target);
QString image_markup(const QString& source);
QString sound_markup(const QString& source);

// What a right-click on a quoted value edits; the first list with a hit decides.
enum class ValueKind { Other, Link, Image, Sound, Page };
ValueKind classify_value(const QString& v);

struct Span {
    int begin = 0;
    int end = 0;
    int length() const { return end - begin; }
};

// The run of colour characters ("0123456789ABCDEFabcdef#") around the selection
// [sel_begin, sel_end): its start moved back and its end moved forward over them.
Span colour_run(const QString& text, int sel_begin, int sel_end);
inline constexpr int kColourTextLength = 7;

// The text between the nearest double quote before start and the nearest one after it. A
// side counts only where a quote really stands. value is "" when there is no such value or
// it holds "<" or ">"; " " when the quotes are adjacent (span then empty at start).
struct QuotedValue {
    QString value;
    Span span;
};
QuotedValue quoted_value(const QString& text, int start);

// The auto-copy question's text for a document in folder pathname.
QString autocopy_message(const QString& pathname);

}  // namespace kalvane
