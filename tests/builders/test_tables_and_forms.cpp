// The table and form-field dialogs and new rows, over bare documents.

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "builder_fixture.h"
#include "builders/form_dialog.h"
#include "builders/table_dialog.h"
#include "tags/float_menu.h"

using namespace kalvane;

namespace {

// Opens the table and form-field dialogs by sending commands such as "!NewTable" to a fixture,
// then works them as a user would: it finds controls by object name, types into them and clicks
// buttons. The outcome is read from the document text, the stored preferences, the recorded
// messages and the undo steps. Each test builds its own fixture, so no document or preference
// carries over from one test to the next. Dialogs are deleted through the event queue, so a test
// calls gone() before it checks whether a dialog still exists.
QLineEdit* edit(QWidget* d, const char* name) {
    auto* e = d->findChild<QLineEdit*>(QString::fromLatin1(name));
    // A wrong name ends the whole run here and is printed, instead of crashing later at the caller
    // on a null pointer.
    if (!e)
        qFatal("no box %s", name);
    return e;
}

QComboBox* combo(QWidget* d, const char* name) {
    return d->findChild<QComboBox*>(QString::fromLatin1(name));
}

// The name must belong to an existing button, as the search result is used at once. The click runs
// its handlers before returning, so callers can check the outcome on the next line.
void click(QWidget* d, const char* name) {
    d->findChild<QPushButton*>(QString::fromLatin1(name))->click();
}

void gone() {
    // deleteLater() only posts an event, and a test function does not return to the event loop
    // that would deliver it. The null receiver means the pending deletions of all objects are
    // carried out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Keeps the list's own order, so comparing the result checks the order of the entries as well as
// their wording.
QStringList items(QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// The tab order from first, skipping what cannot take the focus.
QStringList tab_order(QWidget* first, int n) {
    QStringList out;
    QWidget* w = first;
    // The first widget counts as one of the n. Both dialogs have nine stops, so asking for ten
    // also shows that the order wraps round to the first.
    for (int i = 0; i < n; ++i) {
        out << w->objectName();
        // Steps at least once before testing, so the walk leaves the current widget even though
        // that one can take the focus.
        do
            w = w->nextInFocusChain();
        // An editable list's own text box takes the focus for it.
        while (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(first->window()) ||
               qobject_cast<QComboBox*>(w->parentWidget()));
    }
    return out;
}

}  // namespace

// A slot whose name ends in _data is not a test itself: it fills the table from which its namesake
// fetches one row per run. Names and column types must therefore match between the two.
class TestTablesAndForms : public QObject {
    Q_OBJECT
  private slots:
    void table_dialog_opens_with_its_values();
    void table_ok_data();
    void table_ok();
    void table_counts_too_large_are_refused_data();
    void table_counts_too_large_are_refused();
    void table_cancel_esc_and_close_box();
    void table_columns_preset_is_used_once();
    void table_ok_without_document_creates_one();
    void new_row_follows_the_last_table();
    void form_dialog_controls();
    void form_ok_data();
    void form_ok();
    void form_cancel_keeps_what_was_typed_ok_starts_afresh();
    void form_too_many_options_are_refused();
    void form_ok_without_document_creates_one();
};

void TestTablesAndForms::table_dialog_opens_with_its_values() {
    BuilderFixture t;
    // Set before the command, because the dialog fills its boxes as it opens. Both values differ
    // from the 4 a fresh fixture starts with, so the boxes cannot pass by showing the defaults.
    t.m->prefs.TableRows = 3;
    t.m->prefs.TableCols = 7;
    t.comm("!NewTable");
    Table_Dialog* d = t.b().table_dialog();
    QVERIFY(d && d->isVisible() && !d->isModal());
    QCOMPARE(d->windowTitle(), QStringLiteral("Create Table"));
    QCOMPARE(d->accessibleName(), QStringLiteral("Create Table"));
    QVERIFY(d->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(edit(d, "border")->text(), QStringLiteral("1"));
    QCOMPARE(edit(d, "rows")->text(), QStringLiteral("3"));
    QCOMPARE(edit(d, "columns")->text(), QStringLiteral("7"));
    QCOMPARE(edit(d, "Captiontxt")->text(), QStringLiteral("(Table Caption)"));
    QCOMPARE(edit(d, "widthval")->text(), QStringLiteral("80%"));
    QCOMPARE(combo(d, "align")->currentText(), QStringLiteral("Center"));
    QVERIFY(combo(d, "align")->isEditable());
    QCOMPARE(items(combo(d, "align")),
             (QStringList{"Bleedleft", "Left", "Center", "Right", "Bleedright", "Justify"}));
    QCOMPARE(tab_order(edit(d, "border"), 10),
             (QStringList{"border", "rows", "columns", "Captiontxt", "widthval", "align", "OK",
                          "Help", "Cancel", "border"}));
    QCOMPARE(edit(d, "rows")->accessibleName(), QStringLiteral("Rows"));
    // Opening it again brings the same dialog forward.
    t.comm("!NewTable");
    // Comparing the pointers shows that the second command built no second dialog.
    QCOMPARE(t.b().table_dialog(), d);
    click(d, "Help");
    QCOMPARE(t.f.desk.help_topics.back(), 120);
}

// Rows and columns are strings because they are typed into text boxes and may hold fractions or
// stray letters. "text" is the whole document after OK, and the stored columns are the numbers
// expected in the preferences.
void TestTablesAndForms::table_ok_data() {
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("align");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored_rows");
    QTest::addColumn<int>("stored_cols");
    // A plain row of four cells. The first case expects one heading row and three of these, which
    // makes its four rows.
    const QString d = QStringLiteral("<Tr><Td></Td><Td></Td><Td></Td><Td></Td></Tr>\n");
    // The selected text moves into the first heading cell. The untouched "(Table Caption)" counts
    // as no caption, so no Caption element is written.
    QTest::newRow("defaults")
        << "4"
        << "4"
        << "(Table Caption)"
        << "Center"
        << "<Table border=1 width=80% align=Center Colspec=\"L20 L20 L20 L20 \">\n"
           "<Tr><Th>SEL</Th><Th></Th><Th></Th><Th></Th></Tr>\n" +
               d + d + d + "</Table>\n"
        << 4 << 4;
    // With a single row there is no heading row, so the cell is Td rather than Th. "Middle" is not
    // in the list and is written just as typed.
    QTest::newRow("one by one, caption, free alignment")
        << "1"
        << "1"
        << "Cap"
        << "Middle"
        << "<Table border=1 width=80% align=Middle Colspec=\"L20 \">\n"
           "<Caption align=top>Cap</Caption>\n<Tr><Td>SEL</Td></Tr>\n</Table>\n"
        << 1 << 1;
    // 2.5 columns become 2, which shows in three places: two L20 entries, two cells in each row
    // and a stored count of 2. An empty caption writes no Caption element.
    QTest::newRow("half columns go to even") << "2"
                                             << "2.5"
                                             << ""
                                             << "Left"
                                             << "<Table border=1 width=80% align=Left "
                                                "Colspec=\"L20 L20 \">\n<Tr><Th>SEL</Th><Th>"
                                                "</Th></Tr>\n<Tr><Td></Td><Td></Td></Tr>\n"
                                                "</Table>\n"
                                             << 2 << 2;
    // "3x" is read as 3, giving three L20 entries. With no rows there is no cell to hold the
    // selected text, so it ends up after the closing tag, and 0 is still stored as the row count.
    QTest::newRow("no rows: all in front") << "0"
                                           << "3x"
                                           << ""
                                           << "Center"
                                           << "<Table border=1 width=80% align=Center "
                                              "Colspec=\"L20 L20 L20 \">\n</Table>\nSEL"
                                           << 0 << 3;
}

void TestTablesAndForms::table_ok() {
    QFETCH(QString, rows);
    QFETCH(QString, columns);
    QFETCH(QString, caption);
    QFETCH(QString, align);
    QFETCH(QString, text);
    QFETCH(int, stored_rows);
    QFETCH(int, stored_cols);
    // Selects the whole text, characters 0 to 3, so every case also shows where a selection goes
    // when the table is built around it.
    BuilderFixture t(QStringLiteral("SEL"), 0, 3);
    t.comm("!NewTable");
    // A QPointer turns null when its dialog is deleted, which a plain pointer could not show.
    QPointer<Table_Dialog> d = t.b().table_dialog();
    edit(d, "rows")->setText(rows);
    edit(d, "columns")->setText(columns);
    edit(d, "Captiontxt")->setText(caption);
    combo(d, "align")->setCurrentText(align);
    click(d, "OK");
    QCOMPARE(t.ed().Text(), text);
    QCOMPARE(t.m->prefs.TableRows, stored_rows);
    QCOMPARE(t.m->prefs.TableCols, stored_cols);
    gone();
    QVERIFY(d.isNull());
    // One undo must bring back the earlier text, so the table has to go in as a single step
    // however many rows it has.
    t.undo();
    QCOMPARE(t.ed().Text(), QStringLiteral("SEL"));
}

void TestTablesAndForms::table_counts_too_large_are_refused_data() {
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("message");
    const QString count = QStringLiteral("Rows, columns and options can be at most 32767.");
    const QString cells = QStringLiteral("A table can have at most 1,000,000 cells.");
    QTest::newRow("rows") << "32768"
                          << "1" << count;
    // The exponent is honoured: read only up to the "e", this would be 1 column and would be
    // accepted.
    QTest::newRow("columns") << "1"
                             << "1e9" << count;
    // The limit also holds downwards: -40000 lies below -32768, the lowest signed 16-bit number,
    // and gets the same message.
    QTest::newRow("below 16 bits") << "-40000"
                                   << "1" << count;
    // Each count passes alone, but 1001 times 1000 is 1,001,000 cells, just over the million.
    QTest::newRow("cells") << "1001"
                           << "1000" << cells;
}

void TestTablesAndForms::table_counts_too_large_are_refused() {
    QFETCH(QString, rows);
    QFETCH(QString, columns);
    QFETCH(QString, message);
    BuilderFixture t(QStringLiteral("abc"));
    t.comm("!NewTable");
    Table_Dialog* d = t.b().table_dialog();
    edit(d, "rows")->setText(rows);
    edit(d, "columns")->setText(columns);
    // The reply has to be queued before the click, since the message is put up and answered while
    // the click is still being handled.
    t.f.desk.answer_message(kOk);
    click(d, "OK");
    QCOMPARE(t.f.desk.messages.size(), size_t(1));
    const Message& m = t.f.desk.messages.front();
    QCOMPARE(m.text, message);
    QCOMPARE(m.title, QStringLiteral("Create Table"));
    QCOMPARE(m.icon, Icon::Exclamation);
    QCOMPARE(m.buttons, Buttons::Ok);
    // Carries out any pending deletion first, so the checks below prove that a refusal leaves the
    // same dialog open for correction.
    gone();
    QCOMPARE(t.b().table_dialog(), d);
    QVERIFY(d->isVisible());
    QCOMPARE(t.ed().Text(), QStringLiteral("abc"));
    // Still the starting value: the refused count was not stored.
    QCOMPARE(t.m->prefs.TableRows, 4);
}

void TestTablesAndForms::table_cancel_esc_and_close_box() {
    BuilderFixture t(QStringLiteral("abc"));
    // Pass 0 uses Cancel, 1 the Esc key and 2 the window's close box. Each must delete the dialog,
    // so the next pass opens a new one.
    for (int how = 0; how < 3; ++how) {
        t.comm("!NewTable");
        QPointer<Table_Dialog> d = t.b().table_dialog();
        // A changed value that must not reach the preferences, whichever way the dialog is left.
        edit(d, "rows")->setText(QStringLiteral("9"));
        if (how == 0)
            click(d, "Cancel");
        else if (how == 1)
            QTest::keyClick(edit(d, "rows"), Qt::Key_Escape);
        else
            QVERIFY(d->close());
        gone();
        QVERIFY2(d.isNull(), qPrintable(QString::number(how)));
    }
    QCOMPARE(t.ed().Text(), QStringLiteral("abc"));
    QCOMPARE(t.m->prefs.TableRows, 4);
    QCOMPARE(t.undo_steps(), 0);
}

void TestTablesAndForms::table_columns_preset_is_used_once() {
    BuilderFixture t;
    // The preset of 6 goes before the stored 4 in the box, while the preference itself stays at 4
    // until OK.
    t.m->table_columns_preset_ = 6;
    t.comm("!NewTable");
    QCOMPARE(edit(t.b().table_dialog(), "columns")->text(), QStringLiteral("6"));
    QCOMPARE(t.m->prefs.TableCols, 4);
    // Cancelled: the preset waits for the table that is built.
    click(t.b().table_dialog(), "Cancel");
    gone();
    t.comm("!NewTable");
    QCOMPARE(edit(t.b().table_dialog(), "columns")->text(), QStringLiteral("6"));
    click(t.b().table_dialog(), "OK");
    QCOMPARE(t.m->prefs.TableCols, 6);
    QVERIFY(!t.m->table_columns_preset_);
    gone();
    // OK has just stored 6, the same number as the preset. Changing it to 2 tells the two apart: a
    // preset still in force would show 6 again.
    t.m->prefs.TableCols = 2;
    t.comm("!NewTable");
    QCOMPARE(edit(t.b().table_dialog(), "columns")->text(), QStringLiteral("2"));
}

void TestTablesAndForms::table_ok_without_document_creates_one() {
    BuilderFixture t;
    t.comm("!NewTable");
    Table_Dialog* d = t.b().table_dialog();
    // Closed while the dialog is open, so OK finds no document to write to. The dialog must
    // outlive the document it was opened over.
    t.f.close_document(t.f.current);
    QCOMPARE(t.m->files_open(), 0);
    click(d, "OK");
    QCOMPARE(t.m->files_open(), 1);
    QVERIFY(t.ed().Text().startsWith(QStringLiteral("<Table border=1 ")));
}

void TestTablesAndForms::new_row_follows_the_last_table() {
    BuilderFixture t;
    t.comm("!NewTable");
    edit(t.b().table_dialog(), "rows")->setText(QStringLiteral("2"));
    edit(t.b().table_dialog(), "columns")->setText(QStringLiteral("3"));
    click(t.b().table_dialog(), "OK");
    // Replaces the table with one character. The new row still gets three cells, so its width
    // comes from the count kept when the table was built and not from the text.
    t.ed().setText(QStringLiteral("x"));
    t.ed().setSelStart(1);
    t.comm("!NewRow");
    QCOMPARE(t.ed().Text(), QStringLiteral("x<Tr><Td></Td><Td></Td><Td></Td></Tr>"));
    // 9 is 1 for the "x", 4 for <Tr> and 4 for <Td>, which puts the caret inside the first cell,
    // ready for typing.
    QCOMPARE(t.ed().SelStart(), 9);
    // A row of the stored width, as the right-click menu's Table Row asks for it.
    t.ed().setText(QString());
    t.m->prefs.TableCols = 1;
    t.b().do_newrow();
    QCOMPARE(t.ed().Text(), QStringLiteral("<Tr><Td></Td></Tr>"));
    t.undo();
    QCOMPARE(t.ed().Text(), QString());
}

void TestTablesAndForms::form_dialog_controls() {
    BuilderFixture t;
    t.comm("!InputField");
    Form_dialog* d = t.b().form_dialog();
    QVERIFY(d && d->isVisible() && !d->isModal());
    QCOMPARE(d->windowTitle(), QStringLiteral("Input Field Setup"));
    QCOMPARE(d->accessibleName(), QStringLiteral("Input Field Setup"));
    QCOMPARE(combo(d, "InputType")->currentText(), QStringLiteral("Text"));
    QCOMPARE(items(combo(d, "InputType")), (QStringList{"Text", "Password", "CheckBox", "Radio",
                                                        "Submit", "Reset", "Hidden", "Select"}));
    QCOMPARE(edit(d, "V_size")->text(), QStringLiteral("40"));
    QCOMPARE(edit(d, "V_maxlen")->text(), QStringLiteral("80"));
    QCOMPARE(edit(d, "V_name")->text(), QStringLiteral("Variable Name"));
    QCOMPARE(edit(d, "V_defval")->text(), QStringLiteral("Selection"));
    QCOMPARE(edit(d, "V_options")->text(), QStringLiteral("4"));
    QCOMPARE(edit(d, "V_options")->accessibleName(), QStringLiteral("# of Options (select)"));
    QCOMPARE(tab_order(combo(d, "InputType"), 10),
             (QStringList{"InputType", "V_size", "V_maxlen", "V_name", "V_defval", "V_options",
                          "OK", "Help", "Cancel", "InputType"}));
    QVERIFY(d->windowFlags() & Qt::WindowCloseButtonHint);
    click(d, "Help");
    QCOMPARE(t.f.desk.help_topics.back(), 122);
}

void TestTablesAndForms::form_ok_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("text");
    QTest::newRow("text field") << "Text"
                                << "4"
                                << "<Input Type=\"Text\" Name=\"Variable Name\" Size=\"40\" "
                                   "Maxlength=\"80\" Value=\"Selection\">SEL</Input>";
    // Only the type and the value are written, although the name, size and length boxes still hold
    // their opening values.
    QTest::newRow("submit ignores the name and sizes")
        << "Submit"
        << "4"
        << "<Input Type=\"Submit\" Value=\"Selection\">SEL</Input>";
    // The option count is used twice: as the Size and as the number of <Option> lines, which
    // follow the selected text.
    QTest::newRow("select with three options")
        << "Select"
        << "3"
        << "<Select name =\"Variable Name\" Size=\"3\">SEL\n<Option>\n<Option>\n<Option>\n"
           "</select>\n";
    // Zero is accepted: the element is still written, with Size="0" and no option lines.
    QTest::newRow("select with none") << "Select"
                                      << "0"
                                      << "<Select name =\"Variable Name\" Size=\"0\">SEL\n"
                                         "</select>\n";
    // "Button" is not among the eight listed types. The text stays as it was, yet the dialog still
    // closes, because form_ok expects it gone in every case.
    QTest::newRow("unknown type inserts nothing") << "Button"
                                                  << "4"
                                                  << "SEL";
}

void TestTablesAndForms::form_ok() {
    QFETCH(QString, type);
    QFETCH(QString, options);
    QFETCH(QString, text);
    BuilderFixture t(QStringLiteral("SEL"), 0, 3);
    t.comm("!InputField");
    QPointer<Form_dialog> d = t.b().form_dialog();
    combo(d, "InputType")->setCurrentText(type);
    edit(d, "V_options")->setText(options);
    click(d, "OK");
    QCOMPARE(t.ed().Text(), text);
    gone();
    QVERIFY(d.isNull());
}

void TestTablesAndForms::form_cancel_keeps_what_was_typed_ok_starts_afresh() {
    BuilderFixture t(QStringLiteral("abc"));
    // The three ways out are Cancel, Esc and the close box, as for the table dialog, but here each
    // one only hides the dialog.
    for (int how = 0; how < 3; ++how) {
        t.comm("!InputField");
        QPointer<Form_dialog> d = t.b().form_dialog();
        // The first pass opens a new dialog; from the second on, the box must still hold what the
        // pass before typed.
        if (how > 0)
            QCOMPARE(edit(d, "V_name")->text(), QStringLiteral("typed"));
        edit(d, "V_name")->setText(QStringLiteral("typed"));
        if (how == 0)
            click(d, "Cancel");
        else if (how == 1)
            QTest::keyClick(edit(d, "V_name"), Qt::Key_Escape);
        else
            d->close();
        gone();
        // Checked after pending deletions have run, so the dialog was really kept and not merely
        // waiting to be deleted.
        QVERIFY(!d.isNull());
        QVERIFY(!d->isVisible());
    }
    QCOMPARE(t.ed().Text(), QStringLiteral("abc"));
    t.comm("!InputField");
    QVERIFY(t.b().form_dialog()->isVisible());
    click(t.b().form_dialog(), "OK");
    QVERIFY(t.ed().Text().contains(QStringLiteral("Name=\"typed\"")));
    gone();
    t.comm("!InputField");
    // OK deleted the dialog, so this command builds a new one with the opening name and "typed" is
    // forgotten.
    QCOMPARE(edit(t.b().form_dialog(), "V_name")->text(), QStringLiteral("Variable Name"));
}

void TestTablesAndForms::form_too_many_options_are_refused() {
    BuilderFixture t(QStringLiteral("abc"));
    t.comm("!InputField");
    Form_dialog* d = t.b().form_dialog();
    // Select is the type that writes out its options, so a large count would show in the text.
    combo(d, "InputType")->setCurrentText(QStringLiteral("Select"));
    edit(d, "V_options")->setText(QStringLiteral("40000"));
    t.f.desk.answer_message(kOk);
    click(d, "OK");
    QCOMPARE(t.f.desk.messages.back().text,
             QStringLiteral("Rows, columns and options can be at most 32767."));
    QCOMPARE(t.f.desk.messages.back().title, QStringLiteral("Input Field Setup"));
    QVERIFY(d->isVisible());
    QCOMPARE(t.ed().Text(), QStringLiteral("abc"));
    // Many options, longer than any typed template, still go in.
    edit(d, "V_options")->setText(QStringLiteral("5000"));
    click(d, "OK");
    QCOMPARE(t.ed().Text().count(QStringLiteral("<Option>\n")), 5000);
}

void TestTablesAndForms::form_ok_without_document_creates_one() {
    BuilderFixture t;
    t.comm("!InputField");
    Form_dialog* d = t.b().form_dialog();
    // The dialog was opened over this document and must still work once it is closed: OK then
    // makes a new document and writes the field there.
    t.f.close_document(t.f.current);
    QCOMPARE(t.m->files_open(), 0);
    click(d, "OK");
    QCOMPARE(t.m->files_open(), 1);
    QVERIFY(t.ed().Text().startsWith(QStringLiteral("<Input Type=\"Text\" ")));
}

// Supplies main() with an application object, which widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTablesAndForms)
#include "test_tables_and_forms.moc"
