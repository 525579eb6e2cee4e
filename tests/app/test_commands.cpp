// The command table: every command's enabled state on its menu item and toolbar button
// without a document, with one, and once it has an undo step.

#include <QAction>
#include <QMenu>
#include <QSet>
#include <QTest>

#include "app/commands.h"
#include "app/main_window.h"
#include "support/main_fixture.h"
#include "tags/float_menu.h"

using namespace kalvane;

namespace {

// Gives the toolbar button whose "command" property equals the id, or null when the toolbar has
// none for it. Buttons are numbered from 1, so the loop runs up to and including the table's size.
// Null is an ordinary result here: enabled_states then checks the menu item and the rule alone.
QAction* button_of(Main& m, const QString& id) {
    for (int i = 1; i <= static_cast<int>(toolbar_commands().size()); ++i) {
        if (m.toolbar_button(i)->property("command").toString() == id) {
            return m.toolbar_button(i);
        }
    }
    return nullptr;
}

// One command's expected enabled state at the three stages enabled_states walks through: before a
// document is opened, after new_document, and after undo_push. The first state must also come back
// once the document is closed again.
struct Expected {
    const char* id;
    bool none, fresh, edited;
};

// Undo is the one row that changes between the last two stages. Redo stays false in all three,
// since the test pushes an undo step but never undoes it. Close is true even without a document,
// unlike Save.
const Expected kRows[] = {
    {"New", true, true, true},
    {"NewHTML", true, true, true},
    {"Openf", true, true, true},
    {"Save", false, true, true},
    {"SaveAs", false, true, true},
    {"SaveAll", false, true, true},
    {"Close", true, true, true},
    {"PrintDoc", false, true, true},
    {"Import", false, true, true},
    {"ImportTable", false, true, true},
    {"ImportText", false, true, true},
    {"ImportOutline", false, true, true},
    {"ExportDef", true, true, true},
    {"ImportDef", true, true, true},
    {"DefComs", true, true, true},
    {"LowerCaseNames", false, true, true},
    {"Exit", true, true, true},
    {"Undo", false, false, true},
    {"Redo", false, false, false},
    {"Cut", false, true, true},
    {"Copy", false, true, true},
    {"Paste", false, true, true},
    {"SelectAll", false, true, true},
    {"Find", false, true, true},
    {"Replace", false, true, true},
    {"OpenDragDrop", true, true, true},
    {"Font", true, true, true},
    {"Set_Undo", true, true, true},
    {"NewDocAtStartup", true, true, true},
    {"SyntaxColor", true, true, true},
    {"InsDate", false, true, true},
    {"InsTime", false, true, true},
    {"InsDateTime", false, true, true},
    {"CrossRef", false, true, true},
    {"CrossRefA", false, true, true},
    {"CrossRefU", false, true, true},
    {"CheckPage", false, true, true},
    {"LaunchBrowser", false, true, true},
    {"SeLLaunch", false, true, true},
    {"Cascade", false, true, true},
    {"TileHoriz", false, true, true},
    {"TileVertically", false, true, true},
    {"Iconize", false, true, true},
    {"HelpTopics", true, true, true},
    {"About", true, true, true},
    {"Bold", false, true, true},
    {"Italic", false, true, true},
    {"Underline", false, true, true},
    {"Center", false, true, true},
    {"TableRow", false, true, true},
};

}  // namespace

class CommandsTest : public QObject {
    Q_OBJECT
  private slots:
    void enabled_states_data();
    void enabled_states();
    void every_command_has_a_row_above();
    void right_click_items_name_commands();
};

// Without a document, with a fresh one, with one that has an undo step.
void CommandsTest::enabled_states_data() {
    // The column names and types must match the QFETCH lines in enabled_states, which look the
    // values up by name while the test runs.
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("none");
    QTest::addColumn<bool>("fresh");
    QTest::addColumn<bool>("edited");
    for (const Expected& r : kRows) {
        // The id doubles as the row's name, so a failure names its command and a single command
        // can be run by itself.
        QTest::newRow(r.id) << QString::fromLatin1(r.id) << r.none << r.fresh << r.edited;
    }
}

void CommandsTest::enabled_states() {
    QFETCH(QString, id);
    QFETCH(bool, none);
    QFETCH(bool, fresh);
    QFETCH(bool, edited);
    // The check further down dereferences c, so an id missing from the command table ends the row
    // here. This also catches a row left behind after its command was removed.
    const Command* c = find_command(id);
    QVERIFY2(c, "no such command");

    MainFixture f;
    // With the default setting the frame opens a document at start, and the first stage would no
    // longer be the one without a document.
    f.store.values["NewDocAtStartup"] = "False";
    Main& m = f.start();
    QAction* item = m.action(id);
    QAction* button = button_of(m, id);
    // A command the frame shows nowhere but in the right-click menu, which is always enabled.
    const bool shown = item || button;
    QVERIFY(shown || id == QLatin1String("TableRow"));

    // A failed QVERIFY2 returns from the lambda only, so the later stages still run. The id and
    // the stage make up the message, for example "Undo with an undo step".
    const auto check = [&](bool expected, const CommandState& s, const char* when) {
        const QByteArray what = id.toLatin1() + " " + when;
        if (item) {
            QVERIFY2(item->isEnabled() == expected, what.constData());
        }
        if (button) {
            QVERIFY2(button->isEnabled() == expected, what.constData());
        }
        // The state is written out by hand instead of being read from the frame, so the rule is
        // tested apart from the widgets that follow it. For TableRow, which has neither item nor
        // button, this is the whole check.
        QVERIFY2(command_enabled(*c, s) == expected, what.constData());
    };
    check(none, CommandState{}, "without a document");
    m.new_document(true);
    check(fresh, CommandState{true, false, false}, "with a document");
    m.undo_push();
    check(edited, CommandState{true, true, false}, "with an undo step");
    m.do_close();
    QCOMPARE(m.files_open(), 0);
    check(none, CommandState{}, "after the last document closed");
}

void CommandsTest::every_command_has_a_row_above() {
    // A new command needs its states in the table above; ids are unique.
    QSet<QString> listed;
    // This test looks from the command table to the rows. The opposite direction, a row without a
    // command, is covered by find_command in enabled_states.
    for (const Expected& r : kRows) {
        listed.insert(QLatin1String(r.id));
    }
    QSet<QString> ids;
    for (const Command& c : commands()) {
        QVERIFY2(listed.contains(QLatin1String(c.id)), c.id);
        QVERIFY2(!ids.contains(QLatin1String(c.id)), c.id);
        ids.insert(QLatin1String(c.id));
    }
    // Every button's description finds its own command.
    for (const char* id : toolbar_commands()) {
        const Command* c = find_command(QString::fromLatin1(id));
        // The button text must not be empty, which is what testing its first character does, and
        // there must be a function to run.
        QVERIFY2(c && *c->button && c->run, id);
        // Pointers are compared, so two commands sharing one button description would fail here:
        // the lookup can return just one of them.
        QCOMPARE(find_button_command(QString::fromLatin1(c->button)), c);
    }
}

void CommandsTest::right_click_items_name_commands() {
    MainFixture f;
    Main& m = f.start();
    for (const char* id : {"TableRow", "InsDateTime", "Save", "SaveAs", "Close"}) {
        // The menu's actions carry the command id as their object name, which is how findChild
        // reaches them.
        auto* a = m.float_menu().findChild<QAction*>(QString::fromLatin1(id));
        QVERIFY2(a, id);
        QVERIFY2(find_command(QString::fromLatin1(id)), id);
    }
}

QTEST_MAIN(CommandsTest)
#include "test_commands.moc"
