// The frame's menu items and right-click menu reach the subsystems whose commands they are; the
// commands themselves are tested with their subsystems over fake hosts.

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "app/main_window.h"
#include "builders/builders.h"
#include "builders/create_dialog.h"
#include "convert/converter.h"
#include "convert/post_office.h"
#include "documents/child.h"
#include "documents/document.h"
#include "documents/editing.h"
#include "editor/editor_buffer.h"
#include "support/main_fixture.h"
#include "support/racing_clock.h"
#include "tags/float_menu.h"
#include "tags/palette_window.h"
#include "tags/palettes.h"
#include "tags/tab_dialog.h"
#include "tools/page_check_window.h"

using namespace kalvane;

class FrameCommandsTest : public QObject {
    Q_OBJECT
  private slots:
    void new_html_opens_a_document_and_the_dialog() {
        MainFixture f;
        Main& m = f.start();
        f.trigger(QStringLiteral("NewHTML"));
        // The frame opened document1 at start, so the command's own document is the second.
        QCOMPARE(m.files_open(), 2);
        QCOMPARE(f.caption(), QStringLiteral("document2"));
        Create_Dialog* d = m.builders().create_dialog();
        QVERIFY(d && d->isVisible());
        // The dialog fills in the document that New HTML has just opened, which is still the
        // current one.
        d->findChild<QPushButton*>(QStringLiteral("OK"))->click();
        QVERIFY(f.current()->editor().Text().startsWith(QStringLiteral("<HTML>")));
    }

    void import_items_open_their_files_and_convert_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("marks");
        // Each row names the menu item, the title its file dialog must show, and a piece of markup
        // that its conversion produces.
        QTest::newRow("table") << "ImportTable"
                               << "Import RTF Formatted Table File"
                               << "<Table";
        QTest::newRow("text") << "ImportText"
                              << "Import RTF Formatted Text File"
                              << "<Br>";
        QTest::newRow("outline") << "ImportOutline"
                                 << "Import RTF Formatted Outline"
                                 << "<Left>";
    }
    void import_items_open_their_files_and_convert() {
        QFETCH(QString, item);
        QFETCH(QString, title);
        QFETCH(QString, marks);
        MainFixture f;
        f.start();
        // Two paragraphs with one tab in each, which can be read as a table, as lines of text or
        // as an outline. All three rows import this same file, so a difference in the result comes
        // from the item chosen.
        f.write(QStringLiteral("t.rtf"), "{\\rtf1\\ansi Name\\tab Age\\par Bob\\tab 42\\par}");
        // Queued before the trigger, because the item asks for its file before it returns.
        f.desktop.answer_open(f.path(QStringLiteral("t.rtf")));
        QVERIFY(f.action(item)->isEnabled());
        f.trigger(item);
        QCOMPARE(f.desktop.open_requests.back().title, title);
        const QString text = f.current()->editor().Text();
        QVERIFY2(text.contains(marks), qPrintable(text));
        // Each its own kind: only the text conversion breaks lines, only the table makes one.
        QCOMPARE(text.contains(QStringLiteral("<Br>")), item == QLatin1String("ImportText"));
        QCOMPARE(text.contains(QStringLiteral("<Table")), item == QLatin1String("ImportTable"));
        // Imported text counts as an unsaved change, so closing the document would ask about it.
        QVERIFY(f.current()->document().datachanged());
    }

    void post_office_item_opens_it() {
        MainFixture f;
        Main& m = f.start();
        // The window exists from the start but stays hidden until the item asks for it.
        QVERIFY(m.convert().post_office() && !m.convert().post_office()->isVisible());
        f.trigger(QStringLiteral("OpenDragDrop"));
        QVERIFY(m.convert().post_office()->isVisible());
        QVERIFY(m.convert().post_office()->hello);
        // Its "!" name, from a palette or a custom command, does the same.
        m.convert().post_office()->findChild<QPushButton*>(QStringLiteral("Close"))->click();
        QVERIFY(!m.convert().post_office()->isVisible());
        m.process_comm(QStringLiteral("!DragDrop"));
        QVERIFY(m.convert().post_office()->isVisible());
    }

    void closing_refused_while_a_conversion_runs() {
        MainFixture f;
        Main& m = f.start();
        m.convert().set_clock(racing_clock());
        QString text;
        // 300 lines of two cells separated by a tab. The whole text is selected below, because the
        // conversion works on the selection.
        for (int i = 0; i < 300; ++i) {
            text += QStringLiteral("a%1\tb\n").arg(i);
        }
        f.current()->editor().setText(text);
        f.current()->editor().setSelLength(int(text.size()));
        // Each starting value is the opposite of what is expected afterwards, so the test fails if
        // the timer never fires during the conversion.
        bool busy = false;
        bool frame_closed = true;
        bool doc_closed = true;
        int docs = 0;
        // A zero timer fires when events are next handled, which here happens inside process_comm
        // while the conversion is under way. It tries to close both the frame and the document and
        // records the outcome, leaving the checks until the conversion has returned.
        QTimer::singleShot(0, [&] {
            busy = m.busy();
            frame_closed = m.close();
            doc_closed = f.current()->subwindow()->close();
            docs = m.files_open();
        });
        m.process_comm(QStringLiteral("!Tab_Table"));
        QVERIFY(busy);
        QVERIFY(!frame_closed);
        QVERIFY(!doc_closed);
        QCOMPARE(docs, 1);
        // The refused attempts did not disturb the conversion: the table is complete enough to
        // begin the document, and the frame is no longer busy.
        QVERIFY(f.current()->editor().Text().startsWith(QStringLiteral("<Table Border=1")));
        QVERIFY(!m.busy());
    }

    void check_page_item_checks_the_current_document() {
        MainFixture f;
        Main& m = f.start();
        QAction* item = f.action("CheckPage");
        QCOMPARE(item->text(), QStringLiteral("Check &Page"));
        QCOMPARE(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+K")));
        auto* tools = m.findChild<QMenu*>(QStringLiteral("tags_tools(0)"));
        QVERIFY(tools != nullptr);
        // The item belongs at the end of its menu, so an action appended after it fails here.
        QCOMPARE(tools->actions().last(), item);
        f.trigger("Close");
        QVERIFY(!item->isEnabled());
        // The page is valid apart from the attribute foo on its paragraph, so exactly one entry is
        // expected.
        f.write("a.htm",
                "<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n"
                "<p foo=\"x\">a</p>\n</body></html>\n");
        m.open_document(f.path("a.htm"));
        QVERIFY(item->isEnabled());
        // The check finishes after the command has returned. The spy has to be listening before
        // the trigger, or a quick finish could be missed; the wait then allows up to ten seconds.
        QSignalSpy done(&m.page_check(), &PageCheck::finished);
        f.trigger("CheckPage");
        QVERIFY(done.wait(10000));
        QTreeWidget* list = m.page_check().list();
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(kMessageColumn),
                 QStringLiteral("<p> proprietary attribute \"foo\""));
        // Asks whether the window would show whenever the frame does, so the answer does not
        // depend on the frame itself being on screen.
        QVERIFY(m.page_check().window()->isVisibleTo(&m));
        // Closing the checked document's window clears its entries.
        f.trigger("Close");
        QCOMPARE(list->topLevelItemCount(), 0);
    }

    // The open documents follow their renamed files, and so do the recent files: a later save
    // writes the new name, nothing recreates the old, and the file is known as open.
    void lower_case_names_rename_open_documents_and_recent_files() {
        MainFixture f;
        Main& m = f.start();
        QDir().mkpath(f.path("site"));
        QDir().mkpath(f.path("other"));
        f.write("site/Index.HTM", "index");
        f.write("other/Other.htm", "other");
        // Opened first, so the file in site becomes both the current document and the newest
        // recent file.
        m.open_document(f.path("other/Other.htm"));
        Child* other = f.current();
        m.open_document(f.path("site/Index.HTM"));
        Child* index = f.current();
        // Unsaved text at the time of the rename. It must survive in the editor, and the caption
        // must keep "(Changed)" after the new name.
        index->editor().setText("changed index");
        f.desktop.answer_message(kYes);
        f.trigger("LowerCaseNames");
        QCOMPARE(index->document().filename(), f.path("site/index.htm"));
        QCOMPARE(index->windowTitle(), f.path("site/index.htm") + " (Changed)");
        // Renaming covers the files in site. The document from the other folder keeps its capital
        // letter, and so does its recent file entry.
        QCOMPARE(other->document().filename(), f.path("other/Other.htm"));
        QCOMPARE(m.prefs.recent_files[0], f.path("site/index.htm"));
        QCOMPARE(m.prefs.recent_files[1], f.path("other/Other.htm"));
        QCOMPARE(f.action("filelist(0)")->property("path").toString(), f.path("site/index.htm"));
        m.set_current_form(index);
        // Saving asks for no name and writes to the renamed file. Had the document kept its old
        // path, Index.HTM would appear again, which the check after the next one rules out.
        QVERIFY(m.do_save());
        QCOMPARE(f.read("site/index.htm"), QByteArray("changed index"));
        QVERIFY(!QFile::exists(f.path("site/Index.HTM")));
        // Opening the new name must find the document that is already open, and this answers the
        // message saying so.
        f.desktop.answer_message(kOk);
        m.open_document(f.path("site/index.htm"));
        QCOMPARE(f.desktop.messages.back().text,
                 "File " + f.path("site/index.htm") + " already open.");
        f.desktop.verify_all_used();
    }

    // The preview items and the toolbar's Preview, the palettes sent away for the browser, the
    // check marks and stored slots, and the copy deleted at shut-down.
    void preview_items_and_their_state() {
        MainFixture f;
        QDir().mkpath(f.path("programs"));
        const QString browser = f.path("programs/browser");
        const QString other = f.path("programs/other");
        for (const QString& program : {browser, other}) {
            QFile p(program);
            QVERIFY(p.open(QIODevice::WriteOnly));
            p.write("#!/bin/sh\nexit 0\n");
            p.close();
            QVERIFY(p.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        // Stored before the start, which reads the browser slots.
        f.store.values["browser0"] = browser;
        Main& m = f.start();
        QCOMPARE(f.action("Setup_Browser(0)")->text(), QStringLiteral("Browser &1"));
        QCOMPARE(f.action("Sel_browser(5)")->text(), QStringLiteral("Browser &6"));
        QVERIFY(f.action("Sel_browser(0)")->isChecked());
        f.write("page.htm", "x");
        m.open_document(f.path("page.htm"));
        // A visible palette is needed so that the preview has one to hide. restore_me then records
        // that palettes are waiting to be brought back.
        m.palettes().show_palette(1);
        QVERIFY(m.palettes().palette(1)->isVisible());

        f.trigger("LaunchBrowser");
        QCOMPARE(f.desktop.launches.size(), std::size_t(1));
        QCOMPARE(f.desktop.launches[0].program, browser);
        // The preview shows a copy written next to the page, not the page itself. The second
        // preview below uses the same name again, so copies do not pile up.
        QCOMPARE(m.preview_file, f.path("~temp0.htm"));
        QVERIFY(m.restore_me);
        QVERIFY(!m.palettes().palette(1)->isVisible());
        m.toolbar_click("Preview");
        QCOMPARE(f.desktop.launches.size(), std::size_t(2));
        QCOMPARE(m.preview_file, f.path("~temp0.htm"));

        f.desktop.answer_open(other);
        // Choosing a slot asks for its program, checks its item alone and launches the preview
        // with it at once. Index 2 is "Browser 3" in the title.
        f.trigger("Sel_browser(2)");
        QCOMPARE(f.desktop.open_requests.at(0).title, QStringLiteral("Select Browser 3"));
        QCOMPARE(f.desktop.open_requests.at(0).start_folder, QStringLiteral("/usr/bin"));
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(f.action(QStringLiteral("Sel_browser(%1)").arg(i))->isChecked(), i == 2);
        }
        QCOMPARE(f.desktop.launches.at(2).program, other);
        // An empty answer is a cancelled file dialog. The attempt to set up slot 4 then leaves the
        // chosen browser at 2.
        f.desktop.answer_open(std::nullopt);
        f.trigger("Setup_Browser(4)");
        QCOMPARE(f.desktop.open_requests.at(1).title, QStringLiteral("Select Browser 5"));
        QCOMPARE(m.prefs.browseridx, 2);

        // Keeps the shut-down from asking about saving, for which no answer is queued.
        f.current()->document().set_datachanged(false);
        QVERIFY(QFile::exists(f.path("~temp0.htm")));
        QVERIFY(f.shut_down());
        QVERIFY(!QFile::exists(f.path("~temp0.htm")));
        QCOMPARE(f.store.values["browseridx"], QStringLiteral("2"));
        QCOMPARE(f.store.values["browser2"], other);
        f.desktop.verify_all_used();
    }

    void right_click_menu_table_row_inserts_a_row() {
        MainFixture f;
        Main& m = f.start();
        // One column gives a row with a single cell, so the whole expected text fits in one short
        // string.
        m.prefs.TableCols = 1;
        m.float_menu().findChild<QAction*>(QStringLiteral("TableRow"))->trigger();
        QCOMPARE(f.current()->editor().Text(), QStringLiteral("<Tr><Td></Td></Tr>"));
        // The row went in as one step, so a single undo brings back the empty document.
        m.editing().do_undo();
        QCOMPARE(f.current()->editor().Text(), QString());
    }
};

QTEST_MAIN(FrameCommandsTest)
#include "test_frame_commands.moc"
