/*
 * Drives the running main window through its menu actions and checks undo, clipboard, date
 * insertion and the popup menu by their effect on the editor's text. Each test builds its own
 * fixture and starts the window from it, so no undo steps or preferences carry over between tests.
 * Commands act on the current document, and each document has its own undo store, so tests with
 * two documents must watch which one is current. Answers to message boxes are queued on the fake
 * desktop before the command that asks.
 */
#include <QAction>
#include <QTest>
#include <QTimer>

#include "app/main_window.h"
#include "documents/child.h"
#include "documents/document.h"
#include "documents/editing.h"
#include "editor/editor_buffer.h"
#include "support/main_fixture.h"
#include "tags/float_menu.h"

using namespace kalvane;

namespace {

// Looks the current document up on each call, so the same expression means another editor after
// New or set_current_form.
EditorBuffer& editor(MainFixture& f) {
    return f.current()->editor();
}

}  // namespace

class EditingTest : public QObject {
    Q_OBJECT
  private slots:
    void thirty_three_commands_leave_thirty_two_steps() {
        MainFixture f;
        Main& m = f.start();
        for (int i = 0; i < 33; ++i) {
            m.process_tag(QStringLiteral("<P>"));
        }
        // Each command stores the text as it was beforehand. The 33rd store pushes out the first,
        // which held the empty page.
        QCOMPARE(m.editing().undo_count(), 32);
        QVERIFY(f.action("Undo")->isEnabled());
        QVERIFY(m.toolbar_button(7)->isEnabled());
        for (int i = 0; i < 32; ++i) {
            f.trigger("Undo");
        }
        // The oldest snapshot left holds the first command's result.
        QCOMPARE(editor(f).Text(), QStringLiteral("<P>"));
        QVERIFY(!f.action("Undo")->isEnabled());
        QVERIFY(f.action("Redo")->isEnabled());
        QCOMPARE(m.editing().redo_count(), 32);
    }

    void undo_discards_typing_and_redo_brings_it_back() {
        MainFixture f;
        Main& m = f.start();
        editor(f).setText(QStringLiteral("Hello world"));
        editor(f).setSelStart(6);
        editor(f).setSelLength(5);
        m.process_tag(QStringLiteral("<B>|</B>"));
        QCOMPARE(editor(f).Text(), QStringLiteral("Hello <B>world</B>"));
        // Typing adds no undo step, so the one step still holds the text from before the tag. Undo
        // therefore drops "!!" together with the tag, and Redo must carry both.
        editor(f).setSelStart(editor(f).length());
        QTest::keyClicks(editor(f).widget(), "!!");
        f.trigger("Undo");
        QCOMPARE(editor(f).Text(), QStringLiteral("Hello world"));
        QCOMPARE(editor(f).SelStart(), 6);
        QCOMPARE(editor(f).SelLength(), 5);
        // Returning to the earlier text does not make the document count as unchanged.
        QVERIFY(f.current()->document().datachanged());
        f.trigger("Redo");
        QCOMPARE(editor(f).Text(), QStringLiteral("Hello <B>world</B>!!"));
        // Redo pushed the undone state, so undo is available again.
        QCOMPARE(m.editing().undo_count(), 1);
    }

    void each_document_undoes_only_its_own_text() {
        MainFixture f;
        Main& m = f.start();
        Child* a = f.current();
        m.process_tag(QStringLiteral("<A-text>"));
        f.trigger("New");
        Child* b = f.current();
        editor(f).setText(QStringLiteral("B's own page"));
        // Setting the text directly records no step, and A's step must not enable Undo here.
        QVERIFY(!f.action("Undo")->isEnabled());
        f.trigger("Undo");
        QCOMPARE(b->editor().Text(), QStringLiteral("B's own page"));
        // Back in A its step is still there.
        m.set_current_form(a);
        QVERIFY(f.action("Undo")->isEnabled());
        f.trigger("Undo");
        QCOMPARE(a->editor().Text(), QString());
        QCOMPARE(b->editor().Text(), QStringLiteral("B's own page"));
    }

    void switching_undo_off_and_on() {
        MainFixture f;
        Main& m = f.start();
        // No steps: off without a question.
        f.trigger("Set_Undo");
        QVERIFY(!m.prefs.undo_ok);
        QVERIFY(!f.action("Set_Undo")->isChecked());
        m.process_tag(QStringLiteral("<P>"));
        QCOMPARE(m.editing().undo_count(), 0);
        f.trigger("Set_Undo");
        QVERIFY(m.prefs.undo_ok);
        m.process_tag(QStringLiteral("<P>"));
        f.trigger("New");
        // Steps in another document count too.
        f.desktop.answer_message(kNo);
        // The step is in the first document while the new one is current, so the question shows
        // that all open documents are looked at. No must leave undo on.
        f.trigger("Set_Undo");
        QVERIFY(m.prefs.undo_ok);
        const Message& q = f.desktop.messages.back();
        QCOMPARE(q.text, QStringLiteral("If you proceed, you will lose your Undo data."));
        QCOMPARE(q.title, QStringLiteral("Disable Undo?"));
        QCOMPARE(q.icon, Icon::Stop);
        QCOMPARE(q.buttons, Buttons::YesNoCancel);
        f.desktop.answer_message(kYes);
        f.trigger("Set_Undo");
        QVERIFY(!m.prefs.undo_ok);
        for (Child* c : m.documents()) {
            QCOMPARE(c->document().undo_store.count(), 0);
        }
        f.desktop.verify_all_used();
    }

    void clipboard_commands() {
        MainFixture f;
        Main& m = f.start();
        editor(f).setText(QStringLiteral("one two"));
        f.desktop.clipboard = QStringLiteral("stale");
        editor(f).setSelStart(2);
        // Nothing is selected, and Copy then empties the clipboard instead of leaving "stale" in
        // it.
        f.trigger("Copy");
        QCOMPARE(f.desktop.clipboard, QString());
        editor(f).setSelStart(4);
        editor(f).setSelLength(3);
        f.trigger("Cut");
        QCOMPARE(f.desktop.clipboard, QStringLiteral("two"));
        QCOMPARE(editor(f).Text(), QStringLiteral("one "));
        // Copy changed no text, so Cut is the first step counted.
        QCOMPARE(m.editing().undo_count(), 1);
        f.desktop.clipboard = QStringLiteral("x\r\ny");
        f.trigger("Paste");
        // The pasted CR LF becomes a single line feed, which gives the seven characters that
        // SelectAll reports below.
        QCOMPARE(editor(f).Text(), QStringLiteral("one x\ny"));
        QCOMPARE(m.editing().undo_count(), 2);
        f.trigger("SelectAll");
        QCOMPARE(editor(f).SelStart(), 0);
        QCOMPARE(editor(f).SelLength(), 7);
    }

    void date_and_time_go_before_the_selection() {
        MainFixture f;
        Main& m = f.start();
        editor(f).setText(QStringLiteral("a word"));
        editor(f).setSelStart(2);
        editor(f).setSelLength(4);
        f.trigger("InsDate");
        QCOMPARE(editor(f).Text(), QStringLiteral("a 3/5/97 word"));
        // The selection moves along with its word instead of being replaced.
        QCOMPARE(editor(f).SelText(), QStringLiteral("word"));
        editor(f).setSelStart(0);
        f.trigger("InsTime");
        QCOMPARE(editor(f).Text(), QStringLiteral("10:16:00 AM a 3/5/97 word"));
        // "10:16:00 AM " with its trailing space is 12 characters, so the caret stands right after
        // the insertion.
        QCOMPARE(editor(f).SelStart(), 12);
        editor(f).setSelStart(0);
        f.trigger("InsDateTime");
        QVERIFY(editor(f).Text().startsWith(QStringLiteral("3/5/97 10:16:00 AM 10:16")));
        QCOMPARE(m.editing().undo_count(), 3);
    }

    void right_click_opens_the_popup_menu() {
        MainFixture f;
        Main& m = f.start();
        QMenu& menu = m.float_menu();
        bool shown = false;
        // The menu runs its own event loop inside the emit below. This timer fires in that loop
        // and closes the menu; without it the emit would not return.
        QTimer::singleShot(0, &menu, [&] {
            shown = menu.isVisible();
            menu.close();
        });
        emit editor(f).MouseUp(2, 0, 10, 10);
        QVERIFY(shown);
        // The left button does not.
        emit editor(f).MouseUp(1, 0, 10, 10);
    }
};

QTEST_MAIN(EditingTest)
#include "test_editing.moc"
