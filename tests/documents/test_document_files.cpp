/*
 * Checks how documents get from disk into the editor and back: encodings, line ends, failures to
 * open or save, Save As and Save All, the recent list, dropped files, command-line names and the
 * file preload. The tests work on real files in the fixture's own folder. A typical one writes
 * bytes, opens them through Main, edits with keys or setSelText, saves, and compares the bytes
 * read back. Answers to dialogs have to be queued on f.desktop before the action that asks for
 * them, in the order in which the questions come.
 */
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include "app/main_window.h"
#include "documents/child.h"
#include "documents/file_preloading.h"
#include "documents/files.h"
#include "editor/editor_buffer.h"
#include "editor/editor_widget.h"
#include "support/fill_watch.h"
#include "support/main_fixture.h"

using namespace kalvane;

namespace {

void no_startup_document(MainFixture& f) {
    // The store is read at start-up, so this has to be called before the frame is started. Without
    // it "document1" would already be open, and the counts of open files would be one higher.
    f.store.values["NewDocAtStartup"] = "False";
}

}  // namespace

class DocumentFilesTest : public QObject {
    Q_OBJECT
  private slots:
    void round_trips_are_byte_exact_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("utf-8 with LF") << QByteArray("<p>caf\xc3\xa9 \xe2\x82\xac</p>\n<br>\n");
        QTest::newRow("utf-8 BOM with CR LF") << QByteArray("\xef\xbb\xbf<p>x</p>\r\n\r\nend");
        // windows-1252 gives 0x81 and 0x9D no character, so decoding has to carry them through in
        // some form that saving can turn back.
        QTest::newRow("windows-1252 with CR LF")
            << QByteArray("<p>caf\xe9 \x80 \x81 \x9d \xa0</p>\r\n");
        QTest::newRow("old Mac CR") << QByteArray("a\rb\r\rc\r");
        QTest::newRow("no break at all") << QByteArray("<html>");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("mixed line ends") << QByteArray("a\r\nb\nc\rd\r\n");
        QTest::newRow("non-breaking spaces and tabs") << QByteArray("\t<td>\xc2\xa0</td>\t\n");
        QTest::newRow("astral characters whose low halves look like stand-ins") << QByteArray(
            "<p>\xF0\x9F\x90\x81\xF0\x9F\x90\x84 \xF0\x9F\x80\x84 \xF0\x9D\x90\x82</p>\n");
        // The length is given because the bytes hold NULs: without it QByteArray would take the
        // literal as a C string and stop at the first one.
        QTest::newRow("utf-16 with unpaired surrogates and separators")
            << QByteArray("\xFF\xFE<\0p\0>\0\x01\xDC\x28\x20\x00\xD8\xD1\xFD\n\0", 18);
    }
    // The page is opened and saved without an edit, so any byte that differs was changed by
    // decoding or encoding.
    void round_trips_are_byte_exact() {
        QFETCH(QByteArray, bytes);
        MainFixture f;
        no_startup_document(f);
        Main& m = f.start();
        f.write("page.htm", bytes);
        m.open_document(f.path("page.htm"));
        QCOMPARE(m.files_open(), 1);
        QVERIFY(!f.current()->datachanged);
        QCOMPARE(f.caption(), f.path("page.htm"));
        // Deleted by another program meanwhile: the save asks first, then writes it anew.
        QFile::remove(f.path("page.htm"));
        f.desktop.answer_message(kYes);
        QVERIFY(m.do_save());
        QCOMPARE(f.desktop.messages.back().text,
                 "The file " + f.path("page.htm") +
                     " was changed by another program since it was opened. Overwrite it?");
        // The file was removed before the save, so these bytes can only have come from the save
        // and not from the f.write above.
        QCOMPARE(f.read("page.htm"), bytes);
    }

    // Files named on the command line open before the frame shows. Such a page must be filled
    // at the width it is shown at: a stand-in width first would lay every paragraph out again
    // once the window has its size, a layout object each on a large page.
    void a_page_opened_at_startup_is_laid_out_once() {
        MainFixture f;
        no_startup_document(f);
        QByteArray page;
        for (int i = 0; i < 2000; ++i) {
            page += "<tr><td>row " + QByteArray::number(i) + "</td></tr>\r\n";
        }
        f.write("rows.htm", page);
        FillWatch watch;
        // The filter sits on the application, where it sees the events sent to the widgets, and is
        // in place before the frame exists, so that no early fill or resize goes by unseen.
        qApp->installEventFilter(&watch);
        // The program's own order: start-up opens the file, then the frame shows.
        Main m(Services{f.desktop, f.fs, f.store});
        m.startup({f.path("rows.htm")});
        m.show();
        // Resizes and layouts still waiting in the event queue are carried out here, before they
        // are counted.
        QApplication::processEvents();
        qApp->removeEventFilter(&watch);
        QCOMPARE(m.files_open(), 1);
        auto* w = qobject_cast<EditorWidget*>(m.current_form()->editor().widget());
        QVERIFY(w->isVisible());
        // Comparing with a list of one asks two things: the page was filled once, and at the width
        // the viewport has in the end.
        QCOMPARE(watch.filled_at, QList<int>{w->viewport()->width()});
        QCOMPARE(w->layout_width(), w->viewport()->width());
        QCOMPARE(watch.relayouts_after_fill, 0);
        // The page is plain ASCII with 2000 CR LF pairs; the editor holds one character for each
        // pair, so the text is 2000 shorter than the file.
        QCOMPARE(m.current_form()->editor().Text().size(), page.size() - 2000);
        QVERIFY(!m.current_form()->datachanged);
        m.close();
    }

    void typed_text_keeps_the_line_end_style() {
        MainFixture f;
        no_startup_document(f);
        Main& m = f.start();
        f.write("a.htm", "one\r\ntwo\r\n");
        m.open_document(f.path("a.htm"));
        EditorBuffer& e = f.current()->editor();
        QCOMPARE(e.Text(), QStringLiteral("one\ntwo\n"));
        // Offset 3 is the end of "one", in front of its break. The new break must reach the file
        // as CR LF, like the ones it was read with.
        e.setSelStart(3);
        e.setSelText(QStringLiteral("\nnew"));
        QVERIFY(f.current()->datachanged);
        QCOMPARE(f.caption(), f.path("a.htm") + " (Changed)");
        QVERIFY(m.do_save());
        QCOMPARE(f.read("a.htm"), QByteArray("one\r\nnew\r\ntwo\r\n"));
        QCOMPARE(f.caption(), f.path("a.htm"));
    }

    // Each break keeps its bytes through edits, so that version control shows the edited
    // lines only; breaks typed take the style most breaks have (a tie: the first break's).
    void edited_mixed_file_keeps_each_break() {
        MainFixture f;
        no_startup_document(f);
        Main& m = f.start();
        QByteArray page;
        for (int i = 0; i < 816; ++i) {
            page += "<li>item " + QByteArray::number(i) + "</li>" + (i % 7 == 0 ? "\r\n" : "\n");
        }
        f.write("m.htm", page);
        m.open_document(f.path("m.htm"));
        EditorBuffer& e = f.current()->editor();
        // A one-word edit on a CR LF line, with the keys.
        e.setSelStart(int(e.Text().indexOf(QStringLiteral("item 700"))));
        e.setSelLength(4);
        QTest::keyClicks(e.widget(), "line");
        QVERIFY(m.do_save());
        QByteArray expected = page;
        expected.replace("item 700<", "line 700<");
        QCOMPARE(f.read("m.htm"), expected);
        // A line typed after it: the line keeps its CR LF, the new one takes LF.
        e.setSelStart(int(e.Text().indexOf(QStringLiteral("line 700</li>")) + 13));
        QTest::keyClick(e.widget(), Qt::Key_Return);
        QTest::keyClicks(e.widget(), "<li>new</li>");
        QVERIFY(m.do_save());
        expected.replace("line 700</li>\r\n", "line 700</li>\r\n<li>new</li>\n");
        QCOMPARE(f.read("m.htm"), expected);
        // The whole text written again, as an undo does: nothing changes.
        e.setText(e.Text());
        // Writing the same text again must not make its breaks count as typed ones, or the CR LF
        // breaks would turn into LF.
        QVERIFY(m.do_save());
        QCOMPARE(f.read("m.htm"), expected);
    }

    void a_tie_of_styles_gives_typed_breaks_the_first_one() {
        MainFixture f;
        no_startup_document(f);
        Main& m = f.start();
        f.write("m.htm", "a\r\nb\nc");
        m.open_document(f.path("m.htm"));
        EditorBuffer& e = f.current()->editor();
        e.setSelStart(e.length());
        e.setSelText(QStringLiteral("\nd"));
        QVERIFY(m.do_save());
        QCOMPARE(f.read("m.htm"), QByteArray("a\r\nb\nc\r\nd"));
        e.setText(QStringLiteral("a\nb\nc"));
        QVERIFY(m.do_save());
        QCOMPARE(f.read("m.htm"), QByteArray("a\r\nb\nc"));
    }

    // A UTF-16 page holding an unpaired U+DC01 and a U+2028, edited in the editor.
    void a_utf16_page_keeps_what_stand_ins_look_like() {
        MainFixture f;
        no_startup_document(f);
        Main& m = f.start();
        // The literal is broken after \xFE because a hex escape runs on as long as hex digits
        // follow, and the "a" would be taken as one.
        f.write("w.htm", QByteArray("\xFF\xFE"
                                    "a\0\x01\xDC\x28\x20\x3D\xD8\x01\xDC",
                                    12));
        m.open_document(f.path("w.htm"));
        EditorBuffer& e = f.current()->editor();
        e.setSelStart(1);
        QTest::keyClicks(e.widget(), "b");
        QVERIFY(f.current()->datachanged);
        QVERIFY(m.do_save());
        // "b" is two bytes in UTF-16, so the file grows from 12 to 14 bytes and the rest stays
        // byte for byte.
        QCOMPARE(f.read("w.htm"), QByteArray("\xFF\xFE"
                                             "a\0b\0\x01\xDC\x28\x20\x3D\xD8\x01\xDC",
                                             14));
    }

    // The kind tells open_failures what to put at bad.htm; for "missing" no branch applies and
    // nothing is made there. The bytes matter only to "file" and "denied".
    void open_failures_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << "missing" << QByteArray() << "The file does not exist.";
        QTest::newRow("NUL bytes")
            << "file" << QByteArray("ab\0cd", 5) << "It holds NUL characters.";
        QTest::newRow("NUL in UTF-16") << "file"
                                       << QByteArray(
                                              "\xFF\xFE"
                                              "a\0\0\0",
                                              6)
                                       << "It holds NUL characters.";
        QTest::newRow("folder") << "folder" << QByteArray() << "It is a folder.";
        QTest::newRow("fifo") << "fifo" << QByteArray() << "It is not a regular file.";
        QTest::newRow("unreadable") << "denied" << QByteArray("x") << "Permission denied.";
    }
    void open_failures() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        MainFixture f;
        no_startup_document(f);
        Main& m = f.start();
        if (kind == "file" || kind == "denied") {
            f.write("bad.htm", bytes);
        } else if (kind == "folder") {
            QVERIFY(QDir(f.dir.path()).mkdir("bad.htm"));
        } else if (kind == "fifo") {
            // Without a writer, a plain read would wait for ever.
            QCOMPARE(::mkfifo(QFile::encodeName(f.path("bad.htm")).constData(), 0600), 0);
        }
        if (kind == "denied") {
            QFile::setPermissions(f.path("bad.htm"), QFile::WriteOwner);
            // Taking the read permission away does not stop root, so it is tried out first: if the
            // file opens all the same, the case cannot be set up and is skipped.
            if (QFile(f.path("bad.htm")).open(QIODevice::ReadOnly)) {
                QSKIP("permissions do not bind this user (running as root)");
            }
        }
        f.desktop.answer_message(kOk);
        m.open_document(f.path("bad.htm"));
        QCOMPARE(m.files_open(), 0);
        QCOMPARE(f.desktop.messages.size(), size_t(1));
        const Message& msg = f.desktop.messages[0];
        QCOMPARE(msg.text, "Unable to open " + f.path("bad.htm") + "\n" + reason);
        QCOMPARE(msg.title, QStringLiteral("File Error"));
        QCOMPARE(msg.icon, Icon::Information);
        QCOMPARE(msg.buttons, Buttons::Ok);
        // The number of the failed window is not reused.
        f.trigger("New");
        QCOMPARE(f.caption(), QStringLiteral("document2"));
        QCOMPARE(m.recent().recent_count(), 0);
    }

    void already_open_also_when_changed() {
        MainFixture f;
        no_startup_document(f);
        Main& m = f.start();
        f.write("a.htm", "x");
        m.open_document(f.path("a.htm"));
        QTest::keyClicks(f.current()->editor().widget(), "y");
        QCOMPARE(f.caption(), f.path("a.htm") + " (Changed)");
        f.desktop.answer_message(kOk);
        // Another spelling of the same file is the same file.
        m.open_document(f.dir.path() + "/./a.htm");
        QCOMPARE(m.files_open(), 1);
        // The open file is found under either spelling, but the message gives the path as it was
        // asked for, with "/./" in it.
        QCOMPARE(f.desktop.messages.back().text, "File " + f.dir.path() + "/./a.htm already open.");
        QCOMPARE(f.desktop.messages.back().title, QStringLiteral("Kalvane"));
        QCOMPARE(f.desktop.messages.back().icon, Icon::Information);
    }

    void open_dialog_remembers_folder_and_filter() {
        MainFixture f;
        no_startup_document(f);
        Main& m = f.start();
        f.write("notes.txt", "n");
        f.desktop.answer_open(f.path("notes.txt"));
        f.trigger("Openf");
        QCOMPARE(f.desktop.open_requests.size(), size_t(1));
        const FileRequest& r = f.desktop.open_requests[0];
        QCOMPARE(r.title, QStringLiteral("Open File"));
        QCOMPARE(r.filter, QStringLiteral("HTML Files|*.html;*.htm|CGI Script Files|*.cgi|"
                                          "Text Files|*.txt|All Files|*.*"));
        QCOMPARE(r.filter_index, 1);
        QCOMPARE(r.start_folder, QDir::homePath());
        QCOMPARE(m.prefs.initdir, f.dir.path());
        // The filter index counts from 1 and follows the extension of the chosen file: *.txt is in
        // the third pair of the filter string.
        QCOMPARE(m.prefs.filteridx, 3);
        QCOMPARE(m.files_open(), 1);
        // Cancel does nothing.
        f.desktop.answer_open(std::nullopt);
        f.trigger("Openf");
        QCOMPARE(f.desktop.open_requests[1].start_folder, f.dir.path());
        QCOMPARE(m.files_open(), 1);
    }

    void save_as_unnamed_and_overwrite_question() {
        MainFixture f;
        Main& m = f.start();
        QTest::keyClicks(f.current()->editor().widget(), "hello");
        f.write("taken.htm", "old");
        // No keeps the document as it was.
        f.desktop.answer_save(f.path("taken.htm"));
        f.desktop.answer_message(kNo);
        QVERIFY(!m.do_saveas(false));
        QCOMPARE(f.desktop.save_requests[0].preset_name, QStringLiteral("document1"));
        QCOMPARE(f.desktop.save_requests[0].title, QStringLiteral("Save File"));
        QCOMPARE(f.desktop.messages[0].text,
                 "File " + f.path("taken.htm") + " exists. OK to overwrite?");
        QCOMPARE(f.desktop.messages[0].title, QStringLiteral("Save File"));
        QCOMPARE(f.desktop.messages[0].buttons, Buttons::YesNoCancel);
        QCOMPARE(f.desktop.messages[0].icon, Icon::Question);
        QCOMPARE(f.read("taken.htm"), QByteArray("old"));
        QCOMPARE(f.caption(), QStringLiteral("document1 (Changed)"));
        // Yes writes it.
        f.desktop.answer_save(f.path("taken.htm"));
        f.desktop.answer_message(kYes);
        QVERIFY(m.do_saveas(false));
        QCOMPARE(f.read("taken.htm"), QByteArray("hello"));
        QCOMPARE(f.caption(), f.path("taken.htm"));
        QVERIFY(!f.current()->noname);
        QCOMPARE(m.prefs.recent_files[0], f.path("taken.htm"));
        f.desktop.verify_all_used();
    }

    void save_as_without_extension_gives_filter_four() {
        MainFixture f;
        Main& m = f.start();
        f.desktop.answer_save(f.path("document1"));
        QVERIFY(m.do_saveas(false));
        // A name without an extension fits none of the first three filters, which leaves All
        // Files, the fourth.
        QCOMPARE(m.prefs.filteridx, 4);
        QVERIFY(QFile::exists(f.path("document1")));
    }

    void failed_save_is_reported_and_keeps_the_change() {
        MainFixture f;
        no_startup_document(f);
        Main& m = f.start();
        f.write("a.htm", "old");
        m.open_document(f.path("a.htm"));
        QTest::keyClicks(f.current()->editor().widget(), "new ");
        // A folder now stands where the file was: no user, root included, can write it.
        QFile::remove(f.path("a.htm"));
        QVERIFY(QDir(f.dir.path()).mkdir("a.htm"));
        f.desktop.answer_message(kYes);  // changed by another program: overwrite; asked once
        // This Ok is for the error message, which comes after the overwrite question has been
        // answered with Yes.
        f.desktop.answer_message(kOk);
        QVERIFY(!m.do_save());
        QCOMPARE(f.desktop.messages.back().text,
                 "Unable to save " + f.path("a.htm") + "\nIt is a folder.");
        QCOMPARE(f.desktop.messages.back().title, QStringLiteral("File Error"));
        QCOMPARE(f.desktop.messages.back().icon, Icon::Information);
        QVERIFY(f.current()->datachanged);
        QCOMPARE(f.caption(), f.path("a.htm") + " (Changed)");
        // The close question's Yes with a failing save keeps the window.
        f.desktop.answer_message(kYes);
        f.desktop.answer_message(kOk);
        f.trigger("Close");
        QCOMPARE(m.files_open(), 1);
        // Save As onto a name that cannot be written keeps the old name and the change.
        f.desktop.answer_save(f.path("a.htm"));
        // This Yes is for the question about an existing name, the Ok after it for the failed
        // write.
        f.desktop.answer_message(kYes);
        f.desktop.answer_message(kOk);
        QVERIFY(!m.do_saveas(false));
        QCOMPARE(f.current()->filename, f.path("a.htm"));
        QVERIFY(f.current()->datachanged);
        f.desktop.verify_all_used();
    }

    void save_all_saves_changed_documents_and_returns() {
        MainFixture f;
        no_startup_document(f);
        Main& m = f.start();
        f.write("a.htm", "a");
        m.open_document(f.path("a.htm"));
        Child* named = f.current();
        QTest::keyClicks(named->editor().widget(), "1");
        f.trigger("New");
        Child* unnamed = f.current();
        QTest::keyClicks(unnamed->editor().widget(), "2");
        f.trigger("New");
        Child* third = f.current();
        // One answer is enough: the named document needs no name, and the third is unchanged and
        // left out.
        f.desktop.answer_save(std::nullopt);
        f.trigger("SaveAll");
        QCOMPARE(f.read("a.htm"), QByteArray("1a"));
        QVERIFY(!named->datachanged);
        QCOMPARE(f.desktop.save_requests.size(), size_t(1));
        QCOMPARE(f.desktop.save_requests[0].preset_name, unnamed->filename);
        QVERIFY(unnamed->datachanged);
        // Saving goes through the other documents, but the one that was current before has to be
        // current after.
        QCOMPARE(m.current_form(), third);
    }

    void recent_menu() {
        MainFixture f;
        no_startup_document(f);
        Main& m = f.start();
        QStringList paths;
        for (int i = 1; i <= 9; ++i) {
            const QString name = QStringLiteral("f%1.htm").arg(i);
            f.write(name, "x");
            paths << f.path(name);
            m.open_document(f.path(name));
        }
        QVERIFY(f.action("filediv(0)")->isVisible());
        for (int i = 0; i < 8; ++i) {
            QVERIFY(f.action(QStringLiteral("filelist(%1)").arg(i))->isVisible());
            // The list runs from the newest down: entry 0 is paths[8], the ninth file, and entry 7
            // is paths[1]. The first file has no visible entry in the menu, though the settings
            // still keep it in place 8.
            QCOMPARE(f.action(QStringLiteral("filelist(%1)").arg(i))->text(), paths[8 - i]);
        }
        QVERIFY(!f.action("filelist(8)")->isVisible());
        QCOMPARE(m.prefs.recent_files[8], paths[0]);
        // Opening the third from the menu leaves the list as it is.
        while (m.files_open() > 0) {
            // All documents are closed first, since choosing an open file would only bring the
            // "already open" message.
            m.do_close();
        }
        f.trigger("filelist(2)");
        QCOMPARE(f.caption(), paths[6]);
        QCOMPARE(m.prefs.recent_files[2], paths[6]);
        QCOMPARE(m.prefs.recent_files[0], paths[8]);
    }

    void dropped_files_open_as_documents() {
        MainFixture f;
        Main& m = f.start();
        f.write("dropped.htm", "<p>d</p>");
        auto* w = qobject_cast<EditorWidget*>(f.current()->editor().widget());
        QVERIFY(w);
        // The signal is emitted by hand in place of a real drag. The start-up document stays open,
        // so there are two.
        emit w->filesDropped({f.path("dropped.htm")});
        QCOMPARE(m.files_open(), 2);
        QCOMPARE(f.current()->editor().Text(), QStringLiteral("<p>d</p>"));
        QCOMPARE(f.caption(), f.path("dropped.htm"));
    }

    void recent_list_from_the_store() {
        MainFixture f;
        no_startup_document(f);
        // The keys must be in the store before start-up reads them. The test makes neither file:
        // the menu lists the stored names as they are.
        f.store.values["recent0"] = "/a.htm";
        f.store.values["recent1"] = "/b.htm";
        f.start();
        QVERIFY(f.action("filediv(0)")->isVisible());
        QCOMPARE(f.action("filelist(1)")->text(), QStringLiteral("/b.htm"));
        QVERIFY(!f.action("filelist(2)")->isVisible());
    }

    void command_line_names_and_wildcards() {
        MainFixture f;
        no_startup_document(f);
        QDir(f.dir.path()).mkdir("my pages");
        f.write("my pages/a.htm", "a");
        f.write("b.htm", "b");
        f.write("c.HTM", "c");
        f.write("d.txt", "d");
        f.write(".hidden.htm", "h");
        const QString old = QDir::currentPath();
        // The working folder belongs to the whole process: it is set before the start, as the
        // pattern is relative, and put back at the end for the tests that follow.
        QDir::setCurrent(f.dir.path());
        Main& m = f.start({"*.htm"});
        // The pattern takes b.htm and c.HTM, whatever the case of the extension, but not d.txt,
        // the hidden file, or a.htm in the folder below. c.HTM was opened last and so leads the
        // recent list.
        QCOMPARE(m.files_open(), 2);
        QCOMPARE(m.prefs.recent_files[0], f.path("c.HTM"));
        QCOMPARE(m.prefs.recent_files[1], f.path("b.htm"));
        // The parsing of a whole command-line text.
        f.desktop.answer_message(kOk);
        // The quotes hold the name with a space together, and the two spaces before b.htm make no
        // empty name. Two files are new and b.htm is already open, which uses up the Ok queued
        // above.
        m.open_command_line("\"" + f.path("my pages/a.htm") + "\" d.txt  b.htm");
        QCOMPARE(m.files_open(), 4);
        QCOMPARE(m.prefs.recent_files[0], f.path("d.txt"));
        QCOMPARE(m.prefs.recent_files[1], f.path("my pages/a.htm"));
        QCOMPARE(f.desktop.messages.back().text, "File " + f.path("b.htm") + " already open.");
        m.open_matching_files("nothing*.htm");
        QCOMPARE(m.files_open(), 4);
        QDir::setCurrent(old);
    }

    // The preload stands for the file only while the file is the one it read, and only for
    // the first open.
    void a_preload_is_taken_once_and_only_for_the_file_as_read() {
        MainFixture f;
        f.write("a.htm", "<p>caf\xc3\xa9</p>\r\n");
        f.write("b.htm", "<p>b</p>\n");
        FilePreload preload(f.fs);
        preload.start(f.path("a.htm"));
        // take comes straight after start, with no finish between, and must still give the whole
        // file.
        std::optional<LoadedFile> taken = preload.take(f.path("a.htm"));
        QVERIFY(taken && taken->ok);
        QCOMPARE(taken->decoded.text, QString::fromUtf8("<p>café</p>\n"));
        QVERIFY(taken->stamp == f.fs.stamp(f.path("a.htm")));
        QVERIFY(!preload.take(f.path("a.htm")));

        preload.start(f.path("a.htm"));
        // Asking for another file gives nothing and also uses up the preload, so a.htm is not
        // there on the next call either.
        QVERIFY(!preload.take(f.path("b.htm")));
        QVERIFY(!preload.take(f.path("a.htm")));

        preload.start(f.path("a.htm"));
        // finish makes sure the old bytes were read before the file is rewritten; the preload is
        // then out of date, and take has to notice that.
        preload.finish();
        f.write("a.htm", "<p>changed since</p>\r\n");
        QVERIFY(!preload.take(f.path("a.htm")));

        // A failed read is not handed over as a result with ok unset; take gives nothing at all.
        preload.start(f.path("missing.htm"));
        QVERIFY(!preload.take(f.path("missing.htm")));
    }

    void start_up_opens_the_preloaded_file_as_it_is_on_disk_data() {
        QTest::addColumn<bool>("changed");
        QTest::newRow("unchanged") << false;
        QTest::newRow("changed after it was read") << true;
    }
    void start_up_opens_the_preloaded_file_as_it_is_on_disk() {
        QFETCH(bool, changed);
        MainFixture f;
        no_startup_document(f);
        f.write("a.htm", "one\r\ntwo\r\n");
        // The preload is declared before the frame that is given a pointer to it, so it is
        // destroyed after that frame.
        FilePreload preload(f.fs);
        preload.start(f.path("a.htm"));
        preload.finish();
        if (changed) {
            f.write("a.htm", "one\r\ntwo\r\nthree\r\n");
        }
        Main m(Services{f.desktop, f.fs, f.store});
        // This has to come before startup, which opens the file.
        m.files().use_preload(&preload);
        m.startup({f.path("a.htm")});
        m.show();
        QCOMPARE(m.files_open(), 1);
        EditorBuffer& e = m.current_form()->editor();
        QCOMPARE(e.Text(), changed ? QString("one\ntwo\nthree\n") : QString("one\ntwo\n"));
        QVERIFY(!m.current_form()->datachanged);
        // Saved unchanged, it is written back as read; edited, in its own line-end style.
        QVERIFY(m.do_save());
        QCOMPARE(f.read("a.htm"),
                 changed ? QByteArray("one\r\ntwo\r\nthree\r\n") : QByteArray("one\r\ntwo\r\n"));
        e.setSelStart(0);
        e.setSelText("zero\n");
        QVERIFY(m.do_save());
        // The break typed after "zero" is written as CR LF, the style of the file in both cases.
        QVERIFY(f.read("a.htm").startsWith("zero\r\none\r\n"));
        m.close();
    }

    void a_command_line_name_stands_for_the_file_it_opens_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");  // relative to the test's folder; "" for none
        QTest::newRow("in the working folder") << "a.htm"
                                               << "a.htm";
        QTest::newRow("below it") << "sub/b.htm"
                                  << "sub/b.htm";
        // The dot stays in the expected name: the folder is put in front and the rest is not
        // tidied up.
        QTest::newRow("by its dot") << "./a.htm"
                                    << "./a.htm";
        QTest::newRow("absolute") << "<dir>/sub/b.htm"
                                  << "sub/b.htm";
        // A pattern may stand for several files, so it names none, even here where just a.htm
        // would match.
        QTest::newRow("a wildcard") << "*.htm"
                                    << "";
        QTest::newRow("a question mark") << "?.htm"
                                         << "";
        QTest::newRow("a folder") << "sub/"
                                  << "";
    }
    void a_command_line_name_stands_for_the_file_it_opens() {
        QFETCH(QString, name);
        QFETCH(QString, file);
        MainFixture f;
        no_startup_document(f);
        QDir(f.dir.path()).mkdir("sub");
        f.write("a.htm", "a");
        f.write("sub/b.htm", "b");
        const QString old = QDir::currentPath();
        QDir::setCurrent(f.dir.path());
        // <dir> is filled in here because the folder belongs to the fixture and is not known to
        // the data function.
        name.replace("<dir>", f.dir.path());
        const QString named = Files::file_named(f.fs, name);
        QCOMPARE(named, file.isEmpty() ? QString() : f.dir.path() + "/" + file);
        if (!named.isEmpty()) {
            // The very name open_matching_files opens the file by, so the preload is taken.
            Main& m = f.start({name});
            QCOMPARE(m.files_open(), 1);
            QCOMPARE(m.current_form()->filename, named);
        }
        QDir::setCurrent(old);
    }
};

QTEST_MAIN(DocumentFilesTest)
#include "test_document_files.moc"
