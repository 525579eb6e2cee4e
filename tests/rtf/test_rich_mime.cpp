/*
 * Checks how clipboard, drag and dropped-file content turns into text and formatting in a
 * document. The lower-level tests build a QMimeData or a byte array, pass it to the rich_mime
 * functions with a cursor on a local QTextDocument, and read the result through text_of and probe.
 * The last two go through a real EditorWidget, by pasting and by drag events. The state shared
 * between tests is the rich insert hook, which initTestCase installs before the first of them
 * runs.
 */
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QtTest>

#include "editor/editor_widget.h"
#include "rtf/rich_mime.h"
#include "rtf_probe.h"

using namespace kalvane;

namespace {

constexpr double kDpi = 96;

// Inserted, this is the 8 characters "from rtf" with "rtf" in bold from offset 5; the closing \par
// adds no break. The offsets in the paste test rest on these numbers.
const QByteArray kRtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 from {\\b rtf}\\par}";

// What a drag from another application delivers, at the top-left corner of the text.
void drag_and_drop(EditorWidget& edit, const QMimeData& data) {
    // A scroll area gets its drag events through the viewport, so they are sent there, in the
    // order Qt delivers them: enter, move, drop. sendEvent returns after the event is handled, so
    // callers can check the result at once, and data only has to live as long as this call.
    const QPoint at(1, 1);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &drop);
}

// Appends at the end of doc and returns the whole text, whether or not anything was inserted; for
// refused data and an empty doc that is "".
QString insert(const QMimeData* data, QTextDocument& doc) {
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    insert_rich_mime(data, c, kDpi);
    return text_of(doc);
}

}  // namespace

class TestRichMime : public QObject {
    Q_OBJECT
  private slots:
    // The editor takes rich text only once the RTF layer is installed, as the frame does.
    void initTestCase() { set_rich_insert(&rtf_rich_insert()); }
    void richest_form_wins_data();
    void richest_form_wins();
    void html_becomes_flat_paragraphs_data();
    void html_becomes_flat_paragraphs();
    void html_keeps_character_formatting();
    void local_files_data();
    void local_files();
    void dropped_files_data();
    void dropped_files();
    void editor_paste_takes_rich_content();
    void editor_drop_of_files_opens_them();
};

void TestRichMime::richest_form_wins_data() {
    // Each name is a key that richest_form_wins turns into MIME data. A name it does not know is
    // used as the MIME type itself and carries kRtf.
    QTest::addColumn<QStringList>("formats");  // of rtf, html, text, notrtf
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("rtf before html and text")
        << QStringList{"text/rtf", "html", "text"} << "from rtf" << true;
    QTest::newRow("application/rtf")
        << QStringList{"application/rtf", "text"} << "from rtf" << true;
    // This row and the next use the same MIME type with different bytes. The RTF one is taken as
    // RTF, the other must give way to the html, so the type name alone cannot decide.
    QTest::newRow("text/richtext holding rtf")
        << QStringList{"text/richtext", "html"} << "from rtf" << true;
    QTest::newRow("text/richtext that is not rtf")
        << QStringList{"notrtf", "html"} << "from html" << true;
    QTest::newRow("html before text") << QStringList{"html", "text"} << "from html" << true;
    QTest::newRow("text alone, its line ends normalised") << QStringList{"text"} << "from\ntext\n"
                                                          << true;
    QTest::newRow("nothing usable") << QStringList{"image"} << "" << false;
}

void TestRichMime::richest_form_wins() {
    QFETCH(QStringList, formats);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QMimeData data;
    for (const QString& f : formats) {
        if (f == "html") {
            data.setHtml(QStringLiteral("<p>from <b>html</b></p>"));
        } else if (f == "text") {
            // Both a CR LF pair and a lone CR must become one break, so this reads "from\ntext\n".
            data.setText(QStringLiteral("from\r\ntext\r"));
        } else if (f == "notrtf") {
            data.setData(QStringLiteral("text/richtext"), "<bold>old richtext</bold>");
        } else if (f == "image") {
            data.setData(QStringLiteral("image/png"), "\x89PNG");
        } else {
            data.setData(f, kRtf);
        }
    }
    // The answer given beforehand must agree with the insertion below: for a refused format it is
    // false and the document stays empty.
    QCOMPARE(can_insert_rich_mime(&data), accepted);
    QTextDocument doc;
    QCOMPARE(insert(&data, doc), text);
}

void TestRichMime::html_becomes_flat_paragraphs_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");

    QTest::newRow("paragraphs") << "<p>one</p><p>two</p>"
                                << "one\ntwo";
    // Cells are joined by tabs and each row ends with a break. Ann's empty cell still keeps its
    // tab, so the columns stay aligned: "Ann\t\n".
    QTest::newRow("table rows as tab-separated lines")
        << "<table><tr><th>Name</th><th>Age</th></tr><tr><td>Bob</td><td>42</td></tr>"
           "<tr><td>Ann</td><td></td></tr></table>"
        << "Name\tAge\nBob\t42\nAnn\t\n";
    QTest::newRow("text around a table")
        << "<p>before</p><table><tr><td>a</td><td>b</td></tr></table><p>after</p>"
        << "before\na\tb\nafter";
    // A break inside a cell would split the row, so the paragraphs "a" and "b" are joined by a
    // blank.
    QTest::newRow("paragraphs inside a cell stay on the row")
        << "<table><tr><td><p>a</p><p>b</p></td><td>c</td></tr></table>"
        << "a b\tc\n";
    QTest::newRow("pictures are left out") << "<p>x<img src=\"a.png\">y</p>"
                                           << "xy";
    // text_of shows line and paragraph separators both as "\n", so this row accepts either.
    QTest::newRow("line breaks") << "<p>a<br>b</p>"
                                 << "a\nb";
    QTest::newRow("lists") << "<ul><li>one</li><li>two</li></ul>"
                           << "one\ntwo";
}

void TestRichMime::html_becomes_flat_paragraphs() {
    QFETCH(QString, html);
    QFETCH(QString, text);
    QMimeData data;
    data.setHtml(html);
    QTextDocument doc;
    QCOMPARE(insert(&data, doc), text);
    // The text alone cannot prove the result is flat, since a real list item reads the same as a
    // plain paragraph. Each block is therefore checked for a table or list around it.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QTextCursor c(b);
        QVERIFY(c.currentTable() == nullptr);
        QVERIFY(c.currentList() == nullptr);
    }
}

void TestRichMime::html_keeps_character_formatting() {
    QMimeData data;
    data.setHtml(
        QStringLiteral("<p>plain <b>bold</b> <i>it</i> <span style=\"color:#ff0000; font-size:20pt;"
                       " font-family:Georgia\">red</span></p><p align=\"center\">mid</p>"
                       "<ul><li>item<ul><li>deeper</li></ul></li></ul>"));
    QTextDocument doc;
    // The default font differs from the Georgia at 20 points in the html, so a lost font or size
    // cannot pass by falling back to it.
    doc.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    const QString text = insert(&data, doc);
    QCOMPARE(text, QStringLiteral("plain bold it red\nmid\nitem\ndeeper"));
    // text comes from text_of, so its indexes are document positions: "bold" is at 6, "it" at 11
    // and "red" at 14. "it" is found before "item", which starts at 22.
    QCOMPARE(probe(doc, text.indexOf("bold"), kDpi).bold, true);
    // "plain" must stay plain, which shows that the bold does not spill over its neighbours.
    QCOMPARE(probe(doc, 0, kDpi).bold, false);
    QCOMPARE(probe(doc, text.indexOf("it"), kDpi).italic, true);
    const Probe red = probe(doc, text.indexOf("red"), kDpi);
    // The html colour #ff0000 has red in the high byte, while Probe keeps it in the low byte.
    QCOMPARE(red.color, 0x0000FFu);
    QCOMPARE(red.size, 20.0);
    QCOMPARE(red.font, QStringLiteral("Georgia"));
    QCOMPARE(probe(doc, text.indexOf("mid"), kDpi).align, 2);
    // Nested list items are indented one level deeper.
    QVERIFY(probe(doc, text.indexOf("deeper"), kDpi).indent >
            probe(doc, text.indexOf("item"), kDpi).indent);
}

void TestRichMime::local_files_data() {
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QStringList>("paths");
    // The blank in "a b.htm" must come back as a blank, not in the percent-encoded form a URL may
    // use.
    QTest::newRow("local files") << QList<QUrl>{QUrl::fromLocalFile("/tmp/a b.htm"),
                                                QUrl::fromLocalFile("/tmp/c.rtf")}
                                 << QStringList{"/tmp/a b.htm", "/tmp/c.rtf"};
    // One address that is not a local file is enough to make the whole list empty; the local one
    // beside it is not returned.
    QTest::newRow("a web address makes it content")
        << QList<QUrl>{QUrl::fromLocalFile("/tmp/a.htm"), QUrl("https://example.org/")}
        << QStringList{};
    QTest::newRow("no addresses") << QList<QUrl>{} << QStringList{};
}

void TestRichMime::local_files() {
    QFETCH(QList<QUrl>, urls);
    QFETCH(QStringList, paths);
    QMimeData data;
    // Text is present in each row, so it must neither hide the files nor be taken for one.
    data.setText(QStringLiteral("file names as text"));
    // Without addresses no URL list is set at all, which leaves data that holds only text.
    if (!urls.isEmpty()) {
        data.setUrls(urls);
    }
    QCOMPARE(dropped_local_files(&data), paths);
}

void TestRichMime::dropped_files_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<bool>("rtf");
    QTest::addColumn<QString>("text");

    QTest::newRow("rtf") << kRtf << true << true << "from rtf";
    QTest::newRow("rtf after a mark and blanks")
        << "\xEF\xBB\xBF \r\n" + kRtf << true << true << "from rtf";
    // The expected text is kept beside the sample as UTF-8, while the RTF itself is passed on as
    // raw bytes.
    QTest::newRow("rtf with a trailing nul")
        << read_sample("wordpad_cp1250.rtf") << true << true
        << QString::fromUtf8(read_sample("wordpad_cp1250.txt"));
    // RTF is recognised only at the start: the same marker on the second line stays literal text.
    // The CR LF in front of it becomes one break.
    QTest::newRow("utf-8 text") << QByteArray("caf\xC3\xA9\r\n{\\rtf1 not first}") << true << false
                                << "café\n{\\rtf1 not first}";
    // A single E9 byte at the end is not valid UTF-8, so these bytes have to be read as
    // windows-1252 to give "é".
    QTest::newRow("windows-1252 text") << QByteArray("caf\xE9") << true << false << "café";
    // The explicit length of 6 keeps the two nul bytes; without it the array would end after
    // "PNG".
    QTest::newRow("binary") << QByteArray("\x89PNG\0\0", 6) << false << false << "";
}

void TestRichMime::dropped_files() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, readable);
    QFETCH(bool, rtf);
    QFETCH(QString, text);
    const std::optional<DroppedContent> content = read_dropped_file(bytes);
    QCOMPARE(content.has_value(), readable);
    // Refused bytes leave nothing to insert, and content must not be dereferenced when it is
    // empty.
    if (!content) {
        return;
    }
    QCOMPARE(content->kind == DroppedContent::Kind::Rtf, rtf);
    QTextDocument doc;
    // The brackets enclose the insertion, so a stray break before or after it shows up in the
    // comparison.
    doc.setPlainText(QStringLiteral("[]"));
    QTextCursor c(&doc);
    c.setPosition(1);
    insert_dropped_content(*content, c, kDpi);
    QCOMPARE(text_of(doc), "[" + text + "]");
    // The cursor must end behind the inserted text: for "from rtf", 1 + 8 = 9, just before the
    // "]".
    QCOMPARE(c.position(), 1 + int(text.size()));
}

void TestRichMime::editor_paste_takes_rich_content() {
    EditorWidget edit(nullptr);
    edit.setPlainText(QStringLiteral("ab"));
    QTextCursor c = edit.textCursor();
    c.setPosition(1);
    // textCursor returns a copy, so the new position takes effect only once it is set back.
    edit.setTextCursor(c);
    // The clipboard takes ownership of data, so it is not deleted here.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/rtf"), kRtf);
    data->setText(QStringLiteral("plain"));
    QApplication::clipboard()->setMimeData(data);
    // Reading the format back shows whether the platform kept it; if not, the paste could prove
    // nothing and the test is skipped.
    if (!QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("text/rtf"))) {
        QSKIP("this platform has no clipboard");
    }
    edit.paste();
    QCOMPARE(text_of(*edit.document()), QStringLiteral("afrom rtfb"));
    // The paste starts at 1 and adds 8 characters, so the caret is at 9. The bold "rtf" starts 5
    // characters into it, at 6.
    QCOMPARE(edit.textCursor().position(), 9);
    QCOMPARE(probe(*edit.document(), 6, kDpi).bold, true);
}

void TestRichMime::editor_drop_of_files_opens_them() {
    EditorWidget edit(nullptr);
    edit.setPlainText(QStringLiteral("unchanged"));
    QSignalSpy opened(&edit, &EditorWidget::filesDropped);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/page.htm"))});
    // The drop also carries its address as text. The widget must report the file and not insert
    // that text, so the document stays unchanged.
    files.setText(QStringLiteral("file:///tmp/page.htm"));
    drag_and_drop(edit, files);
    QCOMPARE(opened.count(), 1);
    // The first index picks the emission, the second its argument: the list of local paths.
    QCOMPARE(opened.at(0).at(0).toStringList(), QStringList{"/tmp/page.htm"});
    QCOMPARE(edit.toPlainText(), QStringLiteral("unchanged"));

    // Content from another application is inserted at the drop point.
    QMimeData text;
    text.setText(QStringLiteral("dropped "));
    drag_and_drop(edit, text);
    QCOMPARE(edit.toPlainText(), QStringLiteral("dropped unchanged"));
    // Still 1 from the first drop: plain text without addresses must not be announced as files.
    QCOMPARE(opened.count(), 1);
}

// The widget and the clipboard need a QApplication, which QTEST_MAIN creates before running the
// slots in a build with Qt Widgets.
QTEST_MAIN(TestRichMime)
#include "test_rich_mime.moc"
