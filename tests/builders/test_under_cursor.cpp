// Right-clicks, the keyboard's menu keys and the commands that change the value under the
// cursor, over bare documents with real editors.

#include <QPlainTextEdit>
#include <QtTest>

#include "builder_fixture.h"
#include "tags/float_menu.h"

using namespace kalvane;

namespace {

// A document whose components are never copied and which asks nothing before a pick.
struct CursorFixture : BuilderFixture {
    // Start and length give the selection in text; left out, they put the caret at the very
    // beginning. The base class is built first, so the document exists when the body sets its
    // flag.
    explicit CursorFixture(const QString& text, int start = 0, int length = 0)
        : BuilderFixture(text, start, length) {
        doc().set_notified_about_autocopy(true);
    }
    // The point of the editor's viewport where the caret stands before offset.
    QPoint point_at(int offset) {
        // Moves a copy of the cursor, so measuring a position leaves the editor's own caret and
        // selection alone.
        QTextCursor c = ed().cursor();
        c.setPosition(offset);
        return ed().widget()->cursorRect(c).center();
    }
    // Goes to the viewport, which is the widget that receives mouse events in a text edit and
    // whose coordinates point_at() returns.
    void right_click(int offset) {
        QTest::mouseClick(ed().widget()->viewport(), Qt::RightButton, Qt::NoModifier,
                          point_at(offset));
    }
};

}  // namespace

class TestUnderCursor : public QObject {
    Q_OBJECT
  private slots:
    void right_click_data();
    void right_click();
    void right_click_with_a_selection_opens_the_menu();
    void other_buttons_do_nothing();
    void menu_keys_act_at_the_caret_data();
    void menu_keys_act_at_the_caret();
    void menu_help_topic_while_open();
    void colour_under_the_cursor_is_replaced();
    void edit_commands_replace_the_value_data();
    void edit_commands_replace_the_value();
    void edit_image_outside_quotes_inserts_at_the_cursor();
    void edit_link_takes_a_shortcut_address();
};

void TestUnderCursor::right_click_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("click");
    QTest::addColumn<QString>("opens");  // "menu", "colour" or the file dialog's title
    QTest::addColumn<QString>("selected");
    const QString img = QStringLiteral("<IMG src=\"pic.gif\" alt=\"\">");
    // Offsets count from 0 and name the gap before a character: 15 falls between "FF" and "8000",
    // well inside the colour. The value is expected to be selected whole, with its # sign.
    QTest::newRow("colour") << "<Font Color=#FF8000>" << 15 << "colour"
                            << "#FF8000";
    QTest::newRow("picture") << img << 12 << "Change Graphic Image"
                             << "pic.gif";
    // The quoted value is selected as usual, but the ending in capitals is not taken for a
    // picture, so the menu opens instead of the file dialog.
    QTest::newRow("picture name in capitals") << "<IMG src=\"Logo.GIF\">" << 12 << "menu"
                                              << "Logo.GIF";
    QTest::newRow("page") << "<A href=\"page.html\">" << 11 << "Change HTML File link"
                          << "page.html";
    QTest::newRow("address") << "<A href=\"mailto://me\">" << 11 << "Change URL File"
                             << "mailto://me";
    QTest::newRow("sound") << "<bgsound src=\"song.wav\">" << 16 << "Change Sound File"
                           << "song.wav";
    // Offset 24 lies between the two quotes of alt="". There is nothing between them to select, so
    // the menu opens.
    QTest::newRow("adjacent quotes") << img << 24 << "menu"
                                     << "";
    // Offset 14 has a quote on either side, at 6 and 20, but the text between them holds tags and
    // so is not taken for a value.
    QTest::newRow("across a tag") << "\"a.gif\" <B>bold</B> \"b.gif\"" << 14 << "menu"
                                  << "";
    QTest::newRow("after the last quote") << img << 25 << "menu"
                                          << "";
    QTest::newRow("plain text") << "just words" << 3 << "menu"
                                << "";
}

void TestUnderCursor::right_click() {
    QFETCH(QString, text);
    QFETCH(int, click);
    QFETCH(QString, opens);
    QFETCH(QString, selected);
    CursorFixture t(text);
    QString selected_in_menu;
    // Made before the click so that it is ready when the menu appears. Its callback reads the
    // selection while the menu is still open, then closes it so the test can go on.
    auto menu = std::make_unique<WhenShown<QMenu>>([&](QMenu* m) {
        selected_in_menu = t.ed().SelText();
        m->close();
    });
    // Queues a cancelled answer for the one dialog this case should open. The menu cases queue
    // nothing.
    if (opens == QLatin1String("colour"))
        t.f.desk.answer_colour(std::nullopt);
    else if (opens != QLatin1String("menu"))
        t.f.desk.answer_open(std::nullopt);
    t.right_click(click);
    QCOMPARE(menu->times, opens == QLatin1String("menu") ? 1 : 0);
    if (opens == QLatin1String("menu")) {
        QCOMPARE(selected_in_menu, selected);
        // With no value found, the click only moves the caret to where it landed.
        if (selected.isEmpty())
            QCOMPARE(t.ed().SelStart(), click);
    } else if (opens == QLatin1String("colour")) {
        QCOMPARE(t.f.desk.colour_requests.size(), size_t(1));
    } else {
        QCOMPARE(t.f.desk.open_requests.size(), size_t(1));
        QCOMPARE(t.f.desk.open_requests.front().title, opens);
    }
    // A cancelled choice leaves the text as it was and the value selected.
    QCOMPARE(t.ed().Text(), text);
    QCOMPARE(t.ed().SelText(), selected);
    t.f.desk.verify_all_used();
}

void TestUnderCursor::right_click_with_a_selection_opens_the_menu() {
    // Selects "FF" inside the colour and clicks at its end. Without a selection this spot would
    // open the colour dialog, so the case shows that an existing selection goes first.
    CursorFixture t(QStringLiteral("<Font Color=#FF8000>"), 13, 2);
    auto menu = close_menu();
    t.right_click(15);
    QCOMPARE(menu->times, 1);
    // The click does not move a selection.
    QCOMPARE(t.ed().SelStart(), 13);
    QCOMPARE(t.ed().SelLength(), 2);
}

void TestUnderCursor::other_buttons_do_nothing() {
    CursorFixture t(QStringLiteral("<Font Color=#FF8000>"), 15);
    auto menu = close_menu();
    // The caret stands inside a colour, where a right-click would ask for one, so any reaction to
    // buttons 1 and 4 would show.
    t.m->process_rightclick(1, 0, 0, 0);
    t.m->process_rightclick(4, 0, 0, 0);
    // Gives a menu opened through the event loop time to appear before the count is checked.
    QTest::qWait(20);
    QCOMPARE(menu->times, 0);
    QVERIFY(t.f.desk.colour_requests.empty());
}

void TestUnderCursor::menu_keys_act_at_the_caret_data() {
    // Key and modifiers travel as plain ints, a type the data table takes without registration,
    // and are cast back when the key is sent.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
}

void TestUnderCursor::menu_keys_act_at_the_caret() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    // Offset 14 is just before the "c" of pic.gif, so the key has to find the same value as a
    // click there would.
    CursorFixture t(QStringLiteral("x <IMG src=\"pic.gif\">"), 14);
    t.f.desk.answer_open(std::nullopt);
    QTest::keyClick(t.ed().widget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(t.f.desk.open_requests.size(), size_t(1));
    QCOMPARE(t.f.desk.open_requests.front().title, QStringLiteral("Change Graphic Image"));
    QCOMPARE(t.ed().SelText(), QStringLiteral("pic.gif"));
    // Elsewhere the menu opens, next to the caret.
    t.ed().setSelStart(1);
    // The cancelled choice left pic.gif selected, and a selection would open the menu by itself.
    // Clearing it makes the caret's place decide.
    t.ed().setSelLength(0);
    QPoint at;
    auto menu = std::make_unique<WhenShown<QMenu>>([&](QMenu* m) {
        at = m->pos();
        m->close();
    });
    QTest::keyClick(t.ed().widget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(menu->times, 1);
    // The menu's position is in screen coordinates, so the caret's point is converted before the
    // two are compared. The 40 pixels allow for the menu standing beside the caret and not exactly
    // on it.
    const QPoint caret = t.ed().widget()->viewport()->mapToGlobal(t.point_at(1));
    QVERIFY2((at - caret).manhattanLength() < 40, qPrintable(QStringLiteral("%1,%2 vs %3,%4")
                                                                 .arg(at.x())
                                                                 .arg(at.y())
                                                                 .arg(caret.x())
                                                                 .arg(caret.y())));
    QCOMPARE(t.ed().Text(), QStringLiteral("x <IMG src=\"pic.gif\">"));
}

void TestUnderCursor::menu_help_topic_while_open() {
    CursorFixture t(QStringLiteral("words"));
    // Starts at -1 so that a menu that never opened cannot be mistaken for a topic of 0.
    int topic = -1;
    auto menu = std::make_unique<WhenShown<QMenu>>([&](QMenu* m) {
        topic = t.m->window.property("HelpContextID").toInt();
        m->close();
    });
    t.b().launch_menu();
    QCOMPARE(topic, 110);
    // The window carries topic 110 only while the menu is open and goes back to 0 afterwards; the
    // menu keeps its own.
    QCOMPARE(t.m->window.property("HelpContextID").toInt(), 0);
    QCOMPARE(t.m->float_menu().property("HelpContextID").toInt(), 110);
}

void TestUnderCursor::colour_under_the_cursor_is_replaced() {
    CursorFixture t(QStringLiteral("<Body Text=#00ff00>"));
    // The chosen colour has red in its lowest byte, while the tag puts red first: 0x0000FF is
    // written as #FF0000.
    t.f.desk.answer_colour(0x0000FFu);
    t.right_click(13);
    QCOMPARE(t.ed().Text(), QStringLiteral("<Body Text=#FF0000>"));
    QCOMPARE(t.undo_steps(), 1);
    t.undo();
    QCOMPARE(t.ed().Text(), QStringLiteral("<Body Text=#00ff00>"));
}

void TestUnderCursor::edit_commands_replace_the_value_data() {
    // Only "!EditImage" is sent as a command; the other entries are labels that make the test
    // right-click the value instead.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("folder");
    // The picture's path is written without "C:", but the folder remembered in the preferences
    // keeps it: C:/art.
    QTest::newRow("picture loses its drive") << "!EditImage"
                                             << "<IMG src=\"old.gif\">"
                                             << "C:/art/new.gif"
                                             << "<IMG src=\"/art/new.gif\">"
                                             << "defgrfdir";
    QTest::newRow("sound keeps its drive") << "sound"
                                           << "<bgsound src=\"a.wav\">"
                                           << "C:/snd/b.wav"
                                           << "<bgsound src=\"C:/snd/b.wav\">"
                                           << "defsnddir";
    QTest::newRow("page keeps its drive") << "page"
                                          << "<A href=\"a.htm\">"
                                          << "D:/web/b.html"
                                          << "<A href=\"D:/web/b.html\">"
                                          << "defhtmdir";
}

void TestUnderCursor::edit_commands_replace_the_value() {
    QFETCH(QString, command);
    QFETCH(QString, text);
    QFETCH(QString, picked);
    QFETCH(QString, result);
    QFETCH(QString, folder);
    CursorFixture t(text);
    // Two past the opening quote is one character into the value. In the picture case the quote is
    // at 9, so the caret goes to 11, between "o" and "l".
    const int inside = int(text.indexOf(u'"')) + 2;
    t.ed().setSelStart(inside);
    t.f.desk.answer_open(picked);
    if (command == QLatin1String("!EditImage"))
        t.m->process_comm(command);
    else
        t.right_click(inside);
    QCOMPARE(t.ed().Text(), result);
    // The first character after the opening quote. For the picture this is 10, and the 12
    // characters up to the closing quote are the new path, which must be left selected.
    const int q = int(result.indexOf(u'"')) + 1;
    QCOMPARE(t.ed().SelStart(), q);
    QCOMPARE(t.ed().SelText(), result.mid(q, result.lastIndexOf(u'"') - q));
    const QString picked_folder = picked.left(picked.lastIndexOf(u'/'));
    const QString stored = folder == QLatin1String("defgrfdir")   ? t.m->prefs.defgrfdir
                           : folder == QLatin1String("defsnddir") ? t.m->prefs.defsnddir
                                                                  : t.m->prefs.defhtmdir;
    QCOMPARE(stored, picked_folder);
    QCOMPARE(t.undo_steps(), 1);
    t.undo();
    QCOMPARE(t.ed().Text(), text);
}

void TestUnderCursor::edit_image_outside_quotes_inserts_at_the_cursor() {
    // There are no quotes around offset 3, so there is no value to replace: the path goes in
    // between the space and "cd" and is selected.
    CursorFixture t(QStringLiteral("ab cd"), 3);
    t.f.desk.answer_open(QStringLiteral("/art/x.gif"));
    t.comm("!EditImage");
    QCOMPARE(t.ed().Text(), QStringLiteral("ab /art/x.gifcd"));
    QCOMPARE(t.ed().SelText(), QStringLiteral("/art/x.gif"));
}

void TestUnderCursor::edit_link_takes_a_shortcut_address() {
    CursorFixture t(QStringLiteral("<A href=\"old.htm\">"), 11);
    // The address on the URL line should end up in the link, not the path of the shortcut file
    // that was picked.
    t.f.write(QStringLiteral("home.url"), "[InternetShortcut]\nURL=http://home.example/\n");
    t.f.desk.answer_open(t.f.path(QStringLiteral("home.url")));
    t.comm("!EditLink");
    QCOMPARE(t.f.desk.open_requests.back().title, QStringLiteral("Change URL File"));
    QCOMPARE(t.ed().Text(), QStringLiteral("<A href=\"http://home.example/\">"));
    QCOMPARE(t.m->prefs.deflnkdir, t.f.dir.path());
    // A plain file goes through the auto copy (here: never) and is linked by its path.
    t.doc().set_autocopy(4);
    t.f.write(QStringLiteral("next.htm"), "<HTML>");
    t.f.desk.answer_open(t.f.path(QStringLiteral("next.htm")));
    // The caret is not moved in between, so the command must find the quoted value again from
    // where the first replacement left the editor.
    t.comm("!EditLink");
    QCOMPARE(t.ed().Text(),
             QStringLiteral("<A href=\"") + t.f.path(QStringLiteral("next.htm")) + "\">");
}

// Defines a main() of its own, so these tests must be built as a separate program from any other
// file that does the same.
QTEST_MAIN(TestUnderCursor)
#include "test_under_cursor.moc"
