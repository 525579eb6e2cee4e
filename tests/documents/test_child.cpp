/*
 * Drives the main window through MainFixture and checks what a document window does: its name, the
 * question asked on closing, the editor's place and margin, the line label, the default font and
 * printing. Dialog answers are queued on f.desktop before the menu action that asks for them is
 * triggered; the messages, requests and printed text recorded there are then compared. The test of
 * the editor's place does without the fixture and works on an EditorBuffer in a plain window.
 */
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include "app/main_window.h"
#include "documents/child.h"
#include "documents/document.h"
#include "documents/editing.h"
#include "documents/editor_place.h"
#include "editor/editor_buffer.h"
#include "support/main_fixture.h"

using namespace kalvane;

class ChildTest : public QObject {
    Q_OBJECT
  private slots:
    void names_are_never_reused() {
        MainFixture f;
        Main& m = f.start();
        QCOMPARE(f.caption(), QStringLiteral("document1"));
        f.trigger("Close");
        QCOMPARE(m.files_open(), 0);
        // The count goes on from the last number given: with no document left open, the new one is
        // still number 2.
        f.trigger("New");
        QCOMPARE(f.caption(), QStringLiteral("document2"));
        QCOMPARE(f.current()->document().filename(), QStringLiteral("document2"));
        QVERIFY(f.current()->document().noname());
        QCOMPARE(f.current()->document().pathname(), QString());
    }

    void close_question_of_a_changed_document() {
        MainFixture f;
        Main& m = f.start();
        QTest::keyClicks(f.current()->editor().widget(), "x");
        f.desktop.answer_message(kCancel);
        f.trigger("Close");
        QCOMPARE(m.files_open(), 1);
        const Message& q = f.desktop.messages.at(0);
        QCOMPARE(q.text, QStringLiteral("Data in document1 has changed. Save it?"));
        QCOMPARE(q.title, QStringLiteral("document1 (Changed)"));
        QCOMPARE(q.icon, Icon::Question);
        QCOMPARE(q.buttons, Buttons::YesNoCancel);
        // Yes on an unnamed document asks for a name; cancelling that keeps the window.
        f.desktop.answer_message(kYes);
        f.desktop.answer_save(std::nullopt);
        f.trigger("Close");
        QCOMPARE(m.files_open(), 1);
        // No closes without saving.
        f.desktop.answer_message(kNo);
        f.trigger("Close");
        QCOMPARE(m.files_open(), 0);
        QCOMPARE(m.current_form(), nullptr);
        f.desktop.verify_all_used();
    }

    void closing_one_of_two_leaves_the_other_current() {
        MainFixture f;
        Main& m = f.start();
        Child* first = f.current();
        f.trigger("New");
        QVERIFY(f.current() != first);
        f.trigger("Close");
        QCOMPARE(m.files_open(), 1);
        QCOMPARE(m.current_form(), first);
        QVERIFY(f.action("Save")->isEnabled());
    }

    void editor_fills_the_window() {
        MainFixture f;
        f.start();
        Child* c = f.current();
        EditorBuffer& e = c->editor();
        c->resize(400, 300);
        const EditorPlace& place = c->editor_place();
        QCOMPARE(place.Left(), 4);
        QCOMPARE(place.Top(), 4);
        // At 15 twips to the pixel, 400 pixels are 6000 twips; less 4 on each side the editor is
        // 5992 wide, and its right margin is 500 less, 5492.
        const int w = e.px_to_twips(400) - 8;
        QCOMPARE(place.Width(), w);
        QCOMPARE(e.widget()->width(), e.twips_to_px(w));
        QCOMPARE(e.RightMargin(), w - 500);
        // A window too narrow for a margin keeps the old one.
        const int margin = e.RightMargin();
        // 300 twips less 8 and 500 would be below zero, so the margin stays as it was.
        c->resize(e.twips_to_px(300), 300);
        QCOMPARE(e.RightMargin(), margin);
        auto* label = c->findChild<QWidget*>(QStringLiteral("Label1"));
        QVERIFY(label);
        e.setVisible(false);
        // isVisibleTo asks whether the label would show if the window did, so the answer does not
        // hang on the window being on screen.
        QVERIFY(label->isVisibleTo(c));
    }

    // The editor's rectangle reads back in the twips it was given while the widget keeps the
    // pixels they became, and in twips of its pixels once it was moved by other means.
    void editor_place_reads_back_what_was_set() {
        QWidget window;
        window.resize(600, 400);
        auto* e = new EditorBuffer(&window, 96);  // 15 twips to the pixel
        EditorPlace place(*e);
        // Divided by 15 these are 4, 6, 200 and 100 pixels.
        place.set(60, 90, 3000, 1500);
        QCOMPARE(e->widget()->geometry(), QRect(4, 6, 200, 100));
        QCOMPARE(place.Left(), 60);
        QCOMPARE(place.Top(), 90);
        QCOMPARE(place.Width(), 3000);
        QCOMPARE(place.Height(), 1500);
        // Values that fall between pixels read back as given.
        place.setLeft(4);
        // 3007 twips are 200 pixels and 7 twips left over, and 4 twips are less than a pixel. The
        // widget gets whole pixels, 200 and 0, so reading back from it would give 3000 and 0.
        place.setWidth(3007);
        QCOMPARE(place.Left(), 4);
        QCOMPARE(place.Width(), 3007);
        QCOMPARE(place.Top(), 90);
        QCOMPARE(e->widget()->geometry(), QRect(0, 6, 200, 100));
        // The widget is no longer where the place put it, so Left comes from the pixels, 10 * 15 =
        // 150. Top reads 90 either way, as 6 * 15.
        e->widget()->move(10, 6);
        QCOMPARE(place.Left(), 150);
        QCOMPARE(place.Top(), 90);
        e->widget()->resize(210, 100);
        QCOMPARE(place.Width(), 3150);
        QCOMPARE(place.Height(), 1500);
    }

    void line_label_follows_the_caret() {
        MainFixture f;
        Main& m = f.start();
        Child* c = f.current();
        EditorBuffer& e = c->editor();
        c->resize(400, 300);
        e.setText(QStringLiteral("one\ntwo\nthree"));
        // "one\n" takes offsets 0 to 3, so 5 lies in "two", on the second line.
        e.setSelStart(5);
        QCOMPARE(c->linenum, 2);
        QCOMPARE(m.status_text(1), QStringLiteral("Line 2"));
        // A page too long to count on a keystroke: the label catches up between events and
        // shows the line a full count gives.
        QString page;
        // Every fifth line has 9 * 16 = 144 characters and is meant to wrap, so that the page
        // shows more lines than its 40000 breaks.
        for (int i = 0; i < 40000; ++i) {
            page += i % 5 == 0 ? QStringLiteral("words that wrap ").repeated(9) + u'\n'
                               : QStringLiteral("<LI>item</LI>\n");
        }
        e.setText(page);
        QCOMPARE(c->linenum, 1);
        e.setSelStart(e.length() - 3);
        // The label moves only once events are processed, which QTRY_VERIFY keeps doing while it
        // waits.
        QTRY_VERIFY(c->linenum != 1);
        const int expected = e.GetLineFromChar(e.SelStart() + 1) + 1;
        // Without wrapping the caret's line would be number 40000, the last with text; a higher
        // number shows that wrapped lines are counted.
        QVERIFY(expected > 40000);
        QCOMPARE(c->linenum, expected);
        QCOMPARE(m.status_text(1), QStringLiteral("Line ") + QString::number(expected));
        e.setSelStart(0);
        QCOMPARE(c->linenum, 1);
    }

    void default_font_changes_the_active_document_only() {
        MainFixture f;
        Main& m = f.start();
        Child* first = f.current();
        f.trigger("New");
        Child* second = f.current();
        FontChoice chosen{QStringLiteral("DejaVu Sans Mono"), 14, true, false, false, false};
        f.desktop.answer_font(chosen);
        f.trigger("Font");
        QCOMPARE(f.desktop.font_requests.at(0).name, QStringLiteral("Courier New"));
        QCOMPARE(m.prefs.def_font, chosen);
        QCOMPARE(second->editor().Font(), chosen);
        // The font goes to the active document and to the default for new ones; a document already
        // open in another window keeps its own.
        QVERIFY(!(first->editor().Font() == chosen));
        f.trigger("New");
        QCOMPARE(f.current()->editor().Font(), chosen);
        // Cancel keeps everything.
        f.desktop.answer_font(std::nullopt);
        f.trigger("Font");
        QCOMPARE(m.prefs.def_font, chosen);
    }

    void printing_follows_the_dialog_choice() {
        MainFixture f;
        f.start();
        EditorBuffer& e = f.current()->editor();
        e.setText(QStringLiteral("alpha beta gamma"));
        const int margin = e.RightMargin();
        // Nothing selected: the whole text, the caret stays.
        e.setSelStart(3);
        // The first flag says whether to print at all, the second whether Selection was chosen.
        // print_requests records whether the dialog was told of a selection, which is false here
        // as nothing is selected.
        f.desktop.answer_printer(true, false);
        f.trigger("PrintDoc");
        QCOMPARE(f.desktop.print_requests.back(), false);
        QCOMPARE(f.desktop.printed.back(), QStringLiteral("alpha beta gamma"));
        QCOMPARE(e.SelStart(), 3);
        QCOMPARE(e.SelLength(), 0);
        QCOMPARE(e.RightMargin(), margin);
        // A selection with the Selection choice prints only it.
        e.setSelStart(6);
        e.setSelLength(4);
        f.desktop.answer_printer(true, true);
        f.trigger("PrintDoc");
        QCOMPARE(f.desktop.print_requests.back(), true);
        QCOMPARE(f.desktop.printed.back(), QStringLiteral("beta"));
        // All chosen despite a selection prints everything.
        f.desktop.answer_printer(true, false);
        f.trigger("PrintDoc");
        QCOMPARE(f.desktop.printed.back(), QStringLiteral("alpha beta gamma"));
        QCOMPARE(e.SelStart(), 6);
        QCOMPARE(e.SelLength(), 4);
        // Cancel prints nothing.
        f.desktop.answer_printer(false, false);
        f.trigger("PrintDoc");
        QCOMPARE(f.desktop.printed.size(), size_t(3));
        // Three of the four dialogs led to a job, and each job begun was also ended; the cancelled
        // one must not begin any.
        QCOMPARE(f.desktop.print_jobs_begun, 3);
        QCOMPARE(f.desktop.print_jobs_ended, 3);
    }
};

QTEST_MAIN(ChildTest)
#include "test_child.moc"
