/*
 * Starts the frame over a fake desktop and a fake settings store and checks what a user would see:
 * geometry, captions, status line, enabled buttons, messages and stored preferences. Stored values
 * and the fake desktop's answers have to be set before the call that uses them, which for settings
 * is f.start(). Tests then trigger menu items by name or send keys, and compare the widgets and
 * m.prefs with what the fakes recorded. Each test builds its own MainFixture, so no settings or
 * documents carry over from one to the next.
 */
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include "app/main_window.h"
#include "documents/child.h"
#include "documents/document.h"
#include "editor/editor_buffer.h"
#include "support/main_fixture.h"

using namespace kalvane;

namespace {

// Button descriptions in toolbar order. The array counts from 0 and the buttons from 1, so button
// 8 is kToolbarOrder[7], "Redo", and button 15 is "Center".
const char* const kToolbarOrder[] = {"New",    "Open",      "Save",   "Print",  "Find",  "Replace",
                                     "Undo",   "Redo",      "Cut",    "Copy",   "Paste", "Bold",
                                     "Italic", "Underline", "Center", "Preview"};

// Collects descriptions from left to right, so comparing the result with a list checks the exact
// set as well as the order: one button enabled too many fails just like one missing.
QStringList enabled_buttons(Main& m) {
    QStringList out;
    for (int i = 1; i <= 16; ++i) {
        if (m.toolbar_button(i)->isEnabled()) {
            out << m.toolbar_button(i)->property("Description").toString();
        }
    }
    return out;
}

}  // namespace

class FrameTest : public QObject {
    Q_OBJECT
  private slots:
    void first_start_with_an_empty_store() {
        MainFixture f;
        // Must be set before the start, which takes the desktop's viewer as the first browser when
        // the store names none.
        f.desktop.viewer = QStringLiteral("/usr/bin/firefox");
        Main& m = f.start();
        // Geometry at the defaults, in pixels of the fake's 96 dpi.
        QCOMPARE(m.pos(), QPoint(qRound(250 * 96 / 1440.0), qRound(250 * 96 / 1440.0)));
        // Geometry is kept in twips, 1440 to the inch. The default width of 9000 gives 9000 * 96 /
        // 1440 = 600 pixels, and the height of 5800 gives 386.67, rounded to 387.
        QCOMPARE(m.size(), QSize(600, qRound(5800 * 96 / 1440.0)));
        QCOMPARE(m.prefs.undo_ok, true);
        QCOMPARE(m.prefs.browsers[0], QStringLiteral("/usr/bin/firefox"));
        QVERIFY(f.action("Sel_browser(0)")->isChecked());
        QVERIFY(f.action("Set_Undo")->isChecked());
        QVERIFY(f.action("NewDocAtStartup")->isChecked());
        QCOMPARE(m.windowTitle(), QStringLiteral("Kalvane"));
        // The New Doc at Startup rule opened document1.
        QCOMPARE(m.files_open(), 1);
        QCOMPARE(f.caption(), QStringLiteral("document1"));
        QCOMPARE(m.status_text(1), QStringLiteral("Line 1"));
        QVERIFY(f.action("filediv(0)")->isVisible() == false);
    }

    // Goes from no document to one and back to none. The last part shows that the states are
    // worked out again on closing and do not stay as the open document left them.
    void enabled_states_follow_the_documents() {
        MainFixture f;
        f.store.values["NewDocAtStartup"] = "False";
        Main& m = f.start();
        QCOMPARE(m.files_open(), 0);
        QCOMPARE(enabled_buttons(m), (QStringList{"New", "Open"}));
        QCOMPARE(m.status_text(1), QString());
        QCOMPARE(m.status_text(2), QString());
        for (const char* name :
             {"Save",          "SaveAs",    "SaveAll",   "PrintDoc",       "Import",  "Cut",
              "Copy",          "Paste",     "SelectAll", "Find",           "Replace", "Cascade",
              "LaunchBrowser", "SeLLaunch", "CrossRef",  "LowerCaseNames", "InsDate", "InsTime",
              "InsDateTime",   "Undo",      "Redo"}) {
            QVERIFY2(!f.action(name)->isEnabled(), name);
        }
        QVERIFY(f.action("New")->isEnabled());
        // Close stays enabled with nothing open, which sets it apart from the other file commands
        // checked above.
        QVERIFY(f.action("Close")->isEnabled());

        f.trigger("New");
        // A new document enables the whole toolbar except Undo and Redo, as it has no steps yet.
        // That leaves 14 of the 16 descriptions, still in toolbar order.
        QStringList expected;
        for (const char* d : kToolbarOrder) {
            if (QLatin1String(d) != QLatin1String("Undo") &&
                QLatin1String(d) != QLatin1String("Redo")) {
                expected << QString::fromLatin1(d);
            }
        }
        QCOMPARE(enabled_buttons(m), expected);
        QVERIFY(f.action("Save")->isEnabled());
        QVERIFY(f.action("CrossRefU")->isEnabled());
        QVERIFY(!f.action("Undo")->isEnabled());

        f.trigger("Close");
        QCOMPARE(m.files_open(), 0);
        // The closed document must not linger as the current one, since commands act on whatever
        // current_form returns.
        QCOMPARE(m.current_form(), nullptr);
        QCOMPARE(enabled_buttons(m), (QStringList{"New", "Open"}));
        QVERIFY(!f.action("Save")->isEnabled());
    }

    void toolbar_buttons_in_order_with_tips() {
        MainFixture f;
        Main& m = f.start();
        for (int i = 1; i <= 16; ++i) {
            QCOMPARE(m.toolbar_button(i)->property("Description").toString(),
                     QString::fromLatin1(kToolbarOrder[i - 1]));
            QVERIFY(!m.toolbar_button(i)->icon().isNull());
        }
        // Button 8 is Redo, whose tip speaks of undoing an Undo. The tip is separate from the
        // description that toolbar_click looks up.
        QCOMPARE(m.toolbar_button(8)->toolTip(), QStringLiteral("Undo most recent Undo"));
        QCOMPARE(m.toolbar_button(15)->toolTip(), QStringLiteral("Center Selection"));
        // A description matching no row does nothing.
        const int before = m.files_open();
        // The lookup is case-sensitive, so "new" matches nothing while "New" opens a document.
        m.toolbar_click(QStringLiteral("new"));
        QCOMPARE(m.files_open(), before);
        m.toolbar_click(QStringLiteral("New"));
        QCOMPARE(m.files_open(), before + 1);
    }

    void menu_captions_and_shortcuts() {
        MainFixture f;
        f.start();
        QCOMPARE(f.action("New")->text(), QStringLiteral("&New Blank Document"));
        QCOMPARE(f.action("New")->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
        QCOMPARE(f.action("Redo")->text(), QStringLiteral("&Repeat"));
        QCOMPARE(f.action("Replace")->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
        QVERIFY(f.action("Paste")->shortcut().isEmpty());
        // A single & marks the access key, and a doubled one shows as a plain ampersand, so the
        // user reads "Open Drag & Drop Mailbox".
        QCOMPARE(f.action("OpenDragDrop")->text(), QStringLiteral("&Open Drag && Drop Mailbox"));
        QCOMPARE(f.action("tags(6)")->text(), QStringLiteral("&Custom"));
        // Item indexes count from 0 and the captions from 1, hence index 5 and "Browser 6".
        QCOMPARE(f.action("Setup_Browser(5)")->text(), QStringLiteral("Browser &6"));
        QCOMPARE(f.action("About")->text(), QStringLiteral("&About Kalvane"));
    }

    void caption_and_line_label() {
        MainFixture f;
        Main& m = f.start();
        Child* c = f.current();
        // The first key turns an unchanged document into a changed one, and that transition is
        // what adds "(Changed)" to the caption.
        QTest::keyClicks(c->editor().widget(), "a");
        QCOMPARE(f.caption(), QStringLiteral("document1 (Changed)"));
        // do_status(false) leaves an unmoved caption alone; do_status(true) rewrites it.
        c->setWindowTitle(QStringLiteral("marker"));
        // The document already counts as changed, so a second key has no reason to rewrite the
        // caption. The marker would disappear if each key set it afresh.
        QTest::keyClicks(c->editor().widget(), "b");
        QCOMPARE(f.caption(), QStringLiteral("marker"));
        m.do_status(false);
        QCOMPARE(f.caption(), QStringLiteral("marker"));
        m.do_status(true);
        QCOMPARE(f.caption(), QStringLiteral("document1 (Changed)"));

        c->editor().setText(QStringLiteral("one\ntwo\nthree"));
        c->editor().setSelStart(8);
        QCOMPARE(m.status_text(1), QStringLiteral("Line 3"));
        c->editor().setSelStart(0);
        QCOMPARE(m.status_text(1), QStringLiteral("Line 1"));
    }

    // The caret's own offset names the line: at the end of a line and on an empty line the
    // label must not name the line after it; files with CR LF breaks count alike.
    void line_label_names_the_caret_line_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("label");
        QTest::newRow("end of the first line") << QByteArray("one\ntwo\n\nfour") << 3 << "Line 1";
        QTest::newRow("empty line") << QByteArray("one\ntwo\n\nfour") << 8 << "Line 3";
        QTest::newRow("start of a line") << QByteArray("one\ntwo\n\nfour") << 4 << "Line 2";
        // The text is 13 characters long, so 13 is the position after its last character, the
        // largest a caret can have.
        QTest::newRow("end of the text") << QByteArray("one\ntwo\n\nfour") << 13 << "Line 4";
        QTest::newRow("CR LF end of a line")
            << QByteArray("one\r\ntwo\r\n\r\nfour") << 3 << "Line 1";
        // Carets count in the editor's text, where a break is one character, and not in the file.
        // In the file's bytes the empty line would begin at 10, but the caret is still 8.
        QTest::newRow("CR LF empty line") << QByteArray("one\r\ntwo\r\n\r\nfour") << 8 << "Line 3";
    }
    void line_label_names_the_caret_line() {
        QFETCH(QByteArray, file);
        QFETCH(int, caret);
        QFETCH(QString, label);
        MainFixture f;
        // Leaves the file named in the start arguments as the one document opened, so f.current()
        // is the page under test.
        f.store.values["NewDocAtStartup"] = "False";
        f.write("page.htm", file);
        Main& m = f.start({f.path("page.htm")});
        QVERIFY(f.current());
        // Shows that loading turned CR LF into single breaks. The caret offsets in the rows depend
        // on it.
        QCOMPARE(f.current()->editor().Text(), QStringLiteral("one\ntwo\n\nfour"));
        // Move away first so that the caret really moves.
        f.current()->editor().setSelStart(caret == 0 ? 1 : 0);
        f.current()->editor().setSelStart(caret);
        QCOMPARE(m.status_text(1), label);
    }

    void shut_down_writes_every_preference() {
        MainFixture f;
        Main& m = f.start();
        m.prefs.TableRows = 9;
        // Turns the setting from its default of True to False. It also writes the table, which is
        // why the record of writes is cleared before the shut-down is measured.
        f.trigger("NewDocAtStartup");
        f.store.writes.clear();  // the command has written the table already
        QVERIFY(f.shut_down());
        // 139 is the length of the whole table, so adding or removing a preference changes this
        // number here and in changed_preference_is_written_at_once.
        QCOMPARE(f.store.writes.size(), 139);
        QCOMPARE(f.store.writes.first(), QStringLiteral("mditop"));
        QCOMPARE(f.store.values["undo_ok"], QStringLiteral("True"));
        QCOMPARE(f.store.values["NewDocAtStartup"], QStringLiteral("False"));
        QCOMPARE(f.store.values["tablerows"], QStringLiteral("9"));
        // An unmoved frame stores its old value unchanged. Working it back from the window would
        // drift: 250 twips round to 17 pixels, and 17 pixels are 255 twips.
        QCOMPARE(f.store.values["mditop"], QStringLiteral("250"));
        QCOMPARE(f.store.values["mdiwidth"], QStringLiteral("9000"));
    }

    // A crash must not lose a changed preference: the command that changed it writes the
    // whole table at once, in table order, but never the frame's new geometry.
    void changed_preference_is_written_at_once() {
        MainFixture f;
        f.store.values["mdileft"] = "400";
        Main& m = f.start();
        // Reading the settings at start must not write them back.
        QVERIFY(f.store.writes.isEmpty());
        // 50 pixels are 750 twips at 96 dpi. The move updates m.prefs.mdileft in memory straight
        // away, while the store keeps 400 until the shut-down.
        m.move(m.pos() + QPoint(50, 0));
        QVERIFY(m.prefs.mdileft != 400);
        f.trigger("NewDocAtStartup");
        QCOMPARE(f.store.writes.size(), 139);
        QCOMPARE(f.store.writes.mid(0, 5),
                 (QStringList{"mditop", "mdileft", "mdiwidth", "mdiheight", "NewDocAtStartup"}));
        QCOMPARE(f.store.values["NewDocAtStartup"], QStringLiteral("False"));
        QCOMPARE(f.store.values["mdileft"], QStringLiteral("400"));
        // The 139 writes share one flush, so the table reaches the store as a unit.
        QCOMPARE(f.store.flushes, 1);

        // Commands that change no preference write nothing.
        f.store.writes.clear();
        QTest::keyClicks(f.current()->editor().widget(), "ab");
        f.trigger("TileHoriz");
        // Lets the event loop run once more, so that a write put off until after the command would
        // show up before the check.
        QTest::qWait(1);
        QVERIFY(f.store.writes.isEmpty());

        // A change made outside the menus (a dialog's button, a palette) is written once the
        // click or key that made it has been handled.
        m.prefs.TableRows = 12;
        // Shift alone types nothing. It merely gives the frame a key event to handle, after which
        // the changed preference is noticed. The write comes later, so the next line polls for it.
        QTest::keyClick(&m, Qt::Key_Shift);
        QTRY_COMPARE(f.store.values["tablerows"], QStringLiteral("12"));
        QCOMPARE(f.store.writes.size(), 139);

        f.store.writes.clear();
        // The typed "ab" left the document changed, and the shut-down would ask whether to save it
        // with no answer queued.
        f.current()->document().set_datachanged(false);
        // The position after the move, which reaches the store only now, at the shut-down.
        const QString left = QString::number(m.prefs.mdileft);
        QVERIFY(f.shut_down());
        QCOMPARE(f.store.writes.size(), 139);
        QCOMPARE(f.store.values["mdileft"], left);
    }

    void unreadable_settings_file_is_reported_once() {
        MainFixture f;
        // Set before the start, since the problem is reported while the frame is starting. The
        // answer to its message is queued early for the same reason.
        f.store.bad = StoreProblem{QStringLiteral("/home/u/.config/Kalvane/Kalvane.ini"),
                                   QStringLiteral("Permission denied")};
        f.desktop.answer_message(kOk);
        f.start();
        QCOMPARE(f.desktop.messages.size(), size_t(1));
        const Message& msg = f.desktop.messages.front();
        QCOMPARE(msg.text, QStringLiteral(
                               "The settings file /home/u/.config/Kalvane/Kalvane.ini could not be "
                               "read (Permission denied). Kalvane starts with its default "
                               "settings and keeps the old file as "
                               "/home/u/.config/Kalvane/Kalvane.ini.bad."));
        QCOMPARE(msg.title, QStringLiteral("Kalvane"));
        QCOMPARE(msg.icon, Icon::Exclamation);
        QCOMPARE(msg.buttons, Buttons::Ok);
        f.desktop.verify_all_used();
    }

    // Stored geometry far beyond any screen neither overflows nor puts the frame off screen.
    void absurd_geometry_is_fitted() {
        MainFixture f;
        // This is the largest 32-bit int, so converting it to pixels with a plain int
        // multiplication by 96 would overflow.
        f.store.values["mdiwidth"] = "2147483647";
        f.store.values["mdiheight"] = "2147483647";
        f.store.values["mdileft"] = "-99999999";
        Main& m = f.start();
        // A position that cannot be used goes back to the default of 250. Moving it to the nearest
        // screen edge would give another number.
        QCOMPARE(m.prefs.mdileft, 250);
        QCOMPARE(m.prefs.mditop, 250);
        // 19200 by 14400 twips are 1280 by 960 pixels at 96 dpi. The width may therefore be at
        // most 18450 twips, or 1230 pixels, and the height at most 13650, or 910 pixels.
        QVERIFY(m.prefs.mdiwidth <= 19200 - 250 - 500);
        QVERIFY(m.prefs.mdiheight <= 14400 - 250 - 500);
        QVERIFY(m.width() <= 19200 * 96 / 1440);
        QVERIFY(m.height() <= 14400 * 96 / 1440);
    }

    void cancelled_save_question_stops_the_shut_down() {
        MainFixture f;
        Main& m = f.start();
        QTest::keyClicks(f.current()->editor().widget(), "x");
        f.trigger("New");
        QTest::keyClicks(f.current()->editor().widget(), "y");
        // Answers are used in the order they are queued: No for document1, then Cancel for
        // document2.
        f.desktop.answer_message(kNo);
        f.desktop.answer_message(kCancel);
        QVERIFY(!f.shut_down());
        // document1 is still open although its question was answered with No. Nothing may close
        // until every question has been answered without a Cancel.
        QCOMPARE(m.files_open(), 2);
        // A shut-down that was called off must not have stored preferences either.
        QVERIFY(f.store.writes.isEmpty());
        QCOMPARE(f.desktop.messages.size(), size_t(2));
        QCOMPARE(f.desktop.messages[1].text,
                 QStringLiteral("Data in document2 has changed. Save it?"));
        f.desktop.verify_all_used();
    }

    void help_and_about() {
        MainFixture f;
        Main& m = f.start();
        f.trigger("HelpTopics");
        QCOMPARE(f.desktop.help_topics, std::vector<int>{-1});
        // F1 over a document, which has no topic of its own, opens the contents.
        QTest::keyClick(f.current()->editor().widget(), Qt::Key_F1);
        QCOMPARE(f.desktop.help_topics, (std::vector<int>{-1, -1}));
        f.trigger("About");
        // The dialog is not modal, so the trigger returns while it is still open and the test can
        // press its buttons.
        auto* about = m.findChild<QWidget*>(QStringLiteral("AboutDlg"));
        QVERIFY(about && about->isVisible());
        QCOMPARE(about->windowTitle(), QStringLiteral("About Kalvane"));
        QVERIFY(!about->isModal());
        about->findChild<QPushButton*>(QStringLiteral("Help"))->click();
        QCOMPARE(f.desktop.help_topics.back(), 124);
        about->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
        QVERIFY(!about->isVisible());
    }

    void window_arrangement() {
        MainFixture f;
        Main& m = f.start();
        f.trigger("New");
        f.trigger("New");
        // The list comes in order of creation, document1 first, so the indexes below do not depend
        // on which window is active.
        const auto subs = m.mdi()->subWindowList();
        QCOMPARE(subs.size(), 3);
        // Tiling vertically puts the windows side by side: same top edge, growing left edge.
        // TileHoriz stacks them, so the two comparisons swap axes.
        f.trigger("TileVertically");
        QCOMPARE(subs[0]->y(), subs[1]->y());
        QVERIFY(subs[0]->x() < subs[1]->x());
        f.trigger("TileHoriz");
        QCOMPARE(subs[0]->x(), subs[1]->x());
        QVERIFY(subs[0]->y() < subs[1]->y());
    }
};

QTEST_MAIN(FrameTest)
#include "test_frame.moc"
