/*
 * Maps the preferences to keys in the settings store through tables of rows, each holding a key, a
 * default text and a pair of conversion functions. Reading, writing and change detection walk the
 * same rows, so a row's place in its table fixes both the order of writing and its position in
 * preference_texts(). The tables are rebuilt on each call and keep no state.
 */
#include "app/preferences.h"

#include <functional>
#include <vector>

#include "platform/settings_store.h"

namespace kalvane {

namespace {

// The fallback is the text handed to the store as the default for the key. The read function must
// cope with malformed text itself, since it has no way to report failure.
struct Row {
    QString key;
    QString fallback;
    std::function<void(Preferences&, const QString&)> read;
    std::function<QString(const Preferences&)> write;
};

// Words are matched without regard to case or outer spaces, then whole numbers count as true
// unless zero: " true " and "2" give true, "0" gives false, "yes" gives the fallback.
bool parse_flag(const QString& text, bool fallback) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    bool ok = false;
    const long long n = t.toLongLong(&ok);
    return ok ? n != 0 : fallback;
}

// Text that is no number or lies outside lo to hi becomes the fallback and is not clamped: with
// the limits 1 to 4 and fallback 1, a stored "5" reads as 1. The limits must fit T, because the
// cast relies on the range test before it.
template <typename T>
Row number_row(const char* key, T Preferences::*field, T fallback, long long lo, long long hi) {
    return Row{QString::fromLatin1(key), QString::number(fallback),
               [=](Preferences& p, const QString& v) {
                   bool ok = false;
                   const long long n = v.trimmed().toLongLong(&ok);
                   p.*field = (ok && n >= lo && n <= hi) ? static_cast<T>(n) : fallback;
               },
               [=](const Preferences& p) { return QString::number(p.*field); }};
}

// The two defaults serve different cases: stored_default is the text used for a key without a
// value, fallback the result for text that parse_flag() cannot read. They should agree; "1" for
// undo_ok parses to true, like its fallback, and is written back as "True".
Row flag_row(const char* key, bool Preferences::*field, bool fallback,
             const QString& stored_default) {
    return Row{QString::fromLatin1(key), stored_default,
               [=](Preferences& p, const QString& v) { p.*field = parse_flag(v, fallback); },
               [=](const Preferences& p) { return flag_text(p.*field); }};
}

// The text is taken as it stands, with no trimming or check.
Row text_row(const char* key, QString Preferences::*field, const QString& fallback) {
    return Row{QString::fromLatin1(key), fallback,
               [=](Preferences& p, const QString& v) { p.*field = v; },
               [=](const Preferences& p) { return p.*field; }};
}

// Separate from flag_row() because the flag sits inside def_font, which a pointer to a Preferences
// member cannot reach.
Row font_flag_row(const char* key, bool FontChoice::*field) {
    return Row{QString::fromLatin1(key), flag_text(false),
               [=](Preferences& p, const QString& v) { p.def_font.*field = parse_flag(v, false); },
               [=](const Preferences& p) { return flag_text(p.def_font.*field); }};
}

const long long kInt32Min = -2147483648LL;
const long long kInt32Max = 2147483647LL;
// Narrower than the int fields it bounds: a stored 40000 for "tablerows" is rejected and reads as
// 4.
const long long kInt16Min = -32768;
const long long kInt16Max = 32767;

// Kept apart from the other tables so that the geometry can be read on its own and left out of
// change detection. Any 32-bit value passes here, even one that puts the frame off the screen.
std::vector<Row> geometry_rows() {
    return {number_row("mditop", &Preferences::mditop, 250, kInt32Min, kInt32Max),
            number_row("mdileft", &Preferences::mdileft, 250, kInt32Min, kInt32Max),
            number_row("mdiwidth", &Preferences::mdiwidth, 9000, kInt32Min, kInt32Max),
            number_row("mdiheight", &Preferences::mdiheight, 5800, kInt32Min, kInt32Max)};
}

std::vector<Row> general_rows() {
    // Colours are limited to 24 bits, 16777215 being 0xFFFFFF; anything larger or negative becomes
    // the row's own default.
    const auto colour = [](const char* key, std::uint32_t Preferences::*field,
                           std::uint32_t fallback) {
        return number_row(key, field, fallback, 0, 16777215);
    };
    std::vector<Row> rows = {
        flag_row("NewDocAtStartup", &Preferences::newdoc_at_startup, true, flag_text(true)),
        colour("defbakcol", &Preferences::bgr_bc, 16777215),
        colour("deftxtcol", &Preferences::bgr_tc, 0),
        colour("deflnkcol", &Preferences::bgr_lc, 16711680),
        colour("defactlcol", &Preferences::bgr_al, 255),
        colour("defvislcol", &Preferences::bgr_vl, 8388736),
        number_row("tablerows", &Preferences::TableRows, 4, kInt16Min, kInt16Max),
        number_row("tablecols", &Preferences::TableCols, 4, kInt16Min, kInt16Max),
        text_row("defgrfdir", &Preferences::defgrfdir, QString()),
        text_row("deflnkdir", &Preferences::deflnkdir, QString()),
        text_row("defsnddir", &Preferences::defsnddir, QString()),
        text_row("deffildir", &Preferences::deffildir, QString()),
        text_row("defhtmdir", &Preferences::defhtmdir, QString()),
        number_row("filteridx", &Preferences::filteridx, 1, 1, 4),
        flag_row("undo_ok", &Preferences::undo_ok, true, QStringLiteral("1")),
        number_row("browseridx", &Preferences::browseridx, 0, 0, 5),
        Row{QStringLiteral("fontname"), QStringLiteral("Courier New"),
            [](Preferences& p, const QString& v) { p.def_font.name = v; },
            [](const Preferences& p) { return p.def_font.name; }},
        Row{QStringLiteral("fontsize"), QStringLiteral("10"),
            [](Preferences& p, const QString& v) {
                bool ok = false;
                const double size = v.trimmed().toDouble(&ok);
                // Fractions such as 12.5 are kept. Zero, negative and oversized values become 10,
                // and so does a NaN, since every comparison with it is false.
                p.def_font.size = (ok && size > 0 && size <= 1638) ? size : 10;
            },
            [](const Preferences& p) { return QString::number(p.def_font.size); }},
        font_flag_row("fontbold", &FontChoice::bold),
        font_flag_row("fontital", &FontChoice::italic),
        font_flag_row("fontundl", &FontChoice::underline),
        font_flag_row("fontstk", &FontChoice::strikethrough),
        text_row("initdir", &Preferences::initdir, QStringLiteral("\\")),
    };
    return rows;
}

// Makes the keys "browser0" to "browser5", matching both the six array slots and the range 0 to 5
// accepted for "browseridx"; change all three together.
std::vector<Row> browser_rows() {
    std::vector<Row> rows;
    for (int i = 0; i < 6; ++i) {
        // The index is captured by value because the functions are called after the loop variable
        // is gone.
        rows.push_back(Row{QStringLiteral("browser%1").arg(i), QString(),
                           [i](Preferences& p, const QString& v) { p.browsers[i] = v; },
                           [i](const Preferences& p) { return p.browsers[i]; }});
    }
    return rows;
}

std::vector<Row> recent_rows() {
    std::vector<Row> rows;
    // The bound must not exceed the size of recent_files, as the row functions index it unchecked.
    for (int i = 0; i < 9; ++i) {
        rows.push_back(Row{QStringLiteral("recent%1").arg(i), QString(),
                           [i](Preferences& p, const QString& v) { p.recent_files[i] = v; },
                           [i](const Preferences& p) { return p.recent_files[i]; }});
    }
    return rows;
}

// Yields 96 rows, three for each of 32 tabs, interleaved by tab: usertabs_ca0, usertabs_tt0,
// usertabs_ta0, then usertabs_ca1.
std::vector<Row> usertab_rows() {
    std::vector<Row> rows;
    for (int j = 0; j < 32; ++j) {
        rows.push_back(Row{QStringLiteral("usertabs_ca%1").arg(j), QString(),
                           [j](Preferences& p, const QString& v) { p.usertabs[j].caption = v; },
                           [j](const Preferences& p) { return p.usertabs[j].caption; }});
        rows.push_back(Row{QStringLiteral("usertabs_tt%1").arg(j), QString(),
                           [j](Preferences& p, const QString& v) { p.usertabs[j].tooltip = v; },
                           [j](const Preferences& p) { return p.usertabs[j].tooltip; }});
        rows.push_back(Row{QStringLiteral("usertabs_ta%1").arg(j), QString(),
                           [j](Preferences& p, const QString& v) { p.usertabs[j].command = v; },
                           [j](const Preferences& p) { return p.usertabs[j].command; }});
    }
    return rows;
}

// A table of its own, so that its key comes after the user commands in the writing order.
std::vector<Row> after_usertab_rows() {
    return {flag_row("syntaxcolor", &Preferences::syntaxcolor, true, flag_text(true))};
}

// Every row but the geometry's, in table order.
std::vector<std::vector<Row>> rows_after_geometry() {
    return {general_rows(), browser_rows(), recent_rows(), usertab_rows(), after_usertab_rows()};
}

// Defaults pass through the same read function as stored texts, so a fallback text must itself be
// valid for its row.
void read_rows(SettingsStore& store, Preferences& p, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        row.read(p, store.get(row.key, row.fallback));
    }
}

}  // namespace

// Must stay readable by parse_flag(), or flags would not survive being written and read again.
QString flag_text(bool on) {
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

// Like the five readers below, it sets only the fields of its own table and leaves the rest of p
// alone; a full load needs all six calls.
void read_frame_geometry(SettingsStore& store, Preferences& p) {
    read_rows(store, p, geometry_rows());
}
void read_general(SettingsStore& store, Preferences& p) {
    read_rows(store, p, general_rows());
}
void read_browsers(SettingsStore& store, Preferences& p) {
    read_rows(store, p, browser_rows());
}
void read_recent(SettingsStore& store, Preferences& p) {
    read_rows(store, p, recent_rows());
}
void read_usertabs(SettingsStore& store, Preferences& p) {
    read_rows(store, p, usertab_rows());
}

void read_after_usertabs(SettingsStore& store, Preferences& p) {
    read_rows(store, p, after_usertab_rows());
}

// Takes the geometry from p, so p must hold the frame's final position and size by then. The flush
// comes once, after all keys are set.
void write_preferences(SettingsStore& store, const Preferences& p) {
    for (const Row& row : geometry_rows()) {
        store.set(row.key, row.write(p));
    }
    for (const auto& rows : rows_after_geometry()) {
        for (const Row& row : rows) {
            store.set(row.key, row.write(p));
        }
    }
    store.flush();
}

// The list has the same length each time, 135 texts, with unused slots as empty texts. Two lists
// can therefore be compared position by position.
QStringList preference_texts(const Preferences& p) {
    QStringList texts;
    for (const auto& rows : rows_after_geometry()) {
        for (const Row& row : rows) {
            texts << row.write(p);
        }
    }
    return texts;
}

// Ignores the geometry in p.
void write_preferences_keeping_geometry(SettingsStore& store, const Preferences& p) {
    for (const Row& row : geometry_rows()) {
        // Setting the value just fetched keeps these keys in their place ahead of the others. A
        // key without a value gets its default, such as 9000 for "mdiwidth".
        store.set(row.key, store.get(row.key, row.fallback));
    }
    for (const auto& rows : rows_after_geometry()) {
        for (const Row& row : rows) {
            store.set(row.key, row.write(p));
        }
    }
    store.flush();
}

}  // namespace kalvane
