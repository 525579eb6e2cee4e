// Typing into the real editor widget after every command that brings paragraph formats into a
// page: each Return must make a line break, whatever formats the command left behind.

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "convert/converter.h"
#include "convert/post_office.h"
#include "editor/editor_buffer.h"
#include "fake_convert_host.h"
#include "platform/progress_window.h"
#include "rtf/editor_buffer_rtf.h"
#include "support/racing_clock.h"

using namespace kalvane;

namespace {

// The data folder is a compile-time string joined to the name. A file that cannot be opened ends
// the whole run, since empty bytes in its place would leave nothing to import.
QByteArray sample(const QString& name) {
    QFile f(QStringLiteral(KALVANE_TEST_DATA "/rtf/") + name);
    if (!f.open(QIODevice::ReadOnly)) {
        qFatal("no sample %s", qPrintable(name));
    }
    return f.readAll();
}

// Centred and right-aligned paragraphs, an indented one and an empty one: every kind of
// paragraph format the RTF reader gives.
const QByteArray kFormatted =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 "
    "{\\qc Name\\tab Age\\par}{\\qr Bob\\tab 42\\par}{\\li720\\fi-360 Ann\\tab 37\\par}"
    "{\\qc\\par}}";

struct Frame {
    FakeConvertHost f;
    FakeConvertHost* m = &f;
    EditorBuffer& ed() { return f.current->editor(); }
    // What the File menu's import items do.
    void import(const QString& item) {
        // The item is looked up by its exact spelling. A name that matches no row imports nothing,
        // so the names in after_import_data have to agree with these.
        static const struct {
            const char* item;
            const char* title;
            int kind;
        } items[] = {{"ImportTable", "Import RTF Formatted Table File", kToTable},
                     {"ImportText", "Import RTF Formatted Text File", kToText},
                     {"ImportOutline", "Import RTF Formatted Outline", kToOutline}};
        for (const auto& i : items) {
            if (item == QLatin1String(i.item)) {
                f.converter.import_rtf(QString::fromLatin1(i.title), i.kind);
            }
        }
    }

    QWidget* widget() { return ed().widget(); }
    // The text with "a", Return, Return, "b" typed at offset, as keys on the editor widget.
    QString type_at(int offset) {
        // The caret is set after the window and the editor have the focus, so that it is at offset
        // when the first key arrives. The typed characters stay in the page for the caller to deal
        // with.
        QApplication::setActiveWindow(&f.window);
        ed().SetFocus();
        ed().setSelStart(offset);
        QTest::keyClick(widget(), Qt::Key_A);
        QTest::keyClick(widget(), Qt::Key_Return);
        QTest::keyClick(widget(), Qt::Key_Return);
        QTest::keyClick(widget(), Qt::Key_B);
        return ed().Text();
    }
    // Types at the end and at every empty line of the page, each on a fresh copy of it, and
    // checks that each time the four keys made "a\n\nb".
    void check_typing(const char* after) {
        // Every offset below is worked out once, from this text. That holds only because each pass
        // ends with the page equal to it again, which the last comparison checks.
        const QString text = ed().Text();
        QList<int> places{int(text.size())};
        // The search goes on from i + 1, not i + 2, so that overlapping pairs count: in "a\n\n\nb"
        // the matches at 1 and 2 give the places 2 and 3, both of them empty lines.
        for (qsizetype i = text.indexOf(QStringLiteral("\n\n")); i >= 0;
             i = text.indexOf(QStringLiteral("\n\n"), i + 1)) {
            places.push_back(int(i) + 1);
        }
        // An empty first line has no break before it, so the search for pairs cannot find it.
        if (text.startsWith(u'\n')) {
            places.push_back(0);
        }
        for (int at : places) {
            const QString typed = type_at(at);
            // For "x\n\ny" and place 2 this is "x\na\n\nb\ny": the four characters stand between
            // the two old breaks.
            const QString expected = text.left(at) + QStringLiteral("a\n\nb") + text.mid(at);
            // A failed check returns from this helper only, not from the test that called it. A
            // caller that must not go on after a failure has to ask QTest::currentTestFailed().
            QVERIFY2(typed == expected,
                     qPrintable(QStringLiteral("%1, typed at %2: %3")
                                    .arg(QLatin1String(after))
                                    .arg(at)
                                    .arg(typed.mid(at, 8).replace(u'\n', QStringLiteral("\\n")))));
            // Back to the page as it was, formats and all: the document's own undo is not
            // the program's, so take the typing out by hand.
            ed().setSelStart(at);
            // Four characters, one for each key typed: the check above has shown that both Returns
            // made one break each.
            ed().setSelLength(4);
            QTest::keyClick(widget(), Qt::Key_Delete);
            QCOMPARE(ed().Text(), text);
        }
    }
};

}  // namespace

class TestTypingAfterCommands : public QObject {
    Q_OBJECT
  private slots:
    void after_conversions_data();
    void after_conversions();
    void after_import_data();
    void after_import();
    void after_cancelled_import();
    void after_drop();
    void after_rich_paste_data();
    void after_rich_paste();
};

void TestTypingAfterCommands::after_conversions_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("text");
    QTest::newRow("tabbed list to table") << "!Tab_Table"
                                          << "Name\tAge\nBob\t42\n";
    QTest::newRow("table to tabbed list") << "!Table_Tab"
                                          << "<Table>\n<Tr><Td>a</Td><Td>b</Td></Tr>\n</Table>\n";
    QTest::newRow("text to HTML") << "!Text_HTML"
                                  << "one\n\ntwo\n";
    QTest::newRow("outline to HTML") << "!Outline_HTML"
                                     << "one\n\ttwo\n";
}

void TestTypingAfterCommands::after_conversions() {
    QFETCH(QString, command);
    QFETCH(QString, text);
    Frame fr;
    fr.ed().setText(text);
    fr.ed().setSelStart(0);
    fr.ed().setSelLength(fr.ed().length());
    fr.m->process_comm(command);
    // Without this a command that did nothing would leave plain text, and the typing checks below
    // would pass without meeting a converted page.
    QVERIFY(fr.ed().Text() != text);
    fr.check_typing("the conversion");
    if (QTest::currentTestFailed()) {
        return;
    }
    // Undo brings the text before the conversion back; typing there works as well.
    fr.m->undo();
    // One undo has to pass over the keys that check_typing typed and deleted and go back to the
    // text before the conversion.
    QCOMPARE(fr.ed().Text(), text);
    fr.check_typing("undo");
    fr.m->redo();
    fr.check_typing("redo");
}

void TestTypingAfterCommands::after_import_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("file");
    for (const char* item : {"ImportTable", "ImportText", "ImportOutline"}) {
        // "formatted" is no file on disk: after_import takes kFormatted for it. Three items and
        // three sources give nine rows.
        for (const char* file : {"lo_mixed.rtf", "word_pricelist.rtf", "formatted"}) {
            QTest::addRow("%s %s", item, file) << item << file;
        }
    }
}

void TestTypingAfterCommands::after_import() {
    QFETCH(QString, item);
    QFETCH(QString, file);
    Frame fr;
    fr.f.write(QStringLiteral("in.rtf"),
               file == QLatin1String("formatted") ? kFormatted : sample(file));
    fr.ed().setText(QStringLiteral("<body>\n\n</body>"));
    // Offset 7 is the empty line in the body: "<body>" takes 0 to 5 and the first break is at 6.
    fr.ed().setSelStart(7);
    fr.f.desk.answer_open(fr.f.path(QStringLiteral("in.rtf")));
    fr.import(item);
    fr.check_typing("the import");
    if (QTest::currentTestFailed()) {
        return;
    }
    fr.m->undo();
    fr.check_typing("undo of the conversion");
}

void TestTypingAfterCommands::after_cancelled_import() {
    // A cancelled import leaves the content with its paragraph formats, unconverted.
    Frame fr;
    fr.m->converter.set_clock(racing_clock());
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < 300; ++i) {
        rtf += "{\\qc line " + QByteArray::number(i) + "\\par}";
    }
    rtf += "{\\qc\\par}{\\qr end\\par}}";
    fr.f.write(QStringLiteral("big.rtf"), rtf);
    fr.f.desk.answer_open(fr.f.path(QStringLiteral("big.rtf")));
    // The timer is set before the import but fires only once events are processed, so that Cancel
    // is clicked while the import is running. With no progress window open at that moment nothing
    // is clicked.
    QTimer::singleShot(0, [&] {
        if (ProgressWindow* w = fr.m->progress.window()) {
            w->cancel_button()->click();
        }
    });
    fr.import(QStringLiteral("ImportText"));
    const QString text = fr.ed().Text();
    QVERIFY(text.endsWith(QStringLiteral("line 299\n\nend")));
    // "\nend" is four characters, so this is the place between the two breaks, on the empty
    // centred line.
    const int empty_line = int(text.size()) - 4;
    QCOMPARE(fr.type_at(empty_line),
             text.left(empty_line) + QStringLiteral("a\n\nb") + text.mid(empty_line));
    const QString once = fr.ed().Text();
    QCOMPARE(fr.type_at(int(once.size())), once + QStringLiteral("a\n\nb"));
}

void TestTypingAfterCommands::after_drop() {
    Frame fr;
    fr.ed().setText(QStringLiteral("<body>\n\n</body>"));
    fr.ed().setSelStart(7);
    fr.m->converter.open_post_office();
    DragDrop_Dialog& po = *fr.m->converter.post_office();
    for (const char* button : {"C_Table", "C_Text", "C_Outline"}) {
        // The page is not reset between the buttons, so each later one works on the page the
        // earlier ones have left. The drop box is filled anew for each.
        setSelRTF(po.drop_box(), kFormatted);
        po.findChild<QPushButton*>(QLatin1String(button))->click();
        fr.check_typing(button);
    }
}

void TestTypingAfterCommands::after_rich_paste_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("rtf") << "text/rtf" << kFormatted;
    QTest::newRow("html") << "text/html"
                          << QByteArray(
                                 "<p align=center>one</p><p></p><ul><li>two</li></ul>"
                                 "<blockquote>three</blockquote><p align=right></p>");
}

void TestTypingAfterCommands::after_rich_paste() {
    QFETCH(QString, format);
    QFETCH(QByteArray, data);
    Frame fr;
    fr.ed().setText(QStringLiteral("<body>\n\n</body>"));
    fr.ed().setSelStart(7);
    auto* mime = new QMimeData;
    mime->setData(format, data);
    // The clipboard takes ownership of mime, so it is not deleted here.
    QApplication::clipboard()->setMimeData(mime);
    if (!QApplication::clipboard()->mimeData()->hasFormat(format)) {
        QSKIP("this platform has no clipboard");
    }
    qobject_cast<QPlainTextEdit*>(fr.widget())->paste();
    // The page began with 15 characters, 6 + 2 + 7, so the paste must have added at least two.
    QVERIFY(fr.ed().Text().size() > 16);
    fr.check_typing("the paste");
    if (QTest::currentTestFailed()) {
        return;
    }
    // Backspace at the start of each line joins it to the one before, indented or not.
    const QString text = fr.ed().Text();
    // Each pass takes one break out and puts it back, so the offsets in text stay good for the
    // next. In "ab\ncd" the break is at 2 and the caret goes to 3; Backspace leaves "abcd" with
    // the caret at 2, where Return restores the break.
    for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1)) {
        fr.ed().setSelStart(int(at) + 1);
        QTest::keyClick(fr.widget(), Qt::Key_Backspace);
        QCOMPARE(fr.ed().Text(), text.left(at) + text.mid(at + 1));
        QTest::keyClick(fr.widget(), Qt::Key_Return);
        QCOMPARE(fr.ed().Text(), text);
    }
}

QTEST_MAIN(TestTypingAfterCommands)
#include "test_typing_after_commands.moc"
