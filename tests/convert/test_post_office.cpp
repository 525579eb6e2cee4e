// The RTF import of the File menu and the Post Office's drop box, over the conversions' host
// with bare documents.

#include <QAbstractScrollArea>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTimer>
#include <QtTest>

#include "convert/converter.h"
#include "convert/post_office.h"
#include "documents/document.h"
#include "editor/editor_buffer.h"
#include "editor/editor_widget.h"
#include "fake_convert_host.h"
#include "platform/progress_window.h"
#include "rtf/editor_buffer_rtf.h"
#include "support/racing_clock.h"

using namespace kalvane;

namespace {

// Checks the two ways RTF reaches a document: the import, which asks for a file, and the Post
// Office, whose box takes drops and whose buttons convert them. Both run over a fake host whose
// desk hands out answers to dialogs, so a test queues the answer before the action that asks for
// it. Content is first inserted and then converted, which shows in Undo taking two steps and in a
// cancelled import leaving the plain content behind. One large test runs the import and the
// editor's own command side by side and demands equal results.
const QString kFont = QStringLiteral("<Font face=\"Times New Roman\" Color=#000000>");

// Reads a sample from the test data folder, whose path is a string literal set at build time.
QByteArray sample(const char* name) {
    QFile f(QStringLiteral(KALVANE_TEST_DATA "/rtf/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly)) {
        // Ends the run at once: an empty array would let later comparisons fail, or pass, for the
        // wrong reason.
        qFatal("no sample %s", name);
    }
    return f.readAll();
}

// Three tab-separated lines, each ending with a break, as RTF.
const QByteArray kThreeLines =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 "
    "Name\\tab Age\\par Bob\\tab 42\\par Ann\\tab 37\\par}";

// The conversions' host with a document in Times New Roman 12 (or none).
struct Frame {
    // Pass false to start without a document. ed() must not be called then until something has
    // created one.
    explicit Frame(bool with_document = true) : f(with_document) {}
    FakeConvertHost f;
    FakeConvertHost* m = &f;
    EditorBuffer& ed() { return f.current->editor(); }
    DragDrop_Dialog& office() { return f.post_office(); }
    QPushButton* button(const char* name) {
        // Gives null when no button has that object name. The window test checks for this; the
        // other callers rely on the button being there.
        return office().findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // What the File menu's import items do.
    void import(const QString& item) {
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
};

}  // namespace

class TestPostOffice : public QObject {
    Q_OBJECT
  private slots:
    void import_items_convert_data();
    void import_items_convert();
    void import_converts_as_in_the_editor_data();
    void import_converts_as_in_the_editor();
    void import_goes_in_front_of_the_selection();
    void import_failures();
    void import_keeps_list_and_macro_text();
    void import_cancelled_leaves_the_content();
    void post_office_window();
    void drop_converts_into_the_document();
    void convert_with_no_document_creates_one();
    void dropped_files();
    void rich_drops_data();
    void rich_drops();
};

void TestPostOffice::import_items_convert_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("first_line");
    QTest::addColumn<QString>("contains");
    // Three columns give three "L20 " entries in Colspec, and the city name checks that a letter
    // outside ASCII arrives intact.
    QTest::newRow("table from a word processor's table")
        << "ImportTable"
        << "Import RTF Formatted Table File"
        << "lo_table.rtf"
        << "<Table Border=1 Width=80% Align=Center Colspec=\"L20 L20 L20 \">"
        << "Zürich";
    QTest::newRow("text") << "ImportText"
                          << "Import RTF Formatted Text File"
                          << "lo_mixed.rtf"
                          << ""
                          << "<Br>";
    QTest::newRow("outline") << "ImportOutline"
                             << "Import RTF Formatted Outline"
                             << "word_pricelist.rtf"
                             << ""
                             << "<Left>";
    // Bold in the source must come out as B tags around exactly that word.
    QTest::newRow("pandoc's shape") << "ImportText"
                                    << "Import RTF Formatted Text File"
                                    << "pandoc_report.rtf"
                                    << ""
                                    << "<B>three</B>";
}

void TestPostOffice::import_items_convert() {
    QFETCH(QString, item);
    QFETCH(QString, title);
    QFETCH(QString, file);
    QFETCH(QString, first_line);
    QFETCH(QString, contains);
    Frame fr;
    fr.f.write(file, sample(file.toLatin1().constData()));
    // Queued first, because the import asks for the file name as soon as it starts.
    fr.f.desk.answer_open(fr.f.path(file));
    fr.import(item);
    QCOMPARE(fr.f.desk.open_requests.back().title, title);
    QCOMPARE(fr.f.desk.open_requests.back().filter,
             QStringLiteral("Rich Text Format Files (*.rtf)|*.rtf"));
    const QString text = fr.ed().Text();
    QVERIFY2(text.startsWith(first_line), qPrintable(text.left(200)));
    QVERIFY2(text.contains(contains), qPrintable(text));
    // The table and outline conversions use up the tabs as cell borders or levels, while the text
    // conversion copies them.
    QVERIFY(!text.contains(u'\t') || item == QLatin1String("ImportText"));
    QVERIFY(fr.f.current->datachanged());
    // The converted content is selected; Undo brings back the unconverted content, then none.
    QCOMPARE(fr.ed().SelStart(), 0);
    QCOMPARE(fr.ed().SelLength(), text.size());
    // The first Undo takes back the conversion and leaves the inserted content, the second takes
    // back the insertion. They are separate steps on purpose of the check: text that is neither
    // converted nor empty must lie between them.
    fr.m->undo();
    QVERIFY(fr.ed().Text() != text);
    QVERIFY(!fr.ed().Text().isEmpty());
    fr.m->undo();
    QCOMPARE(fr.ed().Text(), QString());
}

void TestPostOffice::import_converts_as_in_the_editor_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("item");
    // Each of the 8 files runs with each of the 3 conversions, which makes 24 rows, and each row
    // tries 5 places in a document.
    const char* const files[] = {"lo_mixed.rtf",       "lo_table.rtf",       "word_pricelist.rtf",
                                 "pandoc_report.rtf",  "textedit_notes.rtf", "handmade_edges.rtf",
                                 "wordpad_cp1251.rtf", "lo_unicode.rtf"};
    // Pairs the command for the editor with the import item that must give the same result.
    const char* const kinds[][2] = {{"!Tab_Table", "ImportTable"},
                                    {"!Text_HTML", "ImportText"},
                                    {"!Outline_HTML", "ImportOutline"}};
    for (const char* f : files) {
        for (const auto& k : kinds) {
            QTest::addRow("%s %s", f, k[1]) << f << k[0] << k[1];
        }
    }
}

void TestPostOffice::import_converts_as_in_the_editor() {
    QFETCH(QString, file);
    QFETCH(QString, command);
    QFETCH(QString, item);
    const QByteArray bytes = sample(file.toLatin1().constData());
    // Where the content goes: an empty page, the middle of a line, before a break, before a
    // second break, and into a centred, indented paragraph.
    const struct {
        const char* text;
        int at;
        bool centred;
    } places[] = {{"", 0, false},
                  {"ab cd", 2, false},
                  {"ab\ncd", 2, false},
                  {"ab\n\ncd", 3, false},
                  {"x\nab cd\ny", 4, true}};
    for (const auto& place : places) {
        // A new frame for each place, so no formatting or Undo steps carry over from the one
        // before.
        Frame fr;
        fr.f.write(file, bytes);
        const QString text = QString::fromLatin1(place.text);
        // Run before each of the two routes, so that both start from the same text, caret and
        // paragraph format.
        const auto prepare = [&] {
            fr.ed().setText(text);
            fr.ed().setSelStart(place.at);
            if (place.centred) {
                fr.ed().setSelAlignment(kAlignCenter);
                const double dpi = fr.ed().dpi();
                fr.ed().apply_edit([dpi](QTextCursor& c) {
                    QTextBlockFormat f;
                    // One outline level of indent, in twips, so the content lands in a paragraph
                    // that already has a level of its own.
                    f.setLeftMargin(EditorBuffer::twips_to_layout(720, dpi));
                    c.mergeBlockFormat(f);
                });
            }
        };
        // In the editor: the content inserted, selected and converted there.
        prepare();
        setSelRTF(fr.ed(), bytes);
        // Inserting leaves the caret behind the content, so this is its end, and the selection
        // from place.at to here covers just what was inserted.
        const int end = fr.ed().SelStart();
        fr.ed().setSelStart(place.at);
        fr.ed().setSelLength(end - place.at);
        fr.m->process_comm(command);
        const QString expected = fr.ed().Text();
        const int expected_start = fr.ed().SelStart();
        const int expected_length = fr.ed().SelLength();
        // The import, which reads the content before it goes in.
        prepare();
        fr.f.desk.answer_open(fr.f.path(file));
        fr.import(item);
        // Text and selection must agree in full, so a change to either route's handling of breaks,
        // indents or the content's end has to be made in both.
        QCOMPARE(fr.ed().Text(), expected);
        QCOMPARE(fr.ed().SelStart(), expected_start);
        QCOMPARE(fr.ed().SelLength(), expected_length);
    }
}

void TestPostOffice::import_goes_in_front_of_the_selection() {
    Frame fr;
    fr.f.write(QStringLiteral("t.rtf"), kThreeLines);
    fr.ed().setText(QStringLiteral("<p>keep</p>"));
    fr.ed().setSelStart(3);
    // Selects "keep", at positions 3 to 6. The import must put the table before it and not replace
    // it.
    fr.ed().setSelLength(4);
    fr.f.desk.answer_open(fr.f.path(QStringLiteral("t.rtf")));
    fr.import(QStringLiteral("ImportTable"));
    const QString text = fr.ed().Text();
    QVERIFY2(text.startsWith(QStringLiteral("<p><Table Border=1")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("</Table>\nkeep</p>")), qPrintable(text));
    // Three lines, three rows: the break that ends the last line does not add a fourth.
    QCOMPARE(text.count(QStringLiteral("<Tr>")), 3);
    QVERIFY(text.contains(QStringLiteral("<Th align=left><Left>") + kFont +
                          QStringLiteral("Name</Font></Left></Th>")));
    // Each line has one tab and so two cells, and the host is left with that number of columns as
    // after the command in the editor.
    QCOMPARE(fr.m->table_columns_preset_, std::optional<int>(2));
}

void TestPostOffice::import_failures() {
    Frame fr;
    fr.ed().setText(QStringLiteral("as it was"));
    fr.f.current->set_datachanged(false);
    // Cancelled dialog: nothing.
    fr.f.desk.answer_open(std::nullopt);
    fr.import(QStringLiteral("ImportText"));
    QCOMPARE(fr.ed().Text(), QStringLiteral("as it was"));
    // A file that cannot be read, and a folder: the reason on a second line, as Open gives it.
    const std::pair<QString, QString> failures[] = {
        {fr.f.path(QStringLiteral("missing.rtf")), QStringLiteral("The file does not exist.")},
        {fr.f.dir.path(), QStringLiteral("It is a folder.")}};
    for (const auto& [path, reason] : failures) {
        // A failing file brings up a message, so its OK has to be queued as well as the file name.
        fr.f.desk.answer_message(kOk);
        fr.f.desk.answer_open(path);
        fr.import(QStringLiteral("ImportText"));
        QCOMPARE(fr.f.desk.messages.back().text,
                 QStringLiteral("Unable to open ") + path + u'\n' + reason);
        QCOMPARE(fr.f.desk.messages.back().title, QStringLiteral("File Error"));
        QCOMPARE(fr.ed().Text(), QStringLiteral("as it was"));
        // A failed open must leave the flag alone as well as the text.
        QVERIFY(!fr.f.current->datachanged());
    }
    // Not RTF: inserted as plain text, NULs dropped, then converted.
    fr.f.write(QStringLiteral("plain.rtf"), QByteArray("one\0\ntwo", 8));
    fr.ed().setText(QString());
    fr.f.desk.answer_open(fr.f.path(QStringLiteral("plain.rtf")));
    // The 8 bytes are "one", a NUL, a break and "two". Their number is given because the array
    // would otherwise end at the NUL. With the NUL gone, the break directly follows "one" and
    // becomes a Br.
    fr.import(QStringLiteral("ImportText"));
    QCOMPARE(fr.ed().Text(),
             QStringLiteral("<Left>") + kFont + QStringLiteral("one<Br>\ntwo</Font></Left>"));
    // Malformed RTF inserts what can be read.
    fr.f.write(QStringLiteral("bad.rtf"), "{\\rtf1{{{\\b bold\\'zz\\u99999999 }");
    fr.ed().setText(QString());
    fr.f.desk.answer_open(fr.f.path(QStringLiteral("bad.rtf")));
    fr.import(QStringLiteral("ImportText"));
    // The input leaves groups open, has an escape that is not hexadecimal and a character number
    // beyond Unicode. Only the bold start is required here, not an exact text.
    QVERIFY2(fr.ed().Text().contains(QStringLiteral("<B>")), qPrintable(fr.ed().Text()));
    fr.f.desk.verify_all_used();
}

void TestPostOffice::import_keeps_list_and_macro_text() {
    Frame fr;
    // The field has an empty result, so "(name)" has to come from its instruction. The first item
    // carries its number in two groups, yet "1." may appear once. Of the three paragraph ends, the
    // last gives no break.
    fr.f.write(QStringLiteral("letter.rtf"),
               "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 "
               "Dear {\\field{\\*\\fldinst { MACROBUTTON NoMacro (name)} }{\\fldrslt }},\\par "
               "{\\listtext 1.\\tab}{\\pntext 1.\\tab}parse the input\\par "
               "{\\listtext 2.\\tab}apply the sheet\\par}");
    fr.f.desk.answer_open(fr.f.path(QStringLiteral("letter.rtf")));
    fr.import(QStringLiteral("ImportText"));
    QCOMPARE(fr.ed().Text(), QStringLiteral("<Left>") + kFont +
                                 QStringLiteral("Dear (name),<Br>\n1.\tparse the input<Br>\n"
                                                "2.\tapply the sheet</Font></Left>"));
}

void TestPostOffice::import_cancelled_leaves_the_content() {
    Frame fr;
    // Lets the conversion pass through the event loop often enough for the timer below to catch it
    // at work.
    fr.m->converter.set_clock(racing_clock());
    QByteArray rtf = "{\\rtf1\\ansi ";
    QString plain;
    for (int i = 0; i < 300; ++i) {
        rtf += "{\\b line} " + QByteArray::number(i) + "\\par ";
        // Built alongside the RTF: what the content looks like inserted but not converted, one
        // break per paragraph end.
        plain += QStringLiteral("line %1\n").arg(i);
    }
    rtf += "end}";
    plain += QStringLiteral("end");
    fr.f.write(QStringLiteral("big.rtf"), rtf);
    fr.ed().setText(QStringLiteral("<>"));
    // Puts the caret between the two brackets, so the final text shows that the content went in
    // there and nothing around it moved.
    fr.ed().setSelStart(1);
    fr.f.desk.answer_open(fr.f.path(QStringLiteral("big.rtf")));
    // Must be queued before the import, which does not return until it is done or cancelled. If no
    // window is up, nothing is cancelled and the text comparison below fails.
    QTimer::singleShot(0, [&] {
        if (ProgressWindow* w = fr.m->progress.window()) {
            w->cancel_button()->click();
        }
    });
    fr.import(QStringLiteral("ImportText"));
    // Cancelling stops the conversion but keeps the insertion. This differs from a cancelled
    // command in the editor, which leaves the document as it was.
    QCOMPARE(fr.ed().Text(), QStringLiteral("<") + plain + QStringLiteral(">"));
    QCOMPARE(fr.ed().SelStart(), 1);
    QCOMPARE(fr.ed().SelLength(), plain.size());
    // Shortens the selection to the first word, "line", which is bold in the source: the content
    // went in with its formatting, not as plain text.
    fr.ed().setSelLength(4);
    QCOMPARE(fr.ed().SelBold(), std::optional<bool>(true));
    // The flag is set even though the conversion was cancelled, because the insertion itself
    // changed the document.
    QVERIFY(fr.f.current->datachanged());
    QVERIFY(fr.ed().isVisible());
    QVERIFY(!fr.m->progress.busy());
}

void TestPostOffice::post_office_window() {
    Frame fr;
    DragDrop_Dialog& po = fr.office();
    // The window exists before it is opened, so its title, buttons and label can be checked while
    // it is hidden.
    QVERIFY(!po.isVisible());
    QCOMPARE(po.windowTitle(), QStringLiteral("Kalvane Post Office"));
    QCOMPARE(po.accessibleName(), QStringLiteral("Kalvane Post Office"));
    for (const char* name : {"help", "C_Table", "C_Text", "C_Outline", "Close"}) {
        QPushButton* b = fr.button(name);
        // The null check comes first, as the name is read through the pointer. A screen reader
        // must hear the same words as the button shows.
        QVERIFY2(b && b->accessibleName() == b->text(), name);
    }
    const QString label = po.findChild<QLabel*>(QStringLiteral("Label1"))->text();
    QVERIFY(label.startsWith(QStringLiteral("1. Select the desired insertion\n     point")));
    QVERIFY(label.endsWith(QStringLiteral("\n\n4. Press the desired 'Convert' button.")));
    // Picture 1 goes with an empty box and picture 2 with a filled one, as the checks below show.
    QCOMPARE(po.picture(), 1);

    fr.m->converter.open_post_office();
    // This flag follows the window: set once it is opened, cleared when Close hides it.
    QVERIFY(po.hello);
    QVERIFY(po.isVisible());
    setSelRTF(po.drop_box(), kThreeLines);
    QCOMPARE(po.picture(), 2);
    // Closing and opening again keeps what was dropped.
    fr.button("Close")->click();
    QVERIFY(!po.isVisible());
    QVERIFY(!po.hello);
    fr.m->converter.open_post_office();
    QVERIFY(po.isVisible());
    // The RTF ends in a paragraph mark, but the box holds no break after 37.
    QCOMPARE(po.drop_box().Text(), QStringLiteral("Name\tAge\nBob\t42\nAnn\t37"));
    // Help opens topic 108.
    fr.button("help")->click();
    QCOMPARE(fr.f.desk.help_topics.back(), 108);
    // The close box closes it as Close does, and it stays loaded.
    QVERIFY(!po.close());
    QVERIFY(!po.isVisible());
    QVERIFY(fr.m->converter.post_office() == &po);
}

void TestPostOffice::drop_converts_into_the_document() {
    Frame fr;
    fr.ed().setText(QStringLiteral("<body>\n</body>"));
    // Position 7 is right after the opening tag and its break, so the table must appear between
    // the two tags.
    fr.ed().setSelStart(7);
    fr.f.current->set_datachanged(false);
    fr.m->converter.open_post_office();
    setSelRTF(fr.office().drop_box(), kThreeLines);
    // The click runs the whole insertion and conversion before it returns, so the result can be
    // checked straight away.
    fr.button("C_Table")->click();
    const QString text = fr.ed().Text();
    QVERIFY2(text.startsWith(QStringLiteral("<body>\n<Table Border=1")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("</Table>\n</body>")), qPrintable(text));
    QCOMPARE(text.count(QStringLiteral("<Tr>")), 3);
    // Two header cells in the first row. The space in the pattern ties it to the opening tag with
    // its attributes.
    QCOMPARE(text.count(QStringLiteral("<Th ")), 2);
    QVERIFY(text.contains(QStringLiteral("<!-- Row #3 -->")));
    QVERIFY(fr.f.current->datachanged());
    // A finished conversion empties the box and brings the first picture back, so the same content
    // cannot go in twice by a second click.
    QCOMPARE(fr.office().drop_box().Text(), QString());
    QCOMPARE(fr.office().picture(), 1);
    // Nothing left to convert: nothing happens.
    fr.button("C_Text")->click();
    QCOMPARE(fr.ed().Text(), text);
    // Undo takes back the conversion, then the insertion.
    fr.m->undo();
    // The middle state: the dropped text stands unconverted at the caret, with the closing tag
    // directly after 37.
    QCOMPARE(fr.ed().Text(), QStringLiteral("<body>\nName\tAge\nBob\t42\nAnn\t37</body>"));
    fr.m->undo();
    QCOMPARE(fr.ed().Text(), QStringLiteral("<body>\n</body>"));
}

void TestPostOffice::convert_with_no_document_creates_one() {
    Frame fr(false);
    // Makes sure that the document found later was created by the conversion.
    QCOMPARE(fr.m->files_open(), 0);
    fr.m->converter.open_post_office();
    // Plain text ending in a break: the break arrives too.
    fr.office().drop_box().setText(QStringLiteral("Hello\nworld\n"));
    fr.button("C_Text")->click();
    QCOMPARE(fr.m->files_open(), 1);
    // The last break stands at the end of the new document, where nothing follows it, so it
    // becomes a P. The one between the words becomes a Br.
    QCOMPARE(fr.ed().Text(), QStringLiteral("<Left>") + kFont +
                                 QStringLiteral("Hello<Br>\nworld<P>\n\n</Font></Left>"));
}

void TestPostOffice::dropped_files() {
    Frame fr;
    fr.f.write(QStringLiteral("a.rtf"), "{\\rtf1 {\\b Bold}\\par}");
    fr.f.write(QStringLiteral("b.txt"), QByteArray("x\0y", 3));
    QDir(fr.f.dir.path()).mkdir(QStringLiteral("folder"));
    // The drop signal belongs to the concrete editor widget, so the plain widget pointer is cast,
    // and the cast is checked before use.
    auto* w = qobject_cast<EditorWidget*>(fr.office().drop_box().widget());
    QVERIFY(w);
    // One answer for three paths: just the folder may bring up a message.
    fr.f.desk.answer_message(kOk);
    // Emits the signal by hand in place of a real drop. The folder sits in the middle to show that
    // a failure does not stop the files after it.
    emit w->filesDropped({fr.f.path(QStringLiteral("a.rtf")), fr.f.path(QStringLiteral("folder")),
                          fr.f.path(QStringLiteral("b.txt"))});
    QCOMPARE(fr.f.desk.messages.back().text, QStringLiteral("Unable to open ") +
                                                 fr.f.path(QStringLiteral("folder")) +
                                                 QStringLiteral("\nIt is a folder."));
    // In drop order, the RTF with its formatting.
    EditorBuffer& box = fr.office().drop_box();
    // The two texts stand on separate lines, and the NUL from b.txt is gone.
    QCOMPARE(box.Text(), QStringLiteral("Bold\nxy"));
    box.setSelStart(0);
    box.setSelLength(4);
    // The first four characters are "Bold" from the RTF file, so the text file added later did not
    // flatten its formatting.
    QCOMPARE(box.SelBold(), std::optional<bool>(true));
    QCOMPARE(fr.office().picture(), 2);
    fr.f.desk.verify_all_used();
}

void TestPostOffice::rich_drops_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");
    // The paragraph mark at the end of the RTF leaves no break in the box, so this row expects the
    // same text as the HTML one.
    QTest::newRow("rtf") << "text/rtf" << QByteArray("{\\rtf1 {\\b Bold} rest\\par}")
                         << "Bold rest";
    QTest::newRow("html") << "text/html" << QByteArray("<b>Bold</b> rest") << "Bold rest";
    // The list numbers are ordinary text followed by a tab and must be kept. The first number's
    // group resets the formatting, which may not cost the next word its bold.
    QTest::newRow("rtf list") << "text/rtf"
                              << QByteArray(
                                     "{\\rtf1 {\\listtext\\pard\\plain 1.\\tab}{\\b Bold} "
                                     "rest\\par{\\listtext 2.\\tab}two}")
                              << "1.\tBold rest\n2.\ttwo";
    QTest::newRow("plain") << "text/plain" << QByteArray("Bold rest") << "Bold rest";
}

void TestPostOffice::rich_drops() {
    QFETCH(QString, format);
    QFETCH(QByteArray, data);
    QFETCH(QString, text);
    Frame fr;
    fr.m->converter.open_post_office();
    QWidget* box = fr.office().drop_box().widget();
    // Lives on the stack and outlasts both events, which merely point to it.
    QMimeData mime;
    mime.setData(format, data);
    if (format == QLatin1String("text/plain")) {
        mime.setText(QString::fromLatin1(data));
    }
    const QPoint at = box->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // A scroll area gets its drag and drop events through its viewport, so they are sent there.
    // The enter event goes first, as in a real drag, where a drop follows an accepted enter.
    QApplication::sendEvent(qobject_cast<QAbstractScrollArea*>(box)->viewport(), &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(qobject_cast<QAbstractScrollArea*>(box)->viewport(), &drop);
    EditorBuffer& b = fr.office().drop_box();
    QCOMPARE(b.Text(), text);
    QCOMPARE(fr.office().picture(), 2);
    // Searched for because the place varies: in the list row "1." and a tab come first, so the
    // word starts at 3 and not at 0.
    b.setSelStart(int(text.indexOf(QStringLiteral("Bold"))));
    b.setSelLength(4);
    // The formats that carry bold must keep it, while plain text must not gain any.
    QCOMPARE(b.SelBold(), std::optional<bool>(format != QLatin1String("text/plain")));
}

// Supplies main() with a QApplication for the windows and editors; the moc include after it has to
// stay, since the test class is defined here and not in a header.
QTEST_MAIN(TestPostOffice)
#include "test_post_office.moc"
