/*
 * Checks the floating menu by triggering its actions over a real editor and reading back what the
 * fake host recorded. Each test function builds its own Fixture, holding the text "one two" with
 * "two" selected, so no state carries over between data rows. The items fall into three kinds:
 * insert items change the editor's text, command items pass their name to run_command, and Help
 * sends a topic to the host.
 */
#include <QAction>
#include <QtTest>

#include "editor/editor_buffer.h"
#include "fake_tag_host.h"
#include "tags/float_menu.h"
#include "tags/tag_engine.h"

using namespace kalvane;

namespace {

// Declaration order matters: engine is built from host and menu from both, and destruction runs
// the other way, so neither outlives what it was given.
struct Fixture {
    FakeTagHost host{make_editor};
    TagEngine engine{host};
    FloatMenu menu{engine, host, &host.frame_window};

    Fixture() {
        // Calls make_editor and leaves one entry in new_documents, which insert_items counts on.
        // Without this call host.editor stays null.
        host.new_document(true);
        host.editor->setText(QStringLiteral("one two"));
        host.editor->setSelStart(4);
        host.editor->setSelLength(3);
    }
    QAction* item(const char* name) {
        // Null for an unknown name; actions nested deeper than the menu itself are not found.
        return menu.findChild<QAction*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    }
};

}  // namespace

class TestFloatMenu : public QObject {
    Q_OBJECT
  private slots:
    void items_in_order();
    void insert_items_data();
    void insert_items();
    void command_items_data();
    void command_items();
    void unset_commands_do_nothing();
    void help_item();
};

void TestFloatMenu::items_in_order() {
    Fixture f;
    QStringList names;
    QStringList captions;
    for (QAction* a : f.menu.actions()) {
        names << a->objectName();
        // A dash stands in for a separator, so captions and names keep matching positions.
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    QCOMPARE(f.menu.objectName(), QStringLiteral("Menu"));
    QCOMPARE(names,
             (QStringList{"ParaBreak",   "LineBreak", "Bold",         "Italic",   "Underline",
                          "Center",      "HorizRule", "Comment",      "bk",       "OrderList",
                          "UnorderList", "ListItem",  "SelectOption", "TableRow", "InsDateTime",
                          "bk2",         "Save",      "SaveAs",       "Close",    "bk3",
                          "Help"}));
    // text() returns the raw caption, where a doubled ampersand is how a menu shows a single one.
    QCOMPARE(captions, (QStringList{"Paragraph Break",
                                    "Line Break",
                                    "Bold",
                                    "Italic",
                                    "Underline",
                                    "Center",
                                    "Horizontal Rule",
                                    "Comment",
                                    "-",
                                    "Ordered List",
                                    "Unordered List",
                                    "List Item",
                                    "Select Option",
                                    "Table Row",
                                    "Date && Time",
                                    "-",
                                    "Save",
                                    "Save As",
                                    "Close",
                                    "-",
                                    "Help"}));
}

// Text, start and length describe the editor after the insert. What goes in before the selection
// pushes "two" right from 4 by its own length: ParaBreak puts 3 characters in front, so start is 4
// + 3 = 7. Length stays 3 because the word remains selected.
void TestFloatMenu::insert_items_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");

    QTest::newRow("ParaBreak") << "ParaBreak"
                               << "one <P>two" << 7 << 3;
    QTest::newRow("LineBreak") << "LineBreak"
                               << "one <Br>two" << 8 << 3;
    QTest::newRow("Bold") << "Bold"
                          << "one <B>two</B>" << 7 << 3;
    QTest::newRow("Italic") << "Italic"
                            << "one <I>two</I>" << 7 << 3;
    QTest::newRow("Underline") << "Underline"
                               << "one <U>two</U>" << 7 << 3;
    QTest::newRow("Center") << "Center"
                            << "one <Center>two</Center>" << 12 << 3;
    // The word lands inside the tag: 12 characters go before it, giving 4 + 12 = 16, and the rest
    // follows it.
    QTest::newRow("HorizRule") << "HorizRule"
                               << "one <Hr Width=80two% Align=Center>" << 16 << 3;
    QTest::newRow("Comment") << "Comment"
                             << "one <!--Commenttwo-->" << 15 << 3;
    // A line feed counts as one character: 4 for the list tag, 1 for the line feed and 4 for the
    // item tag make 9, so start is 4 + 9 = 13.
    QTest::newRow("OrderList") << "OrderList"
                               << "one <Ol>\n<Li>two\n<Li>\n<Li>\n<Li>\n</Ol>\n"
                               << 13 << 3;
    QTest::newRow("UnorderList") << "UnorderList"
                                 << "one <Ul>\n<Li>two\n<Li>\n<Li>\n<Li>\n</Ul>\n"
                                 << 13 << 3;
    QTest::newRow("ListItem") << "ListItem"
                              << "one <Li>two" << 8 << 3;
    QTest::newRow("SelectOption") << "SelectOption"
                                  << "one <Option>two" << 12 << 3;
}

void TestFloatMenu::insert_items() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    Fixture f;
    QAction* a = f.item(name.toLatin1().constData());
    QVERIFY(a);
    a->trigger();
    QCOMPARE(f.host.editor->Text(), text);
    QCOMPARE(f.host.editor->SelStart(), start);
    QCOMPARE(f.host.editor->SelLength(), length);
    QCOMPARE(f.host.undo_pushes, 1);
    // Items insert directly: no document is ever created for them.
    QCOMPARE(f.host.new_documents.size(), size_t(1));
}

// The names serve both as object names to look up and as the ids expected from run_command.
void TestFloatMenu::command_items_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("TableRow") << "TableRow";
    QTest::newRow("InsDateTime") << "InsDateTime";
    QTest::newRow("Save") << "Save";
    QTest::newRow("SaveAs") << "SaveAs";
    QTest::newRow("Close") << "Close";
}

void TestFloatMenu::command_items() {
    QFETCH(QString, name);
    Fixture f;
    QStringList runs;
    // Set after the menu was built, as the frame does once its commands exist.
    f.menu.run_command = [&runs](const QString& id) { runs << id; };
    f.item(name.toLatin1().constData())->trigger();
    // The item hands over its command id, once, and does nothing itself.
    QCOMPARE(runs, QStringList{name});
    QCOMPARE(f.host.editor->Text(), QStringLiteral("one two"));
    QCOMPARE(f.host.undo_pushes, 0);
}

// run_command is left unassigned here, so triggering these items must leave the text, the undo
// count and the help record as they were.
void TestFloatMenu::unset_commands_do_nothing() {
    Fixture f;
    for (const char* name : {"TableRow", "InsDateTime", "Save", "SaveAs", "Close"})
        f.item(name)->trigger();
    QCOMPARE(f.host.editor->Text(), QStringLiteral("one two"));
    QCOMPARE(f.host.undo_pushes, 0);
    QVERIFY(f.host.help_topics.empty());
}

void TestFloatMenu::help_item() {
    Fixture f;
    f.item("Help")->trigger();
    // Comparing the whole vector also proves that Help asked for a single topic, once.
    QCOMPARE(f.host.help_topics, std::vector<int>{110});
    QCOMPARE(f.host.editor->Text(), QStringLiteral("one two"));
}

// The fixture holds widgets, so this main has to create a QApplication. The moc include after it
// is needed because the Q_OBJECT class sits in a .cpp file.
QTEST_MAIN(TestFloatMenu)
#include "test_float_menu.moc"
