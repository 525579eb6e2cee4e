/*
 * Runs the preference readers and the writer against a settings store in memory and checks key
 * order, defaults, text forms and the replacement of unusable values. MemoryStore holds the values
 * and logs which keys are read and written, so the two sequences can be compared. The tests fill a
 * fresh Preferences through read_all and then look at its fields, or write it back and look at the
 * stored texts.
 */
#include <QTest>

#include "app/preferences.h"
#include "support/memory_store.h"

using namespace kalvane;

namespace {

// The order of these calls matters: the first test compares the log of keys read with the log of
// keys written, so swapping two readers fails there even if the values come out the same.
void read_all(SettingsStore& s, Preferences& p) {
    read_frame_geometry(s, p);
    read_general(s, p);
    read_browsers(s, p);
    read_recent(s, p);
    read_usertabs(s, p);
    read_after_usertabs(s, p);
}

}  // namespace

class PreferencesTest : public QObject {
    Q_OBJECT
  private slots:
    void written_in_table_order_with_flag_texts() {
        MemoryStore store;
        Preferences p;
        read_all(store, p);
        // The total is 27 general keys, 6 browsers, 9 recent files, 32 user commands of 3 keys
        // each, and syntaxcolor: 27 + 6 + 9 + 96 + 1 = 139.
        QCOMPARE(store.reads.size(), 139);
        write_preferences(store, p);
        // The store started empty, so this also shows that absent keys are written out with their
        // defaults, in the order they were asked for.
        QCOMPARE(store.writes, store.reads);
        const QStringList head = store.writes.mid(0, 27);
        QCOMPARE(head, (QStringList{"mditop",          "mdileft",    "mdiwidth",  "mdiheight",
                                    "NewDocAtStartup", "defbakcol",  "deftxtcol", "deflnkcol",
                                    "defactlcol",      "defvislcol", "tablerows", "tablecols",
                                    "defgrfdir",       "deflnkdir",  "defsnddir", "deffildir",
                                    "defhtmdir",       "filteridx",  "undo_ok",   "browseridx",
                                    "fontname",        "fontsize",   "fontbold",  "fontital",
                                    "fontundl",        "fontstk",    "initdir"}));
        QCOMPARE(store.writes.mid(27, 6).first(), QStringLiteral("browser0"));
        // The six browser keys fill places 27 to 32, which puts the first recent file at 33.
        QCOMPARE(store.writes.at(33), QStringLiteral("recent0"));
        // Nine recent files fill places 33 to 41. From 42 on, each user command takes three
        // places, so command 31 starts at 42 + 31 * 3 = 135 and its last key is at 137.
        QCOMPARE(store.writes.mid(42, 4),
                 (QStringList{"usertabs_ca0", "usertabs_tt0", "usertabs_ta0", "usertabs_ca1"}));
        QCOMPARE(store.writes.at(137), QStringLiteral("usertabs_ta31"));
        // Key 139 follows the user commands.
        QCOMPARE(store.writes.last(), QStringLiteral("syntaxcolor"));
        QCOMPARE(store.values["syntaxcolor"], QStringLiteral("True"));
        // The absent undo_ok was read from "1" and is written as a flag text.
        QCOMPARE(store.values["undo_ok"], QStringLiteral("True"));
        QCOMPARE(store.values["fontbold"], QStringLiteral("False"));
        QCOMPARE(store.values["NewDocAtStartup"], QStringLiteral("True"));
        // Colours are stored as decimal numbers; this one is 0x800080.
        QCOMPARE(store.values["defvislcol"], QStringLiteral("8388736"));
        QCOMPARE(store.values["fontname"], QStringLiteral("Courier New"));
        QCOMPARE(store.values["fontsize"], QStringLiteral("10"));
        // The C++ escape stands for a single backslash.
        QCOMPARE(store.values["initdir"], QStringLiteral("\\"));
    }

    void stored_values_are_read_back() {
        MemoryStore store;
        // Several values differ on purpose from the defaults seen above, such as 7 table rows
        // against 4 and size 12 against 10, so a reader that ignored the store would fail.
        store.values = {{"tablerows", "7"},    {"undo_ok", "False"},    {"fontname", "Mono"},
                        {"fontsize", "12"},    {"fontital", "True"},    {"browser3", "/usr/bin/b"},
                        {"recent0", "/x.htm"}, {"usertabs_ca5", "Cap"}, {"usertabs_ta5", "<X>|"},
                        {"defbakcol", "65280"}};
        store.values["syntaxcolor"] = "False";
        Preferences p;
        read_all(store, p);
        QCOMPARE(p.TableRows, 7);
        QCOMPARE(p.undo_ok, false);
        QCOMPARE(p.def_font.name, QStringLiteral("Mono"));
        QCOMPARE(p.def_font.size, 12.0);
        QCOMPARE(p.def_font.italic, true);
        QCOMPARE(p.browsers[3], QStringLiteral("/usr/bin/b"));
        QCOMPARE(p.recent_files[0], QStringLiteral("/x.htm"));
        // The number at the end of the key picks the entry: usertabs_ca5 and usertabs_ta5 fill two
        // fields of the same command.
        QCOMPARE(p.usertabs[5].caption, QStringLiteral("Cap"));
        QCOMPARE(p.usertabs[5].command, QStringLiteral("<X>|"));
        QCOMPARE(p.bgr_bc, 65280u);
        QCOMPARE(p.syntaxcolor, false);
    }

    // Each row gives a key, the text stored under it, and the text expected there after one read
    // and one write. Rows that "stay" mark the edge of the accepted range.
    void bad_values_fall_back_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("non-numeric top") << "mditop"
                                         << "abc"
                                         << "250";
        // There are browsers 0 to 5, so 6 is the first index past the end.
        QTest::newRow("browseridx above 5") << "browseridx"
                                            << "6"
                                            << "0";
        QTest::newRow("negative browseridx") << "browseridx"
                                             << "-1"
                                             << "0";
        // The result is 4, the default, and not 4464, which is what 70000 would become if it were
        // cut to 16 bits.
        QTest::newRow("table rows beyond 16 bits") << "tablerows"
                                                   << "70000"
                                                   << "4";
        // Text that is no flag gives the default, here True, and is not simply taken as false.
        QTest::newRow("garbage flag") << "NewDocAtStartup"
                                      << "maybe"
                                      << "True";
        // A number is accepted as a flag: -1 is not zero, so it counts as true and is written back
        // as a flag text.
        QTest::newRow("numeric flag") << "fontbold"
                                      << "-1"
                                      << "True";
        QTest::newRow("colour text") << "deftxtcol"
                                     << "red"
                                     << "0";
        // 16777216 is 0x1000000, one more than 24 bits can hold.
        QTest::newRow("colour above 24 bits") << "defbakcol"
                                              << "16777216"
                                              << "16777215";
        // The expected value is 0xFF0000; a negative number is refused and not reinterpreted as a
        // large unsigned one.
        QTest::newRow("negative colour") << "deflnkcol"
                                         << "-1"
                                         << "16711680";
        QTest::newRow("largest colour stays") << "deftxtcol"
                                              << "16777215"
                                              << "16777215";
        // The filter index counts from 1, and this row and the next two fix its range as 1 to 4.
        QTest::newRow("filter index 0") << "filteridx"
                                        << "0"
                                        << "1";
        QTest::newRow("filter index 5") << "filteridx"
                                        << "5"
                                        << "1";
        QTest::newRow("filter index 4 stays") << "filteridx"
                                              << "4"
                                              << "4";
        QTest::newRow("table columns below 16 bits") << "tablecols"
                                                     << "-32769"
                                                     << "4";
        // -32768 is the lowest 16-bit value and is kept, so the check is on range alone and not on
        // sign. The row above is one lower and falls back.
        QTest::newRow("negative table rows stay") << "tablerows"
                                                  << "-32768"
                                                  << "-32768";
        // This is 2 to the power 31, one above the largest signed 32-bit number.
        QTest::newRow("top beyond 32 bits") << "mditop"
                                            << "2147483648"
                                            << "250";
        QTest::newRow("font size zero") << "fontsize"
                                        << "0"
                                        << "10";
    }
    void bad_values_fall_back() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, written);
        MemoryStore store;
        store.values[key] = value;
        Preferences p;
        read_all(store, p);
        // The write replaces the bad text under the same key, so the comparison sees what the
        // reader made of it.
        write_preferences(store, p);
        QCOMPARE(store.values[key], written);
    }
};

// No test here needs windows or an event loop, so no application object is made.
QTEST_APPLESS_MAIN(PreferencesTest)
#include "test_preferences.moc"
