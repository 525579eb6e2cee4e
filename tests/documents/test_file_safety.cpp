// Pages keep every byte: encodings, line breaks, special characters, changes made by other
// programs, and files that cannot be opened.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "app/main_window.h"
#include "documents/child.h"
#include "documents/document.h"
#include "documents/editing.h"
#include "documents/file_loading.h"
#include "editor/editor_buffer.h"
#include "platform/system_memory.h"
#include "rtf/editor_buffer_rtf.h"
#include "support/main_fixture.h"

using namespace kalvane;

namespace {

// How a failed save names the reason: "File too large."
QString errno_sentence(int e) {
    // The system's wording depends on the platform and locale, so the expected text is built from
    // the same source instead of being spelled out.
    return QString::fromLocal8Bit(std::strerror(e)) + '.';
}

// Must run before start(). With no empty startup page, the count of open files and the current
// document depend on the test's own files alone.
void no_startup_document(MainFixture& f) {
    f.store.values["NewDocAtStartup"] = "False";
}

// Types text at the very start of the current document, as a user would.
void type_at_start(MainFixture& f, const QString& text) {
    EditorBuffer& e = f.current()->editor();
    // Set once: the caret moves on with each character, so "my " typed into "old dirty" gives "my
    // old dirty".
    e.setSelStart(0);
    for (const QChar c : text) {
        // The character travels as the text of the event, so one without a key of its own, such as
        // an arrow, can be typed too. sendEvent delivers at once, and the text is in place when
        // the loop ends.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(e.widget(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(e.widget(), &release);
    }
}

// The frame loses the activation to another program and gets it back.
void reactivate(MainFixture& f) {
    // Activating a window that is already active changes nothing, so the activation has to be
    // taken away first.
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(&f.main());
    // Lets work that was queued by the activation run before the caller checks the result.
    QTest::qWait(1);
}

// Another program rewrites a file: the size or the time (to the nanosecond) tells.
void rewrite_from_outside(MainFixture& f, const QString& name, const QByteArray& bytes) {
    f.write(name, bytes);
    const QByteArray native = QFile::encodeName(f.path(name));
    // The first entry is the access time, the second the modification time: a fixed moment in 2001
    // plus 123 nanoseconds. It makes a rewrite of equal length, such as "old clean" to "new
    // clean", differ from the file as opened. A second call for the same file sets the same time
    // again, so its content must then differ in length.
    struct timespec times[2] = {{0, UTIME_NOW}, {1'000'000'000, 123}};
    utimensat(AT_FDCWD, native.constData(), times, 0);
}

}  // namespace

class FileSafetyTest : public QObject {
    Q_OBJECT
  private slots:
    void stray_byte_in_utf8_page_is_kept() {
        MainFixture f;
        no_startup_document(f);
        Main& m = f.start();
        QByteArray line =
            "<p>Gr\xC3\xBC\xC3\x9F"
            "e aus K\xC3\xB6ln</p>\n";
        QByteArray bytes;
        // Puts the stray byte some three million bytes into the file, where a look at the
        // beginning alone would not find it.
        while (bytes.size() < 3'000'000) {
            bytes += line;
        }
        bytes += "<p>caf\xE9</p>\n";
        for (int i = 0; i < 10; ++i) {
            bytes += line;
        }
        f.write("big.htm", bytes);
        f.desktop.answer_message(kOk);
        m.open_document(f.path("big.htm"));
        QCOMPARE(m.files_open(), 1);
        QCOMPARE(f.desktop.messages.size(), size_t(1));
        const Message& msg = f.desktop.messages[0];
        // Every line ends in a line feed and ten good lines follow the bad one. With 25 bytes a
        // line, 120,000 lines come first, so there are 120,011 line feeds and the bad line is
        // number 120,001.
        const int line_no = int(bytes.count('\n')) - 10;
        QCOMPARE(msg.text, f.path("big.htm") +
                               QStringLiteral(" is not valid UTF-8 in 1 places (first on line %1); "
                                              "those bytes are shown as boxes and saved unchanged.")
                                   .arg(line_no));
        QCOMPARE(msg.title, QStringLiteral("Kalvane"));
        QCOMPARE(msg.icon, Icon::Information);
        QCOMPARE(msg.buttons, Buttons::Ok);
        EditorBuffer& e = f.current()->editor();
        QVERIFY(e.Text().startsWith(QString::fromUtf8("<p>Grüße aus Köln</p>")));
        // The byte E9 is held as the lone surrogate 0xDC00 + 0xE9. Valid UTF-8 never decodes to
        // such a character, so saving can tell it from real text and write the byte back.
        QVERIFY(e.Text().contains(QString("caf") + QChar(0xDCE9)));
        type_at_start(f, QString::fromUtf8("→"));
        QVERIFY(m.do_save());
        // Compares the whole file: the three bytes of the arrow in front, and everything after
        // them as it was, stray byte included.
        QCOMPARE(f.read("big.htm"), "\xE2\x86\x92" + bytes);
        // Still the one message from opening; the save asked nothing.
        QCOMPARE(f.desktop.messages.size(), size_t(1));
    }

    void single_byte_page_asks_before_gaining_utf8_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("written");  // empty: nothing written
        QTest::addColumn<QString>("charset");
        // In windows-1252 the byte E9 is é, and the arrow that the test types has no byte at all.
        // That forces the question.
        const QByteArray w =
            "<meta http-equiv=\"Content-Type\" content=\"text/html; "
            "charset=windows-1252\">caf\xE9";
        // Yes converts the whole page, not just the new character: é grows from E9 to C3 A9, and
        // the declaration is changed to match.
        QTest::newRow("1252 yes updates the declaration")
            << "a.htm" << w << int(kYes)
            << QByteArray(
                   "\xE2\x86\x92<meta http-equiv=\"Content-Type\" content=\"text/html; "
                   "charset=UTF-8\">caf\xC3\xA9")
            << "windows-1252";
        // 8594 is the arrow's code point, U+2192, in decimal. The rest of the page keeps its bytes
        // and its declaration.
        QTest::newRow("1252 no writes a reference")
            << "a.htm" << w << int(kNo) << ("&#8594;" + w) << "windows-1252";
        QTest::newRow("1252 cancel writes nothing")
            << "a.htm" << w << int(kCancel) << QByteArray() << "windows-1252";
        // Plain text has no character references to fall back on, so the choice is UTF-8 or
        // nothing, answered with OK. With no declaration in the file, the charset name comes from
        // the program, hence the capital W.
        QTest::newRow("undeclared 1252 text file") << "a.txt" << QByteArray("caf\xE9") << int(kOk)
                                                   << QByteArray(
                                                          "\xE2\x86\x92"
                                                          "caf\xC3\xA9")
                                                   << "Windows-1252";
        QTest::newRow("declared iso-8859-2 no")
            << "b.html" << QByteArray("<meta charset=\"ISO-8859-2\">\xB1") << int(kNo)
            << QByteArray("&#8594;<meta charset=\"ISO-8859-2\">\xB1") << "ISO-8859-2";
        // B1 is ą in ISO-8859-2, which is C4 85 in UTF-8. Reading it as windows-1252 would give ±
        // and other bytes.
        QTest::newRow("declared iso-8859-2 yes")
            << "b.html" << QByteArray("<meta charset=\"ISO-8859-2\">\xB1") << int(kYes)
            << QByteArray("\xE2\x86\x92<meta charset=\"UTF-8\">\xC4\x85") << "ISO-8859-2";
    }
    void single_byte_page_asks_before_gaining_utf8() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, answer);
        QFETCH(QByteArray, written);
        QFETCH(QString, charset);
        MainFixture f;
        no_startup_document(f);
        Main& m = f.start();
        f.write(name, bytes);
        m.open_document(f.path(name));
        type_at_start(f, QString::fromUtf8("→"));
        f.desktop.answer_message(answer);
        // Cancel is the one answer that makes the save report failure; writing references instead
        // counts as saved.
        QCOMPARE(m.do_save(), answer != kCancel);
        const Message& msg = f.desktop.messages.back();
        QCOMPARE(msg.text, f.path(name) + " was read as " + charset +
                               ", which cannot hold some characters you added. Save it as UTF-8?");
        QCOMPARE(msg.title, QStringLiteral("Kalvane"));
        QCOMPARE(msg.icon, Icon::Question);
        // The No button stands for writing references, so it is offered for pages and left out for
        // the text file.
        QCOMPARE(msg.buttons, name.endsWith(".txt") ? Buttons::OkCancel : Buttons::YesNoCancel);
        // An empty entry in the table means that the file must still hold its original bytes.
        QCOMPARE(f.read(name), written.isEmpty() ? bytes : written);
        // After Cancel the edit is still unsaved, so the document must stay marked as changed.
        QCOMPARE(f.current()->document().datachanged(), answer == kCancel);
        f.desktop.verify_all_used();
    }

    void other_encodings_round_trip_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("after_edit");
        // The lengths are given because the zero bytes inside would otherwise end the literal
        // early. The typed character goes after the byte order mark and takes two bytes, so 10
        // become 12.
        QTest::newRow("utf-16 le") << QByteArray("\xFF\xFE<\0p\0>\0\n\0", 10) << "x"
                                   << QByteArray("\xFF\xFEx\0<\0p\0>\0\n\0", 12);
        // Carriage return and line feed are two bytes each here. Both must survive as a pair, in
        // big-endian order.
        QTest::newRow("utf-16 be crlf") << QByteArray("\xFE\xFF\0a\0\r\0\n", 8) << "y"
                                        << QByteArray("\xFE\xFF\0y\0a\0\r\0\n", 10);
        // This byte order mark begins with FF FE, which is also the whole mark of UTF-16 LE. The
        // longer one has to be recognised first, or the page would be read as UTF-16 with NULs in
        // it.
        QTest::newRow("utf-32 le") << QByteArray("\xFF\xFE\0\0z\0\0\0", 8) << "q"
                                   << QByteArray("\xFF\xFE\0\0q\0\0\0z\0\0\0", 12);
        // The typed letter exists in KOI8-R as C1, so it is saved as that one byte and no question
        // about UTF-8 comes up.
        QTest::newRow("koi8-r") << QByteArray("<meta charset=koi8-r>\xC1\xC2")
                                << QString::fromUtf8("а")
                                << QByteArray("\xC1<meta charset=koi8-r>\xC1\xC2");
        // These are U+2028, U+2029, U+FDD0 and U+FDD1. Qt's text document uses them itself for
        // line, paragraph and frame boundaries, and its plain text turns them into line feeds, so
        // they need special care to come back as they were.
        QTest::newRow("separators and frame marks") << QByteArray(
                                                           "a\xE2\x80\xA8"
                                                           "b\xE2\x80\xA9"
                                                           "c\xEF\xB7\x90"
                                                           "d\xEF\xB7\x91\n")
                                                    << "x"
                                                    << QByteArray(
                                                           "xa\xE2\x80\xA8"
                                                           "b\xE2\x80\xA9"
                                                           "c\xEF\xB7\x90"
                                                           "d\xEF\xB7\x91\n");
        // One lone carriage return against a thousand line feeds. Choosing a single line break for
        // the whole file would rewrite it.
        QByteArray script = "#!/bin/sh\r";
        for (int i = 0; i < 1000; ++i) {
            script += "echo " + QByteArray::number(i) + "\n";
        }
        // An edit elsewhere leaves each break as it was.
        QTest::newRow("stray cr in an lf script") << script << "#" << ("#" + script);
    }
    void other_encodings_round_trip() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, typed);
        QFETCH(QByteArray, after_edit);
        MainFixture f;
        no_startup_document(f);
        Main& m = f.start();
        f.write("p.htm", bytes);
        m.open_document(f.path("p.htm"));
        QCOMPARE(m.files_open(), 1);
        // Guards against the editor showing more or fewer lines than the file has, for example by
        // splitting at a separator character.
        QCOMPARE(f.current()->editor().Text().count(u'\n'),
                 decode_text_file(bytes)->text.count(u'\n'));
        // Saving without an edit must give back the very same bytes.
        QVERIFY(m.do_save());
        QCOMPARE(f.read("p.htm"), bytes);
        // The second save differs from the first by one character at the front, so any other
        // difference comes from the encoding or the line breaks.
        type_at_start(f, typed);
        QVERIFY(m.do_save());
        QCOMPARE(f.read("p.htm"), after_edit);
        f.desktop.verify_all_used();
    }

    void nul_never_enters_a_document() {
        MainFixture f;
        Main& m = f.start();
        EditorBuffer& e = f.current()->editor();
        // Paste through the frame's command.
        f.desktop.clipboard = QString("a") + QChar(0) + "b";
        m.editing().do_paste();
        // The NUL is dropped and the text on both sides of it is kept; cutting the string at the
        // NUL would leave just "a".
        QCOMPARE(e.Text(), QStringLiteral("ab"));
        // A custom command or any tag insertion.
        m.process_tag(QString("<B>") + QChar(0) + "|</B>");
        QCOMPARE(e.Text(), QStringLiteral("ab<B></B>"));
        // Paste and drop through the editor itself, plain and rich.
        auto* plain = new QMimeData;
        plain->setText(QString("c") + QChar(0) + "d");
        // The clipboard takes ownership of the data object, so none of the three made in this test
        // is deleted here.
        QApplication::clipboard()->setMimeData(plain);
        // Moves out of the tag pair, so that the pasted text follows it and the expected strings
        // simply grow at the end.
        e.setSelStart(e.length());
        e.widget()->paste();
        QCOMPARE(e.Text(), QStringLiteral("ab<B></B>cd"));
        auto* rich = new QMimeData;
        // The NUL sits inside the markup, so the parsed HTML has to be filtered as well as plain
        // text.
        rich->setHtml(QString("<b>e") + QChar(0) + "f</b>");
        QApplication::clipboard()->setMimeData(rich);
        e.widget()->paste();
        QCOMPARE(e.Text(), QStringLiteral("ab<B></B>cdef"));
        auto* rtf = new QMimeData;
        rtf->setData("text/rtf", "{\\rtf1 g\\'00h\\u0?i}");
        QApplication::clipboard()->setMimeData(rtf);
        e.widget()->paste();
        QCOMPARE(e.Text(), QStringLiteral("ab<B></B>cdefghi"));
        // RTF written into the selection (the import of an RTF file).
        e.setSelStart(e.length());
        setSelRTF(e, "{\\rtf1 j\\'00k}");
        QCOMPARE(e.Text(), QStringLiteral("ab<B></B>cdefghijk"));
        // So what is saved opens again.
        f.desktop.answer_save(f.path("n.htm"));
        QVERIFY(m.do_saveas(false));
        // Checks the bytes on disk, because a NUL in the file could make it unreadable as text the
        // next time.
        QVERIFY(!f.read("n.htm").contains('\0'));
    }

    void overwrite_question_when_changed_on_disk() {
        MainFixture f;
        no_startup_document(f);
        Main& m = f.start();
        f.write("a.htm", "mine");
        m.open_document(f.path("a.htm"));
        type_at_start(f, "1");
        // Both the length and the time now differ from what was noted at opening.
        rewrite_from_outside(f, "a.htm", "theirs");
        const QString question =
            "The file " + f.path("a.htm") +
            " was changed by another program since it was opened. Overwrite it?";
        // No leaves disk and document as they are.
        f.desktop.answer_message(kNo);
        QVERIFY(!m.do_save());
        QCOMPARE(f.desktop.messages.back().text, question);
        QCOMPARE(f.desktop.messages.back().buttons, Buttons::YesNo);
        QCOMPARE(f.desktop.messages.back().title, QStringLiteral("Kalvane"));
        QCOMPARE(f.read("a.htm"), QByteArray("theirs"));
        // A refused save must not clear the changed mark, or the edit could be lost on closing.
        QVERIFY(f.current()->document().datachanged());
        QCOMPARE(f.current()->editor().Text(), QStringLiteral("1mine"));
        // Yes overwrites; the next save knows the file as written and asks nothing.
        f.desktop.answer_message(kYes);
        QVERIFY(m.do_save());
        QCOMPARE(f.read("a.htm"), QByteArray("1mine"));
        type_at_start(f, "2");
        QVERIFY(m.do_save());
        // The second character is typed in front of the first, hence "21" and not "12".
        QCOMPARE(f.read("a.htm"), QByteArray("21mine"));
        f.desktop.verify_all_used();
    }

    void activation_reloads_or_asks() {
        MainFixture f;
        no_startup_document(f);
        Main& m = f.start();
        f.write("clean.htm", "old clean");
        f.write("dirty.htm", "old dirty");
        f.write("gone.htm", "gone");
        m.open_document(f.path("clean.htm"));
        Child* clean = f.current();
        m.open_document(f.path("dirty.htm"));
        Child* dirty = f.current();
        type_at_start(f, "my ");
        m.open_document(f.path("gone.htm"));
        Child* gone = f.current();

        // Same length as the old text, so the modification time alone gives the change away.
        rewrite_from_outside(f, "clean.htm", "new clean");
        rewrite_from_outside(f, "dirty.htm", "new dirty");
        QFile::remove(f.path("gone.htm"));
        // One answer is enough for three altered files, because the edited document is the only
        // one that has to ask.
        f.desktop.answer_message(kNo);
        // Attached after the files are opened, so it counts just the caption changes that the
        // reload causes.
        QSignalSpy clean_caption(&clean->document(), &Document::caption_changed);
        reactivate(f);
        // The unchanged document reloaded silently, not shown changed even for a moment; the
        // changed one asked.
        QCOMPARE(clean->editor().Text(), QStringLiteral("new clean"));
        QVERIFY(!clean->document().datachanged());
        QCOMPARE(clean_caption.count(), 0);
        QCOMPARE(f.desktop.messages.size(), size_t(1));
        QCOMPARE(f.desktop.messages[0].text,
                 f.path("dirty.htm") +
                     " was changed by another program. Reload it and lose your changes?");
        QCOMPARE(f.desktop.messages[0].buttons, Buttons::YesNo);
        QCOMPARE(dirty->editor().Text(), QStringLiteral("my old dirty"));
        // With its file deleted the document is the last copy of the text. It is marked as changed
        // without a message, so that closing it does not lose the text unnoticed.
        QVERIFY(gone->document().datachanged());
        QCOMPARE(gone->windowTitle(), f.path("gone.htm") + " (Changed)");
        // Asked once per change: the same change does not ask again.
        reactivate(f);
        QCOMPARE(f.desktop.messages.size(), size_t(1));
        // A further change asks again; Yes reloads.
        rewrite_from_outside(f, "dirty.htm", "newer dirty");
        // The helper gives this rewrite the same time as the one before. What tells is the length,
        // 11 bytes against 9.
        f.desktop.answer_message(kYes);
        reactivate(f);
        QCOMPARE(f.desktop.messages.size(), size_t(2));
        QCOMPARE(dirty->editor().Text(), QStringLiteral("newer dirty"));
        QVERIFY(!dirty->document().datachanged());
        // A reload is one undo step.
        m.set_current_form(clean);
        // Undo works on the current document, so set_current_form has to come first.
        m.editing().do_undo();
        QCOMPARE(clean->editor().Text(), QStringLiteral("old clean"));
        m.set_current_form(dirty);
        m.editing().do_undo();
        // Undo after the reload brings back the user's edited text, not the file's earlier
        // content. Answering Yes by mistake can therefore be taken back.
        QCOMPARE(dirty->editor().Text(), QStringLiteral("my old dirty"));
        f.desktop.verify_all_used();
    }

    void save_onto_a_name_now_a_link_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link to another file") << "other";
        QTest::newRow("dangling link") << "dangling";
        // Size, time and identity are the file's as opened: only the link tells.
        QTest::newRow("link to the page's own file, moved away") << "moved";
    }
    // The page's name became a symbolic link after it was opened: Save asks, naming the link;
    // Cancel writes nothing, Save puts the page in the link's place and leaves what the link
    // leads to as it was.
    void save_onto_a_name_now_a_link() {
        // The three kinds differ in what the link leads to; the question, the answers and the
        // saved result are the same for all.
        QFETCH(QString, kind);
        MainFixture f;
        no_startup_document(f);
        Main& m = f.start();
        QVERIFY(QDir(f.dir.path()).mkdir("elsewhere"));
        f.write("a.htm", "mine");
        m.open_document(f.path("a.htm"));
        type_at_start(f, "1");
        const QString page = f.path("a.htm");
        const QString target = f.path("elsewhere/t.htm");
        if (kind == "moved") {
            // Renaming keeps the file's identity, size and time. Looking through the link would
            // therefore show the file exactly as it was opened, and the save has to look at the
            // name itself.
            QVERIFY(QFile::rename(page, target));
        } else {
            // For the dangling kind nothing is created at the target, so the link made below leads
            // nowhere.
            QVERIFY(QFile::remove(page));
            if (kind == "other") {
                f.write("elsewhere/t.htm", "theirs");
            }
        }
        // The first argument is what the link points to, the second the name it gets.
        QVERIFY(QFile::link(target, page));
        const QByteArray theirs = kind == "moved" ? "mine" : "theirs";
        // Run again after each save. For a dangling link the target must still not exist, since
        // writing through the link would create it.
        const auto target_kept = [&] {
            return kind == "dangling" ? !QFileInfo::exists(target)
                                      : f.read("elsewhere/t.htm") == theirs;
        };

        f.desktop.answer_message(kCancel);
        QVERIFY(!m.do_save());
        const Message& q = f.desktop.messages.back();
        QCOMPARE(q.text, page + " is now a link to " + target + ". Save writes the page to " +
                             page + " itself, replacing the link; Cancel keeps both.");
        QCOMPARE(q.buttons, Buttons::SaveCancel);
        QCOMPARE(q.icon, Icon::Exclamation);
        // Cancel leaves the link itself in place, not just the file behind it.
        QCOMPARE(QFileInfo(page).symLinkTarget(), target);
        QVERIFY(target_kept());
        QVERIFY(f.current()->document().datachanged());

        // This answer stands for the Save button of the Save and Cancel pair.
        f.desktop.answer_message(kOk);
        QVERIFY(m.do_save());
        // Reading a.htm alone could not tell a replaced link from one written through, so the kind
        // of entry is checked first.
        QVERIFY(!QFileInfo(page).isSymLink());
        QCOMPARE(f.read("a.htm"), QByteArray("1mine"));
        QVERIFY(target_kept());
        // The listing includes hidden files, so a leftover temporary file would show up. The
        // folder "elsewhere" is not listed because it is not a file.
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.htm"});
        // From now on the page's own file again: a save asks nothing.
        type_at_start(f, "2");
        QVERIFY(m.do_save());
        QCOMPARE(f.read("a.htm"), QByteArray("21mine"));
        QVERIFY(target_kept());
        f.desktop.verify_all_used();
    }

    // A page whose name became a link is never read through on activation, changed or not:
    // nothing is reloaded or asked, and the document, now the page's only copy, is changed. A
    // link that was there at open is followed as before.
    void activation_never_reads_through_a_new_link() {
        MainFixture f;
        no_startup_document(f);
        Main& m = f.start();
        QVERIFY(QDir(f.dir.path()).mkdir("elsewhere"));
        f.write("clean.htm", "old clean");
        f.write("dirty.htm", "old dirty");
        f.write("elsewhere/v.htm", "old via");
        // This link exists before the page is opened, unlike the two made later, and must go on
        // being followed.
        QVERIFY(QFile::link(f.path("elsewhere/v.htm"), f.path("via.htm")));
        m.open_document(f.path("clean.htm"));
        Child* clean = f.current();
        m.open_document(f.path("dirty.htm"));
        Child* dirty = f.current();
        type_at_start(f, "my ");
        m.open_document(f.path("via.htm"));
        Child* via = f.current();

        f.write("elsewhere/other.htm", "other");
        for (const char* name : {"clean.htm", "dirty.htm"}) {
            // The name has to be free first, because QFile::link does not replace an existing
            // file.
            QVERIFY(QFile::remove(f.path(name)));
            QVERIFY(QFile::link(f.path("elsewhere/other.htm"), f.path(name)));
        }
        // Rewrites the file behind the link. Old and new text have the same length, so the time is
        // what makes the document reload.
        rewrite_from_outside(f, "elsewhere/v.htm", "new via");
        reactivate(f);
        // Not even the edited document asks: reloading would bring in a different file's text.
        QVERIFY(f.desktop.messages.empty());
        QCOMPARE(clean->editor().Text(), QStringLiteral("old clean"));
        // This document was never edited. It is marked as changed because its own file is gone and
        // no other copy of the text is left.
        QVERIFY(clean->document().datachanged());
        QCOMPARE(clean->windowTitle(), f.path("clean.htm") + " (Changed)");
        QCOMPARE(dirty->editor().Text(), QStringLiteral("my old dirty"));
        QVERIFY(dirty->document().datachanged());
        QCOMPARE(via->editor().Text(), QStringLiteral("new via"));
        QVERIFY(!via->document().datachanged());
        // The link changing again asks nothing either.
        f.write("elsewhere/other.htm", "other, longer");
        // The file behind both links has grown, which a check that follows links would take for a
        // change to the pages.
        reactivate(f);
        QVERIFY(f.desktop.messages.empty());
        QCOMPARE(clean->editor().Text(), QStringLiteral("old clean"));
    }

    // A save the disk cannot take says why on its second line, as a failed open does, and
    // leaves the file and the folder as they were.
    void failed_save_gives_the_reason() {
        MainFixture f;
        no_startup_document(f);
        Main& m = f.start();
        f.write("a.htm", "old");
        m.open_document(f.path("a.htm"));
        // Far more than the 4096 bytes allowed below, so the write is bound to fail.
        f.current()->editor().setText(QString(100000, u'n'));
        rlimit old_limit{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
        rlimit small = old_limit;
        // Lowers the soft limit alone. A hard limit, once lowered, could not be raised again
        // without privileges.
        small.rlim_cur = 4096;
        // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored the write fails with EFBIG instead, and the program can report it.
        auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        f.desktop.answer_message(kOk);
        const bool saved = m.do_save();
        // The limit and the handler are restored before any check on the result, because a failing
        // QVERIFY returns at once and would leave them set for the tests that follow.
        setrlimit(RLIMIT_FSIZE, &old_limit);
        std::signal(SIGXFSZ, old_handler);
        QVERIFY(!saved);
        QCOMPARE(f.desktop.messages.back().text,
                 "Unable to save " + f.path("a.htm") + "\n" + errno_sentence(EFBIG));
        // The old content is whole, so the failed write never touched the file itself.
        QCOMPARE(f.read("a.htm"), QByteArray("old"));
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.htm"});
        QVERIFY(f.current()->document().datachanged());
    }

    // Hard links are written in place; a write that fails part way puts the file back and says so.
    void failed_save_in_place_is_put_back_and_told() {
        MainFixture f;
        no_startup_document(f);
        Main& m = f.start();
        const QByteArray old_content(1000, 'o');
        f.write("a.htm", old_content);
        // Two names for one file. Saving by renaming a new file over a.htm would leave b.htm with
        // the old text.
        QCOMPARE(::link(QFile::encodeName(f.path("a.htm")).constData(),
                        QFile::encodeName(f.path("b.htm")).constData()),
                 0);
        m.open_document(f.path("a.htm"));
        f.current()->editor().setText(QString(100000, u'n'));
        rlimit old_limit{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
        rlimit small = old_limit;
        small.rlim_cur = 4096;
        auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        f.desktop.answer_message(kOk);
        const bool saved = m.do_save();
        setrlimit(RLIMIT_FSIZE, &old_limit);
        std::signal(SIGXFSZ, old_handler);
        QVERIFY(!saved);
        // The extra sentence matters here because an in-place write does alter the file before it
        // fails, unlike a save through a separate file.
        QCOMPARE(f.desktop.messages.back().text, "Unable to save " + f.path("a.htm") + "\n" +
                                                     errno_sentence(EFBIG) +
                                                     " The file was put back as it was.");
        // The old content is 1000 bytes, below the 4096 limit, so it can be written back while the
        // limit is still in force.
        QCOMPARE(f.read("a.htm"), old_content);
        QVERIFY(f.current()->document().datachanged());
        // Once it can be written, both names see the new text.
        QVERIFY(m.do_save());
        // Read through the name that was not saved to, which shows that both names still belong to
        // one file.
        QCOMPARE(f.read("b.htm"), QByteArray(100000, 'n'));
    }

    void too_large_file_is_refused_before_loading() {
        const qint64 available = available_memory_bytes();
        // Without a figure for free memory there is no size that is sure to be too large, so the
        // test is skipped.
        if (available <= 0) {
            QSKIP("no MemAvailable on this system");
        }
        MainFixture f;
        no_startup_document(f);
        Main& m = f.start();
        // Sparse: it takes no room on the disk.
        const qint64 size = available / kEditorBytesPerByte + (64 << 20);
        {
            // Growing the file with resize gives it its length without writing data. The size is
            // the largest that would fit in memory plus 64 MB, so that a little memory freed in
            // the meantime does not make it fit. The block closes the file before it is opened as
            // a page.
            QFile file(f.path("huge.htm"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(size));
        }
        f.desktop.answer_message(kOk);
        m.open_document(f.path("huge.htm"));
        // The refusal leaves no empty document window behind.
        QCOMPARE(m.files_open(), 0);
        const QString text = f.desktop.messages.back().text;
        QVERIFY2(text.startsWith("Unable to open " + f.path("huge.htm") + "\nIt is too large ("),
                 qPrintable(text));
        QVERIFY(text.endsWith(" MB)."));
        // Takes the number between the bracket and the next space, so "(4768 MB)." gives 4768.
        const qint64 mb = text.section('(', 1).section(' ', 0, 0).toLongLong();
        // The division drops the fraction while the message may round, so a difference of one is
        // allowed. For 5,000,000,000 bytes, which is 4768.4 MB, anything from 4767 to 4769 passes.
        QVERIFY(qAbs(mb - size / (1 << 20)) <= 1);
    }
};

QTEST_MAIN(FileSafetyTest)
#include "test_file_safety.moc"
