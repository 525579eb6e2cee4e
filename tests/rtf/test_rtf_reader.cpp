/*
 * Feeds RTF to rtf_insert and checks the QTextDocument it leaves behind, as plain text through
 * text_of and as formatting through probe. Sample files are compared with a text file of the same
 * name and with a table of markers; short inline cases then pin down single rules for breaks,
 * characters and formatting. The later tests cover insertion into existing text, undo, damaged
 * input and random bytes. Most tests take their rows from the slot of the same name ending in
 * _data, which Qt Test runs first.
 */
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include "rtf/rtf_codec.h"
#include "rtf_probe.h"

using namespace kalvane;

namespace {

// Used for inserting and for probing alike, because indents are given in twips but held by the
// document in pixels. At 96 dpi, 1440 twips are one inch or 96 pixels; different values on the two
// sides would scale every indent.
constexpr double kDpi = 96;

// Returns the text after inserting into an empty document. Callers that want to probe formatting
// pass their own document, since the local one is gone on return.
QString read_rtf(const QByteArray& rtf, QTextDocument* doc = nullptr) {
    QTextDocument local;
    QTextDocument& d = doc ? *doc : local;
    QTextCursor cursor(&d);
    rtf_insert(rtf, cursor, kDpi);
    return text_of(d);
}

// Maps a sample to its expected text, for example lo_mixed.rtf to lo_mixed.txt, which is read as
// UTF-8 and compared exactly, line ends included.
QString expected_text(const QString& sample) {
    QString name = sample;
    name.replace(QStringLiteral(".rtf"), QStringLiteral(".txt"));
    return QString::fromUtf8(read_sample(name));
}

// "{\rtf1 " + body + "}" with a font and colour table, for short cases.
QByteArray doc(const QByteArray& body) {
    // Many rows rely on this header: \deff0 makes Arial the default font, \f1 is Courier New,
    // colour 0 is the empty automatic entry and colour 1 is red. The body follows a closing brace
    // directly, so a blank at its start would be text.
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}"
           "{\\colortbl;\\red255\\green0\\blue0;}" +
           body + "}";
}

}  // namespace

class TestRtfReader : public QObject {
    Q_OBJECT
  private slots:
    void corpus_text_data();
    void corpus_text();
    void corpus_formatting_data();
    void corpus_formatting();
    void breaks_data();
    void breaks();
    void characters_data();
    void characters();
    void formatting_rules_data();
    void formatting_rules();
    void inserts_at_the_cursor();
    void paragraph_format_of_the_blocks();
    void malformed_data();
    void malformed();
    void random_bytes();
};

void TestRtfReader::corpus_text_data() {
    QTest::addColumn<QString>("sample");
    // A name added to kRtfSamples also needs its .txt partner, or corpus_text fails on the empty
    // expectation.
    for (const char* name : kRtfSamples) {
        QTest::newRow(name) << QString(name);
    }
}

void TestRtfReader::corpus_text() {
    QFETCH(QString, sample);
    const QByteArray rtf = read_sample(sample);
    // Two empty strings would compare equal, so both files must have content before the comparison
    // below means anything.
    QVERIFY(!rtf.isEmpty());
    const QString expected = expected_text(sample);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(read_rtf(rtf), expected);
}

void TestRtfReader::corpus_formatting_data() {
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("marker");  // text whose first and last characters are probed
    QTest::addColumn<QString>("style");   // letters b, i, u, s
    QTest::addColumn<QString>("font");
    QTest::addColumn<double>("size");
    QTest::addColumn<uint>("color");  // 0x00BBGGRR
    // 0 is left, 1 right, 2 centred and 3 justified.
    QTest::addColumn<int>("align");
    // Left indent in twips, so 1440 is one inch and 720 half an inch.
    QTest::addColumn<int>("indent");

    // Rows are filled by position, so the order of these members has to match the table below.
    struct Row {
        const char* sample;
        const char* marker;
        const char* style;
        const char* font;
        double size;
        uint color;
        int align;
        int indent;
    };
    // A marker is looked up by its first occurrence in the sample's text, so it must be unique or
    // come first there. Blanks inside a marker count: "Word wrote this: " is probed at its final
    // space. Colours have blue in the high byte, so 0xBB4D00 is blue BB, green 4D and red 00.
    const Row rows[] = {
        {"lo_mixed.rtf", "Plain start", "", "DejaVu Serif", 12, 0, 0, 0},
        {"lo_mixed.rtf", "bold", "b", "DejaVu Serif", 12, 0, 0, 0},
        {"lo_mixed.rtf", "italic", "i", "DejaVu Serif", 12, 0, 0, 0},
        {"lo_mixed.rtf", "under", "u", "DejaVu Serif", 12, 0, 0, 0},
        {"lo_mixed.rtf", "struck", "s", "DejaVu Serif", 12, 0, 0, 0},
        {"lo_mixed.rtf", "red", "", "DejaVu Serif", 12, 0x0000FF, 0, 0},
        {"lo_mixed.rtf", "big", "", "DejaVu Serif", 18, 0, 0, 0},
        {"lo_mixed.rtf", "mono", "", "DejaVu Sans Mono", 12, 0, 0, 0},
        {"lo_mixed.rtf", "Centred paragraph", "", "DejaVu Serif", 12, 0, 2, 0},
        {"lo_mixed.rtf", "Right paragraph", "", "DejaVu Serif", 12, 0, 1, 0},
        {"lo_mixed.rtf", "Indented one inch", "", "DejaVu Serif", 12, 0, 0, 1440},
        {"lo_mixed.rtf", "Justified text here.", "", "DejaVu Serif", 12, 0, 3, 0},
        {"lo_table.rtf", "Name\tAge\tCity", "b", "DejaVu Serif", 12, 0, 2, 0},
        {"lo_table.rtf", "Bob", "", "DejaVu Serif", 12, 0, 0, 0},
        {"lo_table.rtf", "Ann", "b", "DejaVu Serif", 12, 0, 0, 0},
        {"lo_table.rtf", "Oslo", "", "DejaVu Serif", 12, 0, 0, 0},
        {"lo_fields.rtf", "the example page", "u", "DejaVu Serif", 12, 0x800000, 0, 0},
        {"lo_fields.rtf", "First item", "", "DejaVu Serif", 12, 0, 0, 709},
        {"lo_unicode.rtf", "\u65e5\u672c\u8a9e", "", "DejaVu Serif", 12, 0, 0, 0},
        {"pandoc_report.rtf", "Quarterly report", "b", "Helvetica", 18, 0, 2, 0},
        {"pandoc_report.rtf", "three", "b", "Helvetica", 12, 0, 0, 0},
        {"pandoc_report.rtf", "the notes", "i", "Helvetica", 12, 0, 0, 0},
        {"pandoc_report.rtf", "data.csv", "", "Courier", 12, 0, 0, 0},
        {"pandoc_report.rtf", "our site", "u", "Helvetica", 12, 0, 0, 0},
        {"pandoc_report.rtf", "Sales rose", "", "Helvetica", 12, 0, 0, 360},
        {"pandoc_report.rtf", "Office", "", "Helvetica", 12, 0, 0, 0},
        {"pandoc_report.rtf", "up", "b", "Helvetica", 12, 0, 0, 0},
        {"pandoc_report.rtf", "down", "", "Helvetica", 12, 0x0000FF, 0, 0},
        {"pandoc_report.rtf", "indented", "", "Helvetica", 12, 0xFF0000, 0, 720},
        {"wordpad_cp1251.rtf", "\u041f\u0440\u0438\u0432\u0435\u0442", "", "Calibri", 11, 0, 0, 0},
        {"wordpad_cp1251.rtf", "\u043c\u0438\u0440", "b", "Calibri", 11, 0, 0, 0},
        {"wordpad_cp1251.rtf", "\u041a\u0440\u0430\u0441\u043d\u044b\u0439", "i", "Calibri", 11,
         0x0000FF, 0, 0},
        {"wordpad_cp1251.rtf", "and English", "", "Calibri", 11, 0, 0, 0},
        {"wordpad_cp1251.rtf", "\u0417\u0430\u0433\u043e\u043b\u043e\u0432\u043e\u043a", "",
         "Times New Roman", 14, 0, 2, 0},
        {"wordpad_cp1251.rtf", "\u041e\u0442\u0441\u0442\u0443\u043f", "u", "Calibri", 11, 0, 0,
         720},
        {"wordpad_cp1251.rtf", "\u0437\u0430\u0447\u0435\u0440\u043a\u043d\u0443\u0442\u043e", "s",
         "Calibri", 11, 0xBB4D00, 0, 720},
        {"wordpad_cp1250.rtf", "P\u0159\u00edli\u0161", "", "Calibri", 11, 0, 0, 0},
        {"wordpad_cp1250.rtf", "\u0160T\u00c9RBA \u20ac", "b", "Calibri", 11, 0, 1, 0},
        {"wordpad_cp1250.rtf", "code\ttab", "", "Courier New", 11, 0, 1, 0},
        {"word_pricelist.rtf", "Word wrote this: ", "", "Calibri", 11, 0, 0, 0},
        {"word_pricelist.rtf", "bold", "b", "Calibri", 11, 0, 0, 0},
        {"word_pricelist.rtf", "italic", "i", "Calibri", 11, 0, 0, 0},
        {"word_pricelist.rtf", "link", "u", "Calibri", 11, 0xC16305, 0, 0},
        {"word_pricelist.rtf", "after the picture", "", "Calibri", 11, 0, 0, 0},
        {"word_pricelist.rtf", "First point", "", "Calibri", 11, 0, 0, 720},
        {"word_pricelist.rtf", "Item\tPrice", "b", "Calibri", 11, 0, 0, 0},
        {"word_pricelist.rtf", "Apples", "", "Calibri", 11, 0, 0, 0},
        {"word_pricelist.rtf", "green", "i", "Calibri", 11, 0, 0, 0},
        {"word_pricelist.rtf", "Big red centred", "", "Calibri", 16, 0x0000FF, 2, 0},
        {"word_pricelist.rtf", "\u65e5\u672c\u8a9e", "", "MS Mincho", 11, 0, 0, 1440},
        {"word_pricelist.rtf", " code", "", "Consolas", 11, 0, 0, 1440},
        {"textedit_notes.rtf", "Notes from the Mac", "", "Helvetica", 12, 0, 0, 0},
        {"textedit_notes.rtf", "Bold", "b", "Helvetica-Bold", 12, 0, 0, 0},
        {"textedit_notes.rtf", "oblique", "i", "Helvetica-Oblique", 12, 0, 0, 0},
        {"textedit_notes.rtf", "Centred red", "", "Helvetica", 12, 0x0702FB, 2, 0},
        {"textedit_notes.rtf", "menlo\tcode", "", "Menlo-Regular", 11, 0, 0, 0},
        {"textedit_notes.rtf", "underlined", "u", "Helvetica", 12, 0, 0, 0},
        {"textedit_notes.rtf", "struck", "s", "Helvetica", 12, 0, 0, 0},
        {"handmade_edges.rtf", "Start", "", "Georgia", 10, 0, 0, 0},
        {"handmade_edges.rtf", "both", "bi", "Georgia", 10, 0, 0, 0},
        {"handmade_edges.rtf", "reset", "", "Georgia", 15, 0, 0, 0},
        {"handmade_edges.rtf", "Just", "", "Georgia", 10.5, 0x008000, 3, 360},
        {"handmade_edges.rtf", "auto", "", "Georgia", 10.5, 0, 3, 360},
        {"handmade_edges.rtf", "none", "", "Georgia", 10.5, 0, 3, 360},
        {"handmade_edges.rtf", "under", "u", "Georgia", 10.5, 0xFF0000, 3, 360},
        {"handmade_edges.rtf", "off", "", "Georgia", 10.5, 0xFF0000, 3, 360},
        {"handmade_edges.rtf", "unknown font", "", "Georgia", 10.5, 0x008000, 3, 0},
        {"handmade_edges.rtf", "\u65e5\u672c", "", "MS Gothic", 10, 0, 0, 0},
    };
    for (const Row& r : rows) {
        // The first two strings only label the row. Markers hold text beyond ASCII and are decoded
        // as UTF-8 to match the document's text.
        QTest::addRow("%s %s", r.sample, r.marker)
            << QString(r.sample) << QString::fromUtf8(r.marker) << QString(r.style)
            << QString(r.font) << r.size << r.color << r.align << r.indent;
    }
}

void TestRtfReader::corpus_formatting() {
    QFETCH(QString, sample);
    QFETCH(QString, marker);
    QFETCH(QString, style);
    QFETCH(QString, font);
    QFETCH(double, size);
    QFETCH(uint, color);
    QFETCH(int, align);
    QFETCH(int, indent);

    // Kept outside read_rtf because the probes below need the document after the text has been
    // returned.
    QTextDocument d;
    const QString text = read_rtf(read_sample(sample), &d);
    const int at = text.indexOf(marker);
    QVERIFY2(at >= 0, qPrintable(marker));

    Probe want;
    // The style is a set of letters in any order: "bi" asks for bold and italic and, just as
    // strictly, for no underline and no strikeout.
    want.bold = style.contains('b');
    want.italic = style.contains('i');
    want.underline = style.contains('u');
    want.strike = style.contains('s');
    want.font = font;
    want.size = size;
    want.color = color;
    want.align = align;
    want.indent = indent;
    // Probes the two ends of the marker. For "Bob" found at offset n these are n and n + 2; a run
    // that starts late or stops early shows up at one of them.
    for (const int offset : {at, at + int(marker.size()) - 1}) {
        Probe got = probe(d, offset, kDpi);
        // The table has no columns for the right and first-line indents, so they are cleared here
        // and cannot fail a row. formatting_rules checks them instead.
        got.right = 0;
        got.first = 0;
        // Comparing the descriptions rather than the fields puts the complete formatting of both
        // sides into the failure message.
        QCOMPARE(got.describe(), want.describe());
    }
}

void TestRtfReader::breaks_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");

    // \par ends a paragraph rather than starting one, so the mark at the very end adds no empty
    // line.
    QTest::newRow("last paragraph mark gives no line") << doc("A\\par") << "A";
    // Only one final mark is dropped: of two marks, the first still separates A from an empty
    // paragraph.
    QTest::newRow("an empty paragraph before the last mark stays") << doc("A\\par\\par") << "A\n";
    QTest::newRow("marks between paragraphs") << doc("A\\par B\\par C") << "A\nB\nC";
    // The document group closes right after the mark. The line end, blanks and spare brace behind
    // it must not turn the mark into a real break.
    QTest::newRow("last mark followed by braces and blanks")
        << QByteArray("{\\rtf1 A\\par }\r\n  }") << "A";
    // A picture contributes no text, so the mark before it is still the last thing in the
    // document.
    QTest::newRow("last mark followed by a picture")
        << doc("A\\par{\\pict\\pngblip 89504e47}") << "A";
    QTest::newRow("last mark inside a closed group") << doc("{\\pard A\\par}") << "A";
    // Unlike \par, \line is a break in its own right and is kept even with nothing after it.
    QTest::newRow("a line break at the end stays") << doc("A\\line") << "A\n";
    // 8232 and 8233 are the Unicode line and paragraph separators, and the bytes e2 80 a8 are 8232
    // in UTF-8, so the escaped form must break as well. Inside the table row the same separator
    // turns into a blank, giving "E F", because a row has to stay on one line.
    QTest::newRow("unicode separators break lines")
        << doc("A\\u8232?B\\u8233?C\\ansicpg65001 \\'e2\\'80\\'a8D\\intbl E\\u8232?F\\cell\\row")
        << "A\nB\nC\nDE F\n";
    QTest::newRow("page and section breaks") << doc("A\\page B\\sect C\\column D") << "A\nB\nC\nD";
    // A backslash before CR LF counts as one mark, not two. It is also the final mark here, so
    // nothing follows B.
    QTest::newRow("backslash before a line end is a paragraph") << doc("A\\\nB\\\r\n") << "A\nB";
    QTest::newRow("line ends in the file are not text") << doc("A\r\nB\nC\rD") << "ABCD";
    QTest::newRow("text after the document is ignored")
        << QByteArray("{\\rtf1 A\\par}B\\par") << "A";
    // Cells are joined by tabs and \row ends the line, so the last cell of a row gets no tab. The
    // second row has C and an empty cell, which leaves "C", a tab and the line end.
    QTest::newRow("table rows") << doc("\\trowd\\cellx1000\\cellx2000\\pard\\intbl A\\cell B\\cell"
                                       "\\row\\trowd\\cellx1000\\cellx2000\\pard\\intbl C\\cell"
                                       "\\cell\\row\\pard D\\par")
                                << "A\tB\nC\t\nD";
    QTest::newRow("empty cells keep their tabs")
        << doc("\\intbl\\cell\\cell X\\cell\\row") << "\t\tX\n";
    // Inside a cell \par and \line become blanks. The \par after D stands directly before \cell
    // and leaves nothing, just as a final mark does in plain text.
    QTest::newRow("breaks inside a cell keep the row on one line")
        << doc("\\intbl A\\par B\\line C\\cell D\\par\\cell\\row") << "A B C\tD\n";
    QTest::newRow("row after a paragraph") << doc("X\\par\\trowd\\intbl A\\cell\\row") << "X\nA\n";
    // Each \nestcell acts like \cell. The outer \cell then closes a third, empty cell, which is
    // why a tab follows B. The \par in the \nonesttables group is skipped.
    QTest::newRow("nested cells read as cells")
        << doc("\\intbl A\\nestcell B\\nestcell{\\*\\nesttableprops\\nestrow}"
               "{\\nonesttables\\par}\\cell\\row")
        << "A\tB\t\n";
    // The line end of a final \row is kept, whereas that of a final \par is dropped.
    QTest::newRow("table at the end keeps its last line")
        << doc("\\trowd\\intbl A\\cell B\\cell\\row") << "A\tB\n";
    // Hidden text takes its paragraph marks with it, so A and B end up in one paragraph.
    QTest::newRow("hidden marks make no line") << doc("A{\\v\\par}B") << "AB";
    QTest::newRow("byte-order mark and blanks before the document")
        << QByteArray("\xEF\xBB\xBF \r\n{\\rtf1 A}") << "A";
    QTest::newRow("empty document") << QByteArray("{\\rtf1}") << "";
    QTest::newRow("nothing at all") << QByteArray() << "";
}

void TestRtfReader::breaks() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QCOMPARE(read_rtf(rtf), text);
}

void TestRtfReader::characters_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");

    // doc() names no code page, so the bytes 80, e9, 93 and 94 fall to Windows-1252.
    QTest::newRow("windows-1252 by default") << doc("\\'80\\'e9\\'93x\\'94") << "€é“x”";
    QTest::newRow("document code page 1251") << doc("\\ansicpg1251 \\'cf\\'f0\\'e8") << "При";
    QTest::newRow("document code page 1250") << doc("\\ansicpg1250 \\'9a\\'e8\\'f9") << "ščů";
    QTest::newRow("document code page 1253") << doc("\\ansicpg1253 \\'e1\\'e2") << "αβ";
    // One byte, e4, read four times: charset 204 makes it Cyrillic and charset 238 Central
    // European. The last one follows a closed group, so the code page must return to that of \f1
    // along with the font.
    QTest::newRow("code page of the font's charset")
        << QByteArray(
               "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 A;}{\\f1\\fcharset238 B;}}"
               "\\f0\\'e4\\f1\\'e4{\\f0\\'e4}\\'e4}")
        << "дäдä";
    QTest::newRow("code page of the font's cpg")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\cpg1251 A;}}\\f0\\'e4}") << "д";
    // Four escapes make two characters: 93 fa and 96 7b are pairs in Shift-JIS. Decoding each
    // escape by itself would yield neither.
    QTest::newRow("double-byte pairs")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 A;}}\\f0\\'93\\'fa\\'96\\'7b}")
        << "日本";
    // A trail byte may be a plain letter. The lead 83 has to wait for the A (41 hex) that follows
    // as ordinary text, and that A must not show up on its own.
    QTest::newRow("double-byte lead escaped, trail raw")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 A;}}\\f0\\'83A}") << "ア";
    QTest::newRow("gbk document") << doc("\\ansicpg936 \\'d6\\'d0\\'ce\\'c4") << "中文";
    QTest::newRow("utf-8 code page") << doc("\\ansicpg65001 \\'e2\\'82\\'ac") << "€";
    QTest::newRow("mac roman") << QByteArray("{\\rtf1\\mac \\'8e\\'a5}") << "é•";
    // Raw bytes that form valid UTF-8 are read as such, ahead of the document's code page: c3 a9
    // is one é, not two Windows-1252 characters.
    QTest::newRow("raw utf-8 text") << doc("caf\xc3\xa9 \xe2\x82\xac") << "café €";
    // Here e9 is followed by a blank and so cannot be UTF-8, which leaves the code page to decode
    // it.
    QTest::newRow("raw 8-bit text in the code page") << doc("caf\xe9 na\xefve") << "café naïve";
    QTest::newRow("unicode with fallback") << doc("\\u8364?x") << "€x";
    QTest::newRow("unicode without fallback") << doc("\\uc0\\u8364 x") << "€x";
    QTest::newRow("two fallback bytes") << doc("{\\uc2\\u8364\\'80\\'80x}") << "€x";
    QTest::newRow("fallback count is group state") << doc("{\\uc2 a}\\u8364?b") << "a€b";
    // Three fallback characters are due but the group closes first. The rest of the count must not
    // run on into "ab".
    QTest::newRow("fallback ends at a group boundary") << doc("{\\uc3\\u8364}ab") << "€ab";
    // A control word counts as one fallback character, so the dash is swallowed and X remains.
    QTest::newRow("fallback counts a control word") << doc("\\u8364\\emdash X") << "€X";
    // Skipping may stop in the middle of a run: two of the three letters are dropped.
    QTest::newRow("fallback counts bytes of a text run") << doc("\\uc2\\u8364 abc") << "€c";
    // Values above 32767 are written as negative 16-bit numbers: -3913 + 65536 = 61623, which is
    // F0B7.
    QTest::newRow("negative values")
        << doc("\\u-3913?\\u-4064?") << QString::fromUtf16(u"\uF0B7\uF020");
    // 55357 is D83D and 56832 is DE00, the two halves of one character. The high half must be held
    // while its own fallback is skipped.
    QTest::newRow("surrogate pair") << doc("\\u55357?\\u56832?") << "😀";
    QTest::newRow("surrogate pair across uc changes")
        << doc("\\uc0 \\u55357\\uc1 \\u56832\\'3f!") << "😀!";
    QTest::newRow("lone high surrogate is dropped") << doc("\\u55357?x") << "x";
    // Neither 70000 nor -40000 fits in 16 bits. Such a value gives no character, yet its fallback
    // is still skipped.
    QTest::newRow("values out of range are dropped") << doc("\\u70000?x\\u-40000?y") << "xy";
    QTest::newRow("symbol words")
        << doc("\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote\\tab|")
        << "—–•‘’“”\t|";
    QTest::newRow("spaces and marks")
        << doc("\\emspace\\enspace\\qmspace\\zwj\\zwnj\\ltrmark\\rtlmark")
        << QString::fromUtf16(u"\u2003\u2002\u2005\u200D\u200C\u200E\u200F");
    // \~ and \_ stand for the non-breaking space and hyphen, and an escaped backslash or brace for
    // itself. \-, \: and \| leave no text.
    QTest::newRow("control symbols") << doc("a\\~b\\_c\\-d\\\\e\\{f\\}g\\:h\\|i")
                                     << QString::fromUtf16(u"a\u00A0b\u2011cd\\e{f}ghi");
    // The length 6 takes in the literal's closing zero, so the bytes 01 and 00 are both present
    // and both dropped. The c is a literal of its own, because \x7fc would be read as one hex
    // escape.
    QTest::newRow("raw tab is a tab, other control bytes are not text")
        << doc(QByteArray("a\tb\x01\x7f", 6) + QByteArray("c", 1))
        << "a\tb\x7f"
           "c";
    QTest::newRow("list text, newer form")
        << doc("{\\listtext\\pard\\plain \\f1 1.\\tab}parse the input\\par "
               "{\\listtext\\pard\\plain \\f1 2.\\tab}apply the sheet")
        << "1.\tparse the input\n2.\tapply the sheet";
    QTest::newRow("list text, older form") << doc("{\\pntext\\f1 \\bullet\\tab}one\\par "
                                                  "{\\pntext\\f1 \\bullet\\tab}two")
                                           << "\u2022\tone\n\u2022\ttwo";
    // Writers may give the same number in both forms, and only the first in a paragraph is shown,
    // whichever form it has. The third paragraph shows that the number need not come before the
    // text.
    QTest::newRow("both forms: once per paragraph")
        << doc("{\\listtext 1.\\tab}{\\pntext 1.\\tab}one\\par "
               "{\\pntext 2.\\tab}{\\*\\pn\\pnlvlbody{\\pntxta .}}{\\listtext 2.\\tab}two\\par "
               "three{\\listtext 3.\\tab}")
        << "1.\tone\n2.\ttwo\nthree3.\t";
    // The once-only rule starts afresh in each cell and after \line, so all four numbers appear.
    QTest::newRow("list text in table cells and after a line break")
        << doc("\\trowd\\pard\\intbl{\\listtext a.\\tab}x\\cell{\\listtext b.\\tab}y\\cell\\row "
               "\\pard{\\listtext c.\\tab}z\\line{\\listtext d.\\tab}w")
        << "a.\tx\tb.\ty\nc.\tz\nd.\tw";
    QTest::newRow("list text that is hidden or starred unknown")
        << doc("{\\listtext\\v 1.\\tab}one{\\*\\listtextx 2.}") << "one";
    // A macro button has no result to show, so its text is taken from the instruction: what
    // follows the keyword and the macro name, here "(name)". Blanks around it are dropped.
    QTest::newRow("macro button shows its text")
        << doc("Dear {\\field{\\*\\fldinst { MACROBUTTON  NoMacro (name)} }{\\fldrslt }},")
        << "Dear (name),";
    // The keyword is matched in any case and may be ended by a tab. The text is gathered across
    // nested groups, and the blank between "[Click" and "here" belongs to it.
    QTest::newRow("macro button text in pieces, with escapes, blanks inside kept")
        << doc("{\\field{\\*\\fldinst macrobutton\\tab Go {\\b [Click} {here\\'85] }}}!")
        << "[Click here\u2026]!";
    // With no text in the instruction the result r is shown. When both are present the text
    // appears once, not twice.
    QTest::newRow("macro button without text, and with a result")
        << doc("a{\\field{\\*\\fldinst MACROBUTTON NoMacro }{\\fldrslt r}}b"
               "{\\field{\\*\\fldinst MACROBUTTON Go shown}{\\fldrslt shown}}c")
        << "arbshownc";
    // Four ways to show nothing from the instruction: a longer keyword that merely starts the
    // same, a button nested in another field's instruction, plain instruction text with a \par in
    // it, and a hidden button. Only the results 1 and 2 remain.
    QTest::newRow("other instructions show nothing")
        << doc("{\\field{\\*\\fldinst MACROBUTTONS x y}{\\fldrslt 1}}"
               "{\\field{\\*\\fldinst {\\*\\datafield 0A}IF {\\field{\\*\\fldinst MACROBUTTON a b}}"
               " = 1 \\par x}{\\fldrslt 2}}{\\field{\\fldinst\\v MACROBUTTON a hidden}}")
        << "12";
    QTest::newRow("field keeps its result")
        << doc("{\\field{\\*\\fldinst HYPERLINK \"http://x/\"}{\\fldrslt link}} and "
               "{\\field{\\fldinst PAGE}{\\fldrslt 3}}")
        << "link and 3";
    // All but A and B sits in destinations that are not body text. A starred group with an unknown
    // word is skipped whole.
    QTest::newRow("skipped destinations")
        << doc("A{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}{\\*\\generator G;}"
               "{\\header H}{\\footer F}{\\footnote N}{\\pict 0102}{\\object{\\objdata 01}}"
               "{\\*\\unknown U}{\\*\\pn{\\pntxtb x}}{\\nonshppict X}B")
        << "AB";
    // Without a star only the unknown word is dropped. The blank after it is its delimiter, so
    // none is left between "text" and "more".
    QTest::newRow("unknown words are ignored, their text kept")
        << doc("{\\madeup12 text}\\another-5 more") << "textmore";
    // The six bytes after the delimiting blank are braces, backslashes and an x. They are skipped
    // by count, since parsing them would upset the group nesting. The brace after them closes the
    // picture.
    QTest::newRow("binary data is skipped by its length")
        << doc("A{\\pict\\bin6 }{\\\\{x}B\\bin2 {}C") << "ABC";
    QTest::newRow("ansi part of a unicode pair")
        << doc("{\\upr{ansi}{\\*\\ud{unicode}}}") << "ansi";
    // Hiding ends with its group, with \v0 or with \plain: c and e are hidden, d and f are not.
    QTest::newRow("hidden text") << doc("a{\\v hidden}b\\v c\\v0 d\\plain\\v e\\plain f") << "abdf";
}

void TestRtfReader::characters() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QCOMPARE(read_rtf(rtf), text);
}

void TestRtfReader::formatting_rules_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("marker");
    // Four style letters or dashes come first. Colour is written blue, green, red, so 0000ff is
    // red; the indents are left, right and first line in twips.
    QTest::addColumn<QString>("expected");  // Probe::describe()

    QTest::newRow("defaults of the document")
        << doc("x") << "x"
        << "---- font=Arial size=12 color=000000 align=0 indent=0/0/0";
    QTest::newRow("groups restore formatting")
        << doc("{\\b\\i\\ul\\strike\\f1\\fs40\\cf1 a}x") << "x"
        << "---- font=Arial size=12 color=000000 align=0 indent=0/0/0";
    QTest::newRow("all character formatting")
        << doc("{\\b\\i\\ul\\strike\\f1\\fs40\\cf1 x}") << "x"
        << "bius font=Courier New size=20 color=0000ff align=0 indent=0/0/0";
    QTest::newRow("switches off with 0") << doc("\\b\\i\\ul\\strike\\b0\\i0\\ul0\\strike0 x") << "x"
                                         << "---- font=Arial size=12 color=000000 align=0 "
                                            "indent=0/0/0";
    QTest::newRow("ulnone and other underlines")
        << doc("\\uldb a\\ulnone b\\ulwave c") << "a"
        << "--u- font=Arial size=12 color=000000 align=0 indent=0/0/0";
    QTest::newRow("ulnone") << doc("\\uldb a\\ulnone b") << "b"
                            << "---- font=Arial size=12 color=000000 align=0 indent=0/0/0";
    QTest::newRow("underline colour is not underline")
        << doc("\\ulc1 x") << "x"
        << "---- font=Arial size=12 color=000000 align=0 indent=0/0/0";
    QTest::newRow("plain resets") << doc("\\b\\f1\\fs10\\cf1\\plain x") << "x"
                                  << "---- font=Arial size=12 color=000000 align=0 indent=0/0/0";
    // \fs counts half points, so 21 gives 10.5 and the size cannot be held as an integer.
    QTest::newRow("half points") << doc("\\fs21 x") << "x"
                                 << "---- font=Arial size=10.5 color=000000 align=0 "
                                    "indent=0/0/0";
    QTest::newRow("colour 0 is automatic") << doc("\\cf1\\cf0 x") << "x"
                                           << "---- font=Arial size=12 color=000000 align=0 "
                                              "indent=0/0/0";
    // The table in doc() ends at entry 1, so index 7 has to fall back instead of being looked up.
    QTest::newRow("colour beyond the table is automatic")
        << doc("\\cf7 x") << "x"
        << "---- font=Arial size=12 color=000000 align=0 indent=0/0/0";
    // Empty entries still take an index: 0 and 1 are automatic and the colour 1, 2, 3 is entry 2,
    // printed as 030201. There is no font table, so the font is the document's own default,
    // Helvetica.
    QTest::newRow("automatic entry in the table")
        << QByteArray("{\\rtf1{\\colortbl;;\\red1\\green2\\blue3;}\\cf1 a\\cf2 x}") << "x"
        << "---- font=Helvetica size=12 color=030201 align=0 indent=0/0/0";
    QTest::newRow("unknown font falls back to the default font")
        << doc("\\f9 x") << "x"
        << "---- font=Arial size=12 color=000000 align=0 indent=0/0/0";
    QTest::newRow("default font chosen by deff")
        << QByteArray("{\\rtf1\\deff1{\\fonttbl{\\f0 A;}{\\f1 B Font;}}x}") << "x"
        << "---- font=B Font size=12 color=000000 align=0 indent=0/0/0";
    // Without braces around each font, the semicolon is what ends a name and lets the next \f
    // start an entry.
    QTest::newRow("unbraced font table")
        << QByteArray("{\\rtf1{\\fonttbl\\f0\\fswiss Helvetica;\\f1\\fnil Menlo;}\\f1 x}") << "x"
        << "---- font=Menlo size=12 color=000000 align=0 indent=0/0/0";
    // The name is decoded with the entry's own charset, 204, so c0 and e1 are Cyrillic letters.
    // The \panose and \falt groups inside the entry must not leak into the name.
    QTest::newRow("font name with escapes and alternates")
        << QByteArray(
               "{\\rtf1{\\fonttbl{\\f0\\fcharset204{\\*\\panose 0}\\'c0\\'e1 "
               "Sans{\\*\\falt Other};}}\\f0 x}")
        << "x"
        << "---- font=Аб Sans size=12 color=000000 align=0 indent=0/0/0";
    QTest::newRow("paragraph formatting")
        << doc("\\pard\\qr\\li720\\ri360\\fi-240 x") << "x"
        << "---- font=Arial size=12 color=000000 align=1 indent=720/360/-240";
    // The settings in force at \par format the whole paragraph, even text that came before them.
    QTest::newRow("paragraph formatting at the mark counts")
        << doc("\\pard x\\qc\\li100\\par y") << "x"
        << "---- font=Arial size=12 color=000000 align=2 indent=100/0/0";
    QTest::newRow("pard resets the paragraph")
        << doc("\\qc\\li100\\par\\pard x") << "x"
        << "---- font=Arial size=12 color=000000 align=0 indent=0/0/0";
    QTest::newRow("distributed reads as justified")
        << doc("\\qd x") << "x"
        << "---- font=Arial size=12 color=000000 align=3 indent=0/0/0";
    // A row becomes one paragraph and can have only one alignment, so the centring of cell A wins
    // over the right alignment of cell B.
    QTest::newRow("a row takes the paragraph of its first cell")
        << doc("\\pard\\intbl\\qc A\\cell\\pard\\intbl\\qr B\\cell\\row") << "B"
        << "---- font=Arial size=12 color=000000 align=2 indent=0/0/0";
    // The marker is the break itself: it carries the bold of the group that holds \par, though
    // neither a nor b is bold.
    QTest::newRow("break takes the formatting of its mark")
        << doc("a{\\b\\par}b") << "\n"
        << "b--- font=Arial size=12 color=000000 align=0 "
           "indent=0/0/0";
}

void TestRtfReader::formatting_rules() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, marker);
    QFETCH(QString, expected);
    QTextDocument d;
    // Helvetica appears in no font table of doc(), so a row expecting it proves that the
    // document's default was used.
    d.setDefaultFont(QFont(QStringLiteral("Helvetica"), 12));
    const QString text = read_rtf(rtf, &d);
    // The first occurrence counts, so a marker letter must not appear earlier in the row's text.
    const int at = text.indexOf(marker);
    QVERIFY2(at >= 0, qPrintable(text));
    QCOMPARE(probe(d, at, kDpi).describe(), expected);
}

void TestRtfReader::inserts_at_the_cursor() {
    QTextDocument d;
    d.setPlainText(QStringLiteral("Hello world!"));
    QTextCursor c(&d);
    c.setPosition(6);
    c.setPosition(11, QTextCursor::KeepAnchor);  // "world"
    rtf_insert(doc("{\\b big}\\par new\\par"), c, kDpi);
    QCOMPARE(text_of(d), QStringLiteral("Hello big\nnew!"));
    QVERIFY(!c.hasSelection());
    // 6 + 3 + 1 + 3 = 13, just before the exclamation mark. The final \par adds no break, so "new"
    // joins the text that followed the selection.
    QCOMPARE(c.position(), 13);
    // Offset 6 is the b of "big" and 10 the n of "new": the bold must end with its group.
    QCOMPARE(probe(d, 6, kDpi).bold, true);
    QCOMPARE(probe(d, 10, kDpi).bold, false);

    // Nothing to insert leaves the text alone and the cursor where the selection began.
    QTextCursor e(&d);
    // Selects "Hello " so that inserting an empty document amounts to deleting those six
    // characters.
    e.setPosition(0);
    e.setPosition(6, QTextCursor::KeepAnchor);
    rtf_insert(QByteArray("{\\rtf1 }"), e, kDpi);
    QCOMPARE(text_of(d), QStringLiteral("big\nnew!"));
    QCOMPARE(e.position(), 0);

    // One undo step takes the whole insertion back.
    QTextDocument u;
    u.setPlainText(QStringLiteral("ab"));
    QTextCursor uc(&u);
    uc.setPosition(1);
    // Three paragraphs need several edits, which must be grouped for the single undo below to
    // bring back "ab".
    rtf_insert(doc("x\\par y\\par z"), uc, kDpi);
    QCOMPARE(text_of(u), QStringLiteral("ax\ny\nzb"));
    u.undo();
    QCOMPARE(text_of(u), QStringLiteral("ab"));
}

void TestRtfReader::paragraph_format_of_the_blocks() {
    // Each paragraph of the content formats the block it lands in, the first and the last
    // one included, which they share with the text around the insertion.
    QTextDocument d;
    d.setPlainText(QStringLiteral("left|right"));
    QTextCursor c(&d);
    c.setPosition(4);
    // Selects the bar between the words, so the content lands inside a paragraph with text on both
    // sides.
    c.setPosition(5, QTextCursor::KeepAnchor);
    rtf_insert(doc("\\qc A\\par\\pard\\qr\\li1440 B\\par\\pard C"), c, kDpi);
    QCOMPARE(text_of(d), QStringLiteral("leftA\nB\nCright"));
    QCOMPARE(d.blockCount(), 3);
    // Offset 0 is in "left", text that was there before: it shares its block with A and is centred
    // along with it.
    QCOMPARE(probe(d, 0, kDpi).align, 2);
    QCOMPARE(probe(d, 6, kDpi).align, 1);
    QCOMPARE(probe(d, 6, kDpi).indent, 1440);
    // Offset 8 is C. Its \pard cleared the alignment and indent of B, and "right" now shares that
    // plain block.
    QCOMPARE(probe(d, 8, kDpi).align, 0);
    QCOMPARE(probe(d, 8, kDpi).indent, 0);
}

void TestRtfReader::malformed_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");

    // Input that simply stops keeps the text read so far, as if the open groups had been closed.
    QTest::newRow("truncated in text") << QByteArray("{\\rtf1 abc") << "abc";
    QTest::newRow("truncated in a group") << QByteArray("{\\rtf1 {\\b abc") << "abc";
    QTest::newRow("truncated after a backslash") << QByteArray("{\\rtf1 ab\\") << "ab";
    // An escape with only one hex digit yields nothing.
    QTest::newRow("truncated escape") << QByteArray("{\\rtf1 ab\\'4") << "ab";
    // When no hex digits follow, only the escape itself is dropped and both letters stay as text.
    QTest::newRow("bad escape") << QByteArray("{\\rtf1 a\\'zzb}") << "azzb";
    QTest::newRow("truncated font table") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Ari") << "";
    QTest::newRow("truncated colour table") << QByteArray("{\\rtf1{\\colortbl;\\red9") << "";
    QTest::newRow("truncated in a skipped group") << QByteArray("{\\rtf1 a{\\pict 0102") << "a";
    // Closing braces before the document have no group to end and must not end the reading.
    QTest::newRow("stray closing braces first") << QByteArray("}}}{\\rtf1 x}") << "x";
    QTest::newRow("extra closing braces") << QByteArray("{\\rtf1 a}}}}b") << "a";
    QTest::newRow("no groups at all") << QByteArray("plain text\\par more") << "plain text\nmore";
    QTest::newRow("huge size") << QByteArray("{\\rtf1\\fs99999999999999999999 x}") << "x";
    QTest::newRow("huge indent") << QByteArray("{\\rtf1\\li-99999999999\\fi99999999 x\\par}")
                                 << "x";
    // A length beyond the end of the data is cut to what is left, so the rest of the input, xyz
    // included, is skipped.
    QTest::newRow("huge binary length") << QByteArray("{\\rtf1 a\\bin99999999999 xyz}") << "a";
    QTest::newRow("negative binary length") << QByteArray("{\\rtf1 \\bin-5 x}") << "x";
    // The fallback skipping swallows "abc" and stops at the end of the group, however large the
    // count.
    QTest::newRow("huge fallback count") << QByteArray("{\\rtf1\\uc99999 \\u8364 abc}") << "€";
    QTest::newRow("huge unicode value") << QByteArray("{\\rtf1 \\u99999999999 x}") << "";
    // Only the text is checked for the oversized numbers: the rows demand that the value does no
    // harm, not what it is clamped to.
    QTest::newRow("huge colour values")
        << QByteArray("{\\rtf1{\\colortbl;\\red999\\green-4\\blue99999999999;}\\cf1 x}") << "x";
    QTest::newRow("huge font number") << QByteArray("{\\rtf1\\f99999999999 x}") << "x";
    QTest::newRow("long control word")
        << QByteArray("{\\rtf1 \\") + QByteArray(100000, 'a') + QByteArray(" x}") << "x";
    QTest::newRow("long number") << QByteArray("{\\rtf1 \\b") + QByteArray(100000, '9') +
                                        QByteArray(" x}")
                                 << "x";
    // The reader has to cope with a hundred thousand open groups at once; one nested call per
    // brace could exhaust the stack.
    QTest::newRow("deep nesting") << QByteArray(100000, '{') + "x" + QByteArray(100000, '}') << "x";
    QTest::newRow("deep nesting never closed") << QByteArray(200000, '{') + "x"
                                               << "x";
    QTest::newRow("deep nesting of skipped groups")
        << QByteArray("{\\rtf1 a{\\pict") + QByteArray(50000, '{') + QByteArray(50000, '}') + "}b}"
        << "ab";
    QTest::newRow("many fonts and colours")
        << QByteArray("{\\rtf1{\\fonttbl") + QByteArray("{\\f1 A;}").repeated(20000) +
               "}{\\colortbl" + QByteArray(";").repeated(100000) + "}x}"
        << "x";
    // A thousand cells make 999 tabs, because the last cell before \row adds none.
    QTest::newRow("many cells") << QByteArray("{\\rtf1\\intbl") +
                                       QByteArray("\\cell").repeated(1000) + "\\row}"
                                << QString(999, '\t') + "\n";
    QTest::newRow("many formats") << QByteArray("{\\rtf1") +
                                         QByteArray("{\\fs1 a}{\\fs2 b}{\\fs3 c}").repeated(3000) +
                                         "}"
                                  << QString("abc").repeated(3000);
    // Escaped zero, LF and CR give no text, while 09 is a tab just as a raw one is.
    QTest::newRow("control bytes in escapes")
        << QByteArray("{\\rtf1 a\\'00b\\'0a\\'0dc\\'09d}") << "abc\td";
    QTest::newRow("nul bytes") << QByteArray("{\\rtf1 a\0b\\u0?c}", 16) << "abc";
    // -560 is FDD0, which QTextDocument uses as a frame mark, and -4 is FFFC, its object mark. As
    // text they would be taken for structure.
    QTest::newRow("unicode breaks and object marks are dropped")
        << QByteArray("{\\rtf1 a\\u10?\\u13?\\u-560?\\u-4?b}") << "ab";
    // The same characters reached through a code page: left in, the writer would drop the
    // object mark, and the frame marks would split the paragraph.
    QTest::newRow("object and frame marks from a code page are dropped")
        << QByteArray(
               "{\\rtf1\\ansi\\ansicpg65001 a\\'ef\\'bf\\'bcb\\'ef\\'b7\\'90c\\'ef\\'b7\\'91d}")
        << "abcd";
    QTest::newRow("object mark in raw utf-8 text")
        << QByteArray("{\\rtf1\\ansi\\ansicpg65001 x\xEF\xBF\xBCy}") << "xy";
    // Without \intbl the cells make no tabs. \row still ends a line, and the \cell after it adds
    // nothing.
    QTest::newRow("cell and row outside a table")
        << QByteArray("{\\rtf1 \\cell\\row\\cell}") << "\n";
}

void TestRtfReader::malformed() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QCOMPARE(read_rtf(rtf), text);
}

void TestRtfReader::random_bytes() {
    // Junk of every kind reads without failing and leaves a consistent document.
    QRandomGenerator rng(20240611);
    // Mostly RTF syntax, digits and a few high bytes, so that short random strings often form
    // control words, escapes and groups.
    const char alphabet[] = "{}\\'*;abuc0123456789- \r\n\t\xe9\x93\x82";
    for (int round = 0; round < 200; ++round) {
        QByteArray junk;
        const int length = int(rng.bounded(1, 4000));
        for (int i = 0; i < length; ++i) {
            // Even rounds use the full byte range, odd ones the alphabet. The 1 subtracted leaves
            // out the literal's closing zero.
            junk += round % 2 == 0 ? char(rng.bounded(256))
                                   : alphabet[rng.bounded(int(sizeof alphabet) - 1)];
        }
        // Every fourth round, starting with round 1, begins inside a table row with a double-byte
        // font, states that junk alone would hardly reach.
        if (round % 4 == 1) {
            junk.prepend("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 A;}}\\intbl ");
        }
        QTextDocument d;
        QTextCursor c(&d);
        c.insertText(QStringLiteral("before"));
        rtf_insert(junk, c, kDpi);
        const QString text = text_of(d);
        QVERIFY(text.startsWith(QStringLiteral("before")));
        // characterCount includes the final paragraph separator, so the last cursor position is
        // one less. The cursor must end behind everything inserted.
        QCOMPARE(c.position(), d.characterCount() - 1);
        QVERIFY(!text.contains(QChar(0)));
        QVERIFY(!text.contains(QChar(u'\r')));
    }
}

QTEST_MAIN(TestRtfReader)
#include "test_rtf_reader.moc"
