/*
 * Drives the custom tab editor through its own widgets and compares three places: the text boxes,
 * the host's table of entries and the custom palette's strip. Each test builds a fixture with a
 * few filled entries and an open dialog, then presses buttons by object name. Navigation and Close
 * write the boxes to the table, while the strip follows on Close, Delete All or Load File.
 * Questions and file requests are answered by the fake desk, so a test has to supply the answer
 * before the press that asks for it.
 */
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "editor/editor_buffer.h"
#include "fake_tag_host.h"
#include "tags/palettes.h"
#include "tags/tab_dialog.h"
#include "tags/tag_engine.h"

using namespace kalvane;

namespace {

// Declaration order matters here: engine is built from host, and palettes from both, so host has
// to be constructed first and destroyed last.
struct Fixture {
    FakeTagHost host{make_editor};
    TagEngine engine{host};
    Palettes palettes{host, engine};
    // Not owned. After the editor closes this still holds the old address, while
    // palettes.tab_dialog() already returns null.
    Tab_dialog* dialog = nullptr;

    Fixture() {
        host.new_document(true);
        // The initialisers run caption, tooltip, command. shown() and fields() list caption,
        // command, tooltip, so expected values further down have the last two swapped.
        host.tabs[0] = {QStringLiteral("Zero"), QStringLiteral("tip 0"), QStringLiteral("<0>|")};
        host.tabs[1] = {QStringLiteral("One"), QStringLiteral("tip 1"), QStringLiteral("<1>|")};
        // Index 31 is the last entry. Entries 2 to 30 stay blank, which lets tests check that
        // blank entries get no tab and show empty boxes.
        host.tabs[31] = {QStringLiteral("Last"), QString(), QStringLiteral("!NewRow")};
        palettes.define_tabs(false);
        // Both palettes are set up before the editor opens, because tests read their visibility
        // and the custom strip.
        palettes.dispatch_setup(0);
        palettes.dispatch_setup(kCustomPalette);
        palettes.show_tab_dialog();
        dialog = palettes.tab_dialog();
    }
    ~Fixture() {
        // A closed dialog is deleted by a posted event, and no event loop runs inside a test.
        // Flushing in the destructor body deletes it while palettes, engine and host still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        host.desk.verify_all_used();
    }

    QLineEdit* box(const char* name) {
        return dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    // The click is handled before this returns, so callers can compare results at once. A missing
    // button fails the test, but QVERIFY2 leaves only this helper, not the calling test.
    void press(const char* name) {
        QPushButton* b = dialog->findChild<QPushButton*>(QString::fromLatin1(name));
        QVERIFY2(b, name);
        b->click();
    }
    QString index_label() { return dialog->findChild<QLabel*>(QStringLiteral("V_Index"))->text(); }
    QStringList shown() {
        return {box("V_caption")->text(), box("V_command")->text(), box("V_tooltip")->text()};
    }
    // Reads the strip from left to right, so comparisons check the order of the tabs as well as
    // their captions.
    QStringList custom_captions() {
        QStringList out;
        TabStrip* s = palettes.palette(kCustomPalette)->strip();
        for (int i = 0; i < s->count(); ++i)
            out << s->tabText(i);
        return out;
    }
};

// Same order as Fixture::shown(), so a table entry and the boxes can be compared with the same
// kind of list.
QStringList fields(const UserTab& t) {
    return {t.caption, t.command, t.tooltip};
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot with a _data companion runs once for each of
// its rows. Every run makes its own Fixture, so no edit carries over.
class TestTabDialog : public QObject {
    Q_OBJECT
  private slots:
    void layout();
    void opens_on_first_entry_with_palettes_hidden();
    void navigation_stays_in_range();
    void next_and_previous_save_the_entry();
    void delete_asks_and_empties_boxes_data();
    void delete_asks_and_empties_boxes();
    void delete_then_close_removes_tab();
    void delete_all_data();
    void delete_all();
    void load_file_replaces_shown_entry();
    void help();
    void close_saves_rebuilds_and_floats();
    void closing_by_frame_saves_nothing_data();
    void closing_by_frame_saves_nothing();
    void reopened_editor_starts_at_first_entry();
};

void TestTabDialog::layout() {
    Fixture f;
    QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Custom Commands"));
    QCOMPARE(f.dialog->findChild<QGroupBox*>()->title(), QStringLiteral("Values"));
    const std::pair<const char*, const char*> buttons[] = {
        {"C_prev", "Previous"},   {"C_next", "Next"},        {"V_delete", "Delete"},
        {"DelAll", "Delete All"}, {"LoadFile", "Load File"}, {"Help", "Help"},
        {"C_close", "Close"}};
    for (const auto& [name, caption] : buttons) {
        QPushButton* b = f.dialog->findChild<QPushButton*>(QString::fromLatin1(name));
        QVERIFY2(b, name);
        QCOMPARE(b->text(), QString::fromLatin1(caption));
        // Enter in a text box presses none of them.
        QVERIFY(!b->autoDefault() && !b->isDefault());
    }
    QStringList labels;
    // The index label is collected too, which is why the texts are looked up in the list and the
    // list is not compared as a whole.
    for (QLabel* l : f.dialog->findChildren<QLabel*>())
        labels << l->text();
    for (const char* text :
         {"Caption", "Command", "Tool Tip Text", "Special Chars: ` (reverse asterisk) = Linefeed",
          "| (vertical bar) = Cursor or selection position"})
        QVERIFY2(labels.contains(QString::fromLatin1(text)), text);
    const std::pair<const char*, const char*> buddies[] = {
        {"Caption", "V_caption"}, {"Command", "V_command"}, {"Tool Tip Text", "V_tooltip"}};
    for (const auto& [text, box] : buddies) {
        // A caption without a label would make this loop check nothing, but the lookup above has
        // already shown that all three exist.
        for (QLabel* l : f.dialog->findChildren<QLabel*>())
            if (l->text() == QString::fromLatin1(text))
                QCOMPARE(l->buddy(), f.box(box));
    }
}

void TestTabDialog::opens_on_first_entry_with_palettes_hidden() {
    Fixture f;
    QVERIFY(f.dialog->isVisible());
    QCOMPARE(f.dialog->current_entry(), 0);
    // The label counts from 1 and has two blanks before the number, while current_entry() counts
    // from 0.
    QCOMPARE(f.index_label(), QStringLiteral("Index  1"));
    QCOMPARE(f.shown(), (QStringList{"Zero", "<0>|", "tip 0"}));
    QVERIFY(!f.palettes.palette(0)->isVisible());
    QVERIFY(!f.palettes.palette(kCustomPalette)->isVisible());
}

void TestTabDialog::navigation_stays_in_range() {
    Fixture f;
    f.press("C_prev");
    QCOMPARE(f.dialog->current_entry(), 0);
    QCOMPARE(f.shown(), (QStringList{"Zero", "<0>|", "tip 0"}));
    // Entry 31 is reached after 31 presses, so the remaining 9 have to leave the editor where it
    // is.
    for (int i = 0; i < 40; ++i)
        f.press("C_next");
    QCOMPARE(f.dialog->current_entry(), 31);
    QCOMPARE(f.index_label(), QStringLiteral("Index  32"));
    QCOMPARE(f.shown(), (QStringList{"Last", "!NewRow", ""}));
    f.press("C_prev");
    QCOMPARE(f.index_label(), QStringLiteral("Index  31"));
    // Entry 30 was never filled. Its boxes must come up empty instead of keeping the text of entry
    // 31.
    QCOMPARE(f.shown(), (QStringList{"", "", ""}));
}

void TestTabDialog::next_and_previous_save_the_entry() {
    Fixture f;
    f.box("V_caption")->setText(QStringLiteral("Zed"));
    f.box("V_command")->setText(QStringLiteral("<Z>|</Z>"));
    f.press("C_next");
    // Next stores the boxes in the entry being left before it loads the following one. The tooltip
    // was not edited and comes back unchanged.
    QCOMPARE(fields(f.host.tabs[0]), (QStringList{"Zed", "<Z>|</Z>", "tip 0"}));
    QCOMPARE(f.shown(), (QStringList{"One", "<1>|", "tip 1"}));
    // Reaches the palette only when the editor closes.
    QCOMPARE(f.custom_captions(), (QStringList{"New", "Zero", "One", "Last"}));
    f.box("V_tooltip")->setText(QStringLiteral("changed"));
    f.press("C_prev");
    QCOMPARE(f.host.tabs[1].tooltip, QStringLiteral("changed"));
    QCOMPARE(f.shown(), (QStringList{"Zed", "<Z>|</Z>", "tip 0"}));
    // At the first entry Previous still saves what is shown.
    f.box("V_caption")->setText(QStringLiteral("Again"));
    f.press("C_prev");
    QCOMPARE(f.host.tabs[0].caption, QStringLiteral("Again"));
}

void TestTabDialog::delete_asks_and_empties_boxes_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("emptied");
    // Only Yes empties the boxes. No and Cancel are different answers with the same outcome, so
    // each has a row.
    QTest::newRow("yes") << int(kYes) << true;
    QTest::newRow("no") << int(kNo) << false;
    QTest::newRow("cancel") << int(kCancel) << false;
}

void TestTabDialog::delete_asks_and_empties_boxes() {
    QFETCH(int, answer);
    QFETCH(bool, emptied);
    Fixture f;
    // The question is asked during the click, so its answer has to be in place first.
    f.host.desk.answer_message(answer);
    f.press("V_delete");
    QCOMPARE(f.host.desk.messages.size(), size_t(1));
    const Message& m = f.host.desk.messages.front();
    QCOMPARE(m.text, QStringLiteral("OK to delete this entry?"));
    QCOMPARE(m.title, QStringLiteral("Delete Data"));
    QCOMPARE(m.icon, Icon::Question);
    QCOMPARE(m.buttons, Buttons::YesNoCancel);
    const QStringList expected =
        emptied ? QStringList{"", "", ""} : QStringList{"Zero", "<0>|", "tip 0"};
    QCOMPARE(f.shown(), expected);
    // The record itself waits for the entry to be saved.
    QCOMPARE(f.host.tabs[0].caption, QStringLiteral("Zero"));
}

// Delete only empties the boxes. Close then saves them as a blank entry 0, and the rebuilt strip
// leaves that entry out.
void TestTabDialog::delete_then_close_removes_tab() {
    Fixture f;
    f.host.desk.answer_message(kYes);
    f.press("V_delete");
    f.press("C_close");
    QCOMPARE(fields(f.host.tabs[0]), (QStringList{"", "", ""}));
    QCOMPARE(f.custom_captions(), (QStringList{"New", "One", "Last"}));
    // The count covers One and Last, not the fixed New tab, so it falls from 3 to 2.
    QCOMPARE(f.palettes.usertab_count(), 2);
}

void TestTabDialog::delete_all_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("yes") << int(kYes) << true;
    QTest::newRow("no") << int(kNo) << false;
    QTest::newRow("cancel") << int(kCancel) << false;
}

void TestTabDialog::delete_all() {
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    Fixture f;
    // An entry with nothing but a tooltip has to be cleared as well, which the comparison with an
    // empty table covers.
    f.host.tabs[5].tooltip = QStringLiteral("orphan tooltip");
    // Moving to entry 2 lets the test tell a return to the first entry from not having moved at
    // all.
    f.press("C_next");
    f.press("C_next");
    // Taken after the navigation, because each Next writes an entry to the table itself.
    const UserTabs before = f.host.tabs;
    f.host.desk.answer_message(answer);
    f.press("DelAll");
    const Message& m = f.host.desk.messages.front();
    QCOMPARE(m.text, QStringLiteral("OK to delete?"));
    QCOMPARE(m.title, QStringLiteral("Delete All Commands"));
    QCOMPARE(m.icon, Icon::Question);
    QCOMPARE(m.buttons, Buttons::YesNoCancel);
    if (deleted) {
        // Unlike Delete, this acts on the table and the strip at once, without waiting for Close.
        QVERIFY(f.host.tabs == UserTabs{});
        QCOMPARE(f.custom_captions(), QStringList{"New"});
        QCOMPARE(f.palettes.usertab_count(), 0);
        QCOMPARE(f.dialog->current_entry(), 0);
        QCOMPARE(f.index_label(), QStringLiteral("Index  1"));
        QCOMPARE(f.shown(), (QStringList{"", "", ""}));
    } else {
        QVERIFY(f.host.tabs == before);
        QCOMPARE(f.dialog->current_entry(), 2);
        QCOMPARE(f.custom_captions(), (QStringList{"New", "Zero", "One", "Last"}));
    }
}

void TestTabDialog::load_file_replaces_shown_entry() {
    Fixture f;
    // Load File must not save this edit first, or it could end up over the loaded entry.
    f.box("V_caption")->setText(QStringLiteral("unsaved edit"));
    // Columns are separated by tabs and lines end in CR LF. The heading line does not become an
    // entry: the single data line lands in entry 0, and One and Last keep their places.
    f.host.fs.files.insert(QStringLiteral("/defs.txt"),
                           "Caption\tCommand\tToolTip\r\nFrom file\t<f>|\tfile tip\r\n");
    f.host.desk.answer_open(QStringLiteral("/defs.txt"));
    f.press("LoadFile");
    QCOMPARE(f.host.desk.open_requests.front().title, QStringLiteral("Load User Definitions"));
    QVERIFY(f.dialog->isVisible());
    QCOMPARE(f.shown(), (QStringList{"From file", "<f>|", "file tip"}));
    QCOMPARE(f.host.tabs[0].caption, QStringLiteral("From file"));
    QCOMPARE(f.custom_captions(), (QStringList{"New", "From file", "One", "Last"}));

    // Cancelled: the shown entry is read back from the table, edits and all lost.
    f.box("V_caption")->setText(QStringLiteral("another edit"));
    f.host.desk.answer_open(std::nullopt);
    f.press("LoadFile");
    QCOMPARE(f.shown(), (QStringList{"From file", "<f>|", "file tip"}));
}

void TestTabDialog::help() {
    Fixture f;
    f.press("Help");
    // Comparing the whole list also shows that help was asked for exactly once.
    QCOMPARE(f.host.help_topics, std::vector<int>{109});
}

void TestTabDialog::close_saves_rebuilds_and_floats() {
    Fixture f;
    // Entry 2 starts blank, so Close has to save it and also add a new tab between One and Last.
    f.press("C_next");
    f.press("C_next");
    f.box("V_caption")->setText(QStringLiteral("Two"));
    f.box("V_command")->setText(QStringLiteral("<2>|"));
    // Setting up the fixture may already have moved the focus, so only an increase over this value
    // counts.
    const int before = f.host.refocuses;
    f.press("C_close");
    QCOMPARE(fields(f.host.tabs[2]), (QStringList{"Two", "<2>|", ""}));
    QCOMPARE(f.custom_captions(), (QStringList{"New", "Zero", "One", "Two", "Last"}));
    QCOMPARE(f.palettes.usertab_count(), 4);
    QVERIFY(f.palettes.palette(0)->isVisible());
    QVERIFY(f.palettes.palette(kCustomPalette)->isVisible());
    QVERIFY(f.host.refocuses > before);
    QVERIFY(!f.palettes.tab_dialog());
    // Close drops the dialog from palettes but leaves its deletion to a posted event. The pointer
    // is therefore made before the flush and turns null once the object is gone.
    QPointer<Tab_dialog> gone(f.dialog);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!gone);
}

void TestTabDialog::closing_by_frame_saves_nothing_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("window frame") << false;
    QTest::newRow("escape key") << true;
}

void TestTabDialog::closing_by_frame_saves_nothing() {
    QFETCH(bool, escape);
    Fixture f;
    f.box("V_caption")->setText(QStringLiteral("not kept"));
    if (escape)
        QTest::keyClick(f.dialog, Qt::Key_Escape);
    else
        QVERIFY(f.dialog->close());
    QCOMPARE(f.host.tabs[0].caption, QStringLiteral("Zero"));
    QVERIFY(!f.palettes.tab_dialog());
    // The Close button brings the palettes back, but these two ways out leave them hidden.
    QVERIFY(!f.palettes.palette(0)->isVisible());
    QVERIFY(!f.palettes.palette(kCustomPalette)->isVisible());
}

void TestTabDialog::reopened_editor_starts_at_first_entry() {
    Fixture f;
    // Leaving from entry 2 shows that the new editor does not resume at the old position.
    f.press("C_next");
    f.press("C_next");
    f.press("C_close");
    f.engine.process_comm(QStringLiteral("!NewTabDef"));
    Tab_dialog* again = f.palettes.tab_dialog();
    QVERIFY(again);
    // The closed dialog has not been flushed yet, so its address is still taken and cannot be
    // reused by the new one.
    QVERIFY(again != f.dialog);
    QVERIFY(again->isVisible());
    QCOMPARE(again->current_entry(), 0);
    QVERIFY(!f.palettes.palette(0)->isVisible());
}

QTEST_MAIN(TestTabDialog)
#include "test_tab_dialog.moc"
