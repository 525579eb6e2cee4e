/*
 * Writes a document to RTF with rtf_from_document, reads the result into a second document with
 * rtf_insert, and expects both to show the same text and formatting. The first document comes
 * either from a sample or from a cursor that inserts text with char_format, and compare_documents
 * judges the pair. Two further tests check that the base font travels with the text, and that the
 * output is ASCII with balanced groups. The two documents of a compared pair need the same default
 * font, set before anything is read into them.
 */
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include "rtf/rtf_codec.h"
#include "rtf_probe.h"

using namespace kalvane;

namespace {

// The reader, the writer, the probe and the twip conversions must share this value, or lengths
// would differ without any fault in the RTF.
constexpr double kDpi = 96;

void read_into(QTextDocument& doc, const QByteArray& rtf) {
    QTextCursor c(&doc);
    rtf_insert(rtf, c, kDpi);
}

// Text and the formatting of every character (breaks included) of a and b agree.
void compare_documents(const QTextDocument& a, const QTextDocument& b) {
    const QString text = text_of(a);
    // On a mismatch QCOMPARE returns, so the loop runs only over texts of equal length and its
    // offsets are valid in both. It returns from this helper, not from the calling test, so the
    // call belongs at the end of a test.
    QCOMPARE(text_of(b), text);
    for (int i = 0; i < text.size(); ++i) {
        const QString got = probe(b, i, kDpi).describe();
        const QString want = probe(a, i, kDpi).describe();
        if (got != want) {
            // The excerpt starts up to 10 characters before the mismatch: offset 25 shows 15 to
            // 34, offset 4 starts at 0. Passing got and want in one arg call keeps a place marker
            // inside got from being filled with want.
            QFAIL(qPrintable(QStringLiteral("offset %1 (%2): %3, expected %4")
                                 .arg(i)
                                 .arg(text.mid(std::max(0, i - 10), 20))
                                 .arg(got, want)));
        }
    }
}

// A null family, a size of 0 or an invalid colour leaves that property unset, so the document's
// default shows through. The other four are set even when false.
QTextCharFormat char_format(const char* family, double size, bool bold, bool italic, bool underline,
                            bool strike, QColor color = QColor()) {
    QTextCharFormat f;
    if (family) {
        // QString reads the bytes as UTF-8, which the font names with non-ASCII letters below
        // depend on.
        f.setFontFamilies({QString(family)});
    }
    if (size > 0) {
        f.setFontPointSize(size);
    }
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    f.setFontUnderline(underline);
    f.setFontStrikeOut(strike);
    if (color.isValid()) {
        f.setForeground(color);
    }
    return f;
}

}  // namespace

class TestRtfWriter : public QObject {
    Q_OBJECT
  private slots:
    void round_trip_of_samples_data();
    void round_trip_of_samples();
    void round_trip_of_built_documents_data();
    void round_trip_of_built_documents();
    void text_without_formatting_takes_the_base_font();
    void output_is_seven_bit_with_tables();
};

void TestRtfWriter::round_trip_of_samples_data() {
    QTest::addColumn<QString>("sample");
    // The row carries the sample's name, so a failure tells which sample it was.
    for (const char* name : kRtfSamples) {
        QTest::newRow(name) << QString(name);
    }
}

void TestRtfWriter::round_trip_of_samples() {
    QFETCH(QString, sample);
    QTextDocument first;
    first.setDefaultFont(QFont(QStringLiteral("Courier New"), 10));
    read_into(first, read_sample(sample));
    // Without this, a reader that produced nothing would pass, since two empty documents agree.
    QVERIFY(!text_of(first).isEmpty());

    QTextDocument second;
    second.setDefaultFont(QFont(QStringLiteral("Courier New"), 10));
    read_into(second, rtf_from_document(first, kDpi));
    compare_documents(first, second);
}

void TestRtfWriter::round_trip_of_built_documents_data() {
    QTest::addColumn<int>("kind");
    // The number picks the case in the switch of the next method. A kind without a case would
    // leave the document empty and pass like kind 3.
    QTest::newRow("mixed runs and paragraphs") << 0;
    QTest::newRow("characters that need escapes") << 1;
    QTest::newRow("empty paragraphs and a final break") << 2;
    QTest::newRow("empty document") << 3;
    QTest::newRow("line separators and levels of indentation") << 4;
}

void TestRtfWriter::round_trip_of_built_documents() {
    QFETCH(int, kind);
    QTextDocument a;
    a.setDefaultFont(QFont(QStringLiteral("Times New Roman"), 11));
    QTextCursor c(&a);
    QTextBlockFormat centre;
    centre.setAlignment(Qt::AlignHCenter);
    QTextBlockFormat indented;
    indented.setAlignment(Qt::AlignRight);
    // A twip is 1/1440 inch: the margins are one inch and a quarter inch, and the first line
    // starts an eighth of an inch left of the others.
    indented.setLeftMargin(EditorBuffer::twips_to_layout(1440, kDpi));
    indented.setRightMargin(EditorBuffer::twips_to_layout(360, kDpi));
    indented.setTextIndent(EditorBuffer::twips_to_layout(-180, kDpi));
    QTextBlockFormat justified;
    justified.setAlignment(Qt::AlignJustify);
    switch (kind) {
        case 0:
            c.insertText(QStringLiteral("plain "));
            c.insertText(QStringLiteral("bold"),
                         char_format("Arial", 14, true, false, false, false));
            // RTF counts font sizes in half points, so 9.5 can be held exactly, as 19.
            c.insertText(QStringLiteral(" all"), char_format("Courier New", 9.5, true, true, true,
                                                             true, QColor(10, 20, 30)));
            // Only the colour is set here; font and size fall back to Times New Roman 11.
            c.insertText(QStringLiteral(" red"),
                         char_format(nullptr, 0, false, false, false, false, Qt::red));
            // Text inserted without a format takes the cursor's, so "centred italic" gets Arial 20
            // italic from this call.
            c.insertBlock(centre, char_format("Arial", 20, false, true, false, false));
            c.insertText(QStringLiteral("centred italic"));
            c.insertBlock(indented);
            c.insertText(QStringLiteral("indented right"),
                         char_format("Georgia", 8, false, false, true, false, Qt::blue));
            c.insertBlock(justified);
            c.insertText(QStringLiteral("justified"));
            break;
        case 1:
            // Covers RTF's own syntax characters, a tab, letters inside and outside Latin-1, an
            // emoji that takes two UTF-16 units, a no-break space and a control character. The
            // last is joined on as a QChar because in "\x01ctl" the c would count as a hex digit.
            c.insertText(QString::fromUtf8("back\\slash {braces} tab\there caf\xc3\xa9 "
                                           "\xe2\x82\xac \xce\xa9 \xf0\x9f\x98\x80 nb\xc2\xa0sp ") +
                         QChar(0x01) + QStringLiteral("ctl"));
            c.insertText(
                QString::fromUtf8("\xd0\x96\xe6\x97\xa5"),
                char_format("MS \xe6\x98\x8e\xe6\x9c\x9d", 12, false, false, false, false));
            break;
        case 2:
            c.insertText(QStringLiteral("one"));
            c.insertBlock();
            c.insertBlock();
            c.insertText(QStringLiteral("three"),
                         char_format("Arial", 12, true, false, false, false));
            // The document ends in an empty paragraph, so its last break has formatting that must
            // survive although no text follows.
            c.insertBlock(centre, char_format("Arial", 30, false, false, true, false));
            break;
        case 3:
            break;
        case 4: {
            // A line separator stays inside its paragraph and must not come back as a new one.
            c.insertText(QStringLiteral("a") + QChar(QChar::LineSeparator) + QStringLiteral("b"));
            QTextBlockFormat levels;
            // This counts levels of the document's indent width; it is not a length like the left
            // margin in case 0.
            levels.setIndent(2);
            c.insertBlock(levels);
            c.insertText(QStringLiteral("two levels"));
            break;
        }
    }
    QTextDocument b;
    b.setDefaultFont(QFont(QStringLiteral("Times New Roman"), 11));
    read_into(b, rtf_from_document(a, kDpi));
    compare_documents(a, b);
}

void TestRtfWriter::text_without_formatting_takes_the_base_font() {
    // Text that shows in the editor's base font is written in it, so another reader (or
    // another editor with another base font) shows what this one showed.
    QTextDocument a;
    a.setDefaultFont(QFont(QStringLiteral("Courier New"), 10));
    QTextCursor c(&a);
    c.insertText(QStringLiteral("base"));
    QTextDocument b;
    // Font and size both differ from those of a, so the expected values can only come from the
    // RTF.
    b.setDefaultFont(QFont(QStringLiteral("Arial"), 16));
    read_into(b, rtf_from_document(a, kDpi));
    const Probe p = probe(b, 0, kDpi);
    QCOMPARE(p.font, QStringLiteral("Courier New"));
    QCOMPARE(p.size, 10.0);
}

void TestRtfWriter::output_is_seven_bit_with_tables() {
    QTextDocument a;
    QTextCursor c(&a);
    c.insertText(QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac \xd0\x96 \xf0\x9f\x98\x80"),
                 char_format("Fira \xc3\x9c", 12, false, false, false, false, Qt::green));
    const QByteArray rtf = rtf_from_document(a, kDpi);
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi"));
    for (char ch : rtf) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the comparison
        // without the cast.
        QVERIFY2(static_cast<unsigned char>(ch) < 0x80, rtf.constData());
    }
    QVERIFY(rtf.contains("{\\fonttbl"));
    QVERIFY(rtf.contains("\\red0\\green255\\blue0;"));
    int depth = 0;
    bool escaped = false;
    for (char ch : rtf) {
        // The character after a backslash is skipped, so an escaped brace does not count. In {\b
        // \}} the depth goes to 1, the b and the first closing brace are skipped, and the last
        // brace brings it back to 0.
        if (escaped) {
            escaped = false;
        } else if (ch == '\\') {
            escaped = true;
        } else if (ch == '{') {
            ++depth;
        } else if (ch == '}') {
            --depth;
            // The final sum alone would accept a closing brace that comes before its opening one.
            QVERIFY(depth >= 0);
        }
    }
    QCOMPARE(depth, 0);
}

// The moc file is included below because a class with Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestRtfWriter)
#include "test_rtf_writer.moc"
