// Find and Replace in the real frame: loaded hidden at start-up, opened by the Edit menu and the
// toolbar, the document marked changed after Replace All, Undo taking all of it back, closing
// refused while it runs and asking to save after it.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/main_window.h"
#include "documents/child.h"
#include "documents/document.h"
#include "documents/editing.h"
#include "editor/editor_buffer.h"
#include "platform/progress_window.h"
#include "search/find_dialog.h"
#include "search/replace_dialog.h"
#include "search/search.h"
#include "support/main_fixture.h"
#include "tags/palettes.h"
#include "tags/tab_dialog.h"

using namespace kalvane;

namespace {

// A click as the window system delivers it, which a modal window holds back.
void system_click(QWidget* w) {
    // The overload for a QWindow sends the event through the window system path, so the widget's
    // centre has to be mapped into the coordinates of its top-level window. The widget's window
    // must have been shown before, or it has no window handle to click on. A button's own click()
    // would go past the modal check.
    QWidget* top = w->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      w->mapTo(top, w->rect().center()));
}

// The command opens the dialog first and the texts go in afterwards, so they win over whatever
// opening left in the two boxes. Nothing is replaced until the caller clicks a button.
Replace_dialog& open_replace(MainFixture& f, const QString& search, const QString& replacement) {
    f.trigger(QStringLiteral("Replace"));
    Replace_dialog& d = f.main().search().replace_dialog();
    d.combo1()->setEditText(search);
    d.combo2()->setEditText(replacement);
    return d;
}

}  // namespace

// Each test builds its own MainFixture, so texts, undo counts, messages and open dialogs do not
// carry over from one test to the next.
class TestSearchFrame : public QObject {
    Q_OBJECT
  private slots:
    void dialogs_loaded_hidden_and_opened_by_commands() {
        MainFixture f;
        Main& m = f.start();
        // Both dialogs are looked up by object name before a command has run, so a dialog created
        // only on first use would fail here.
        auto* find = m.findChild<Find_dialog*>(QStringLiteral("Find_dialog"));
        auto* replace = m.findChild<Replace_dialog*>(QStringLiteral("Replace_dialog"));
        QVERIFY(find && replace);
        QVERIFY(!find->isVisible() && !replace->isVisible());
        QCOMPARE(f.action("Find")->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
        QCOMPARE(f.action("Replace")->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
        QVERIFY(f.action("Find")->isEnabled());

        f.trigger(QStringLiteral("Find"));
        QVERIFY(find->isVisible());
        QCOMPARE(find->hello, -1);
        find->button(QStringLiteral("Cancel"))->click();
        QVERIFY(!find->isVisible());
        m.toolbar_button(6)->trigger();  // "Replace"
        QVERIFY(replace->isVisible());
        replace->button(QStringLiteral("Cancel"))->click();
        m.toolbar_button(5)->trigger();  // "Find"
        QVERIFY(find->isVisible());
        // The same windows all along: what they hold lasts for the run.
        QCOMPARE(&m.search().find_dialog(), find);
    }

    void replace_all_marks_changed_and_undo_takes_it_back() {
        MainFixture f;
        f.write(QStringLiteral("page.htm"), "<b>one</b> <b>two</b>\r\n<b>three</b>\r\n");
        Main& m = f.start({f.path(QStringLiteral("page.htm"))});
        Child* c = f.current();
        EditorBuffer& ed = c->editor();
        QCOMPARE(f.caption(), c->document().filename());
        // The search runs from the caret on, so the caret goes to 0 to have all three tags ahead
        // of it. "<B>" finds "<b>" because case is ignored; "</b>" does not match, as the slash
        // stands in between.
        ed.setSelStart(0);
        Replace_dialog& d = open_replace(f, QStringLiteral("<B>"), QStringLiteral("<strong>"));
        QCOMPARE(m.editing().undo_count(), 0);  // opening takes no snapshot
        // The answer is queued before the click, because the message comes up while click() is
        // still running.
        f.desktop.answer_message(kOk);
        d.button(QStringLiteral("ReplaceAll"))->click();
        QCOMPARE(f.desktop.messages.back().text, QStringLiteral("Replaced 3 occurrence(s)."));
        QCOMPARE(ed.Text(), QStringLiteral("<strong>one</b> <strong>two</b>\n<strong>three</b>\n"));
        QVERIFY(c->document().datachanged());
        QCOMPARE(f.caption(), c->document().filename() + QStringLiteral(" (Changed)"));
        // Change suppression must not outlast the run, and the editor must be showing again.
        QVERIFY(!c->document().suppress_changes());
        QVERIFY(ed.isVisible());

        d.button(QStringLiteral("Cancel"))->click();
        // A single Undo brings back all three replacements, so the whole run has to count as one
        // undo step.
        f.trigger(QStringLiteral("Undo"));
        QCOMPARE(ed.Text(), QStringLiteral("<b>one</b> <b>two</b>\n<b>three</b>\n"));

        // Closing asks to save; No closes without writing.
        const QString question = QStringLiteral("Data in ") + c->document().filename() +
                                 QStringLiteral(" has changed. Save it?");
        // Undo restored the text but the document still counts as changed, so closing asks. The
        // file on disk keeps its \r\n line ends, while the buffer holds \n alone.
        f.desktop.answer_message(kNo);
        QVERIFY(c->subwindow()->close());
        QCOMPARE(f.desktop.messages.back().text, question);
        QCOMPARE(f.read(QStringLiteral("page.htm")),
                 QByteArray("<b>one</b> <b>two</b>\r\n<b>three</b>\r\n"));
    }

    void nothing_to_replace_leaves_the_document_unchanged() {
        MainFixture f;
        Main& m = f.start();
        f.current()->editor().setText(QStringLiteral("abc"));
        // The flag is cleared by hand after setText, so that a set flag at the end could only come
        // from the replace run.
        f.current()->document().set_datachanged(false);
        m.do_status(true);
        Replace_dialog& d = open_replace(f, QStringLiteral("x"), QStringLiteral("y"));
        f.desktop.answer_message(kOk);
        d.button(QStringLiteral("ReplaceAll"))->click();
        QCOMPARE(f.desktop.messages.back().text, QStringLiteral("Search String Not Found"));
        QVERIFY(!f.current()->document().datachanged());
        // A run that finds nothing must not leave an undo step behind either.
        QCOMPARE(m.editing().undo_count(), 0);
    }

    void closing_refused_while_replace_all_runs() {
        MainFixture f;
        Main& m = f.start();
        QString text;
        // 400 lines of 455 characters, one match in each, give the run enough separate stretches
        // for events to come in between.
        for (int i = 0; i < 400; ++i) {
            text += QString(450, u'x') + QStringLiteral(" old\n");
        }
        EditorBuffer& ed = f.current()->editor();
        ed.setText(text);
        ed.setSelStart(0);
        Replace_dialog& d = open_replace(f, QStringLiteral("old"), QStringLiteral("new"));
        // With a slice of 0 ms the run hands control back as often as it can, which lets the timer
        // below fire in the middle of it.
        d.slice_ms = 0;
        // Both start as true, so the test also fails if the timer never fires during the run.
        bool document_closed = true;
        bool frame_closed = true;
        // The timer is armed before the click and fires only once events are processed, which is
        // inside click(). The lambda holds references to locals, so it has to run before this
        // function returns.
        QTimer::singleShot(0, &m, [&] {
            document_closed = f.current()->subwindow()->close();
            frame_closed = m.close();
        });
        f.desktop.answer_message(kOk);
        d.button(QStringLiteral("ReplaceAll"))->click();
        QVERIFY(!document_closed);
        QVERIFY(!frame_closed);
        // The refused attempts to close must not have cut the run short: all 400 matches are
        // replaced and the document is still open.
        QCOMPARE(f.desktop.messages.back().text, QStringLiteral("Replaced 400 occurrence(s)."));
        QCOMPARE(m.files_open(), 1);
        // Done, it may close again, asking first.
        f.desktop.answer_message(kNo);
        QVERIFY(f.current()->subwindow()->close());
        QCOMPARE(m.files_open(), 0);
    }

    void close_stops_replace_all_in_the_frame() {
        MainFixture f;
        Main& m = f.start();
        QString text;
        for (int i = 0; i < 400; ++i) {
            text += QString(450, u'x') + QStringLiteral(" old\n");
        }
        EditorBuffer& ed = f.current()->editor();
        ed.setText(text);
        ed.setSelStart(0);
        Replace_dialog& d = open_replace(f, QStringLiteral("old"), QStringLiteral("new"));
        d.slice_ms = 0;
        // The click goes through the window system, since the point is that the progress window
        // lets it reach this dialog. No answer is queued, as a stopped run shows no message.
        QTimer::singleShot(0, &m, [&] { system_click(d.button(QStringLiteral("Cancel"))); });
        d.button(QStringLiteral("ReplaceAll"))->click();
        QVERIFY(f.desktop.messages.empty());
        // Some lines must be replaced and some left: 400 would mean that the run never started, 0
        // that the click came too late to stop it.
        const int left = int(ed.Text().count(QStringLiteral(" old\n")));
        QVERIFY(left > 0 && left < 400);
        QVERIFY(!d.isVisible());
        QVERIFY(ed.isVisible());
        QVERIFY(!m.busy());
        QVERIFY(m.progress().window() == nullptr);
    }

    void a_conversion_keeps_the_replace_dialog_out() {
        // Only Replace All lets the Replace dialog's Close through its progress window.
        MainFixture f;
        Main& m = f.start();
        EditorBuffer& ed = f.current()->editor();
        QString text;
        // The 20000 lines make the conversion long enough for the progress window to come up and
        // for the timer to fire under it.
        for (int i = 0; i < 20000; ++i) {
            text += QStringLiteral("line %1\tof the list\n").arg(i);
        }
        ed.setText(text);
        Replace_dialog& d = open_replace(f, QStringLiteral("x"), QStringLiteral("y"));
        bool shown = false;
        QTimer::singleShot(0, &m, [&] {
            // Records that the progress window was up at the moment of the click; without this the
            // checks below could pass with nothing holding the click back.
            shown = m.progress().window() && m.progress().window()->isVisible();
            system_click(d.button(QStringLiteral("Cancel")));
        });
        ed.setSelStart(0);
        ed.setSelLength(ed.length());
        m.process_comm(QStringLiteral("!Tab_Table"));
        QVERIFY(shown);
        QVERIFY(d.isVisible());
        QVERIFY(d.hello);
        QVERIFY(ed.Text().startsWith(QStringLiteral("<Table")));
        // The last row is there, so the click neither closed the dialog nor stopped the
        // conversion. The lines count from 0 to 19999, the rows up to 20000.
        QVERIFY(ed.Text().contains(QStringLiteral("<!-- Row #20000 -->")));
    }

    void palettes_hidden_while_a_dialog_is_in_use() {
        MainFixture f;
        Main& m = f.start();
        m.palettes().show_palette(0);
        PaletteWindow* palette = m.palettes().palette(0);
        QVERIFY(palette && palette->isVisible());
        f.trigger(QStringLiteral("Find"));
        Find_dialog& d = m.search().find_dialog();
        // Activation is forced, so the test does not depend on the platform giving the dialog the
        // focus.
        QApplication::setActiveWindow(&d);
        QVERIFY(!palette->isVisible());
        d.button(QStringLiteral("Cancel"))->click();
        QVERIFY(palette->isVisible());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it.
QTEST_MAIN(TestSearchFrame)
#include "test_search_frame.moc"
