// The builders' markup and text searches, without a window.

#include <QtTest>

#include "builders/markup.h"

using namespace kalvane;

// Each test compares the exact text or offsets returned by one or two functions. In the expected
// markup a bar marks the place where the editor later puts the selection or the cursor, so its
// position matters as much as the tags.
class TestMarkup : public QObject {
    Q_OBJECT
  private slots:
    void rgbstring_data();
    void rgbstring();
    void skeleton();
    void read_count_data();
    void read_count();
    void table_data();
    void table();
    void row_data();
    void row();
    void field_data();
    void field();
    void paths_data();
    void paths();
    void shortcut_data();
    void shortcut();
    void references();
    void classify_data();
    void classify();
    void colour_run_data();
    void colour_run();
    void quoted_data();
    void quoted();
    void autocopy_text();
};

// The number holds blue in the high byte and red in the low byte, while the text runs red, green,
// blue. So 16711680, which is 0xFF0000, is blue and reads #0000FF, and 0x123456 comes out as 56,
// 34, 12.
void TestMarkup::rgbstring_data() {
    QTest::addColumn<quint32>("bgr");
    QTest::addColumn<QString>("text");
    QTest::newRow("black") << 0u << "#000000";
    QTest::newRow("white") << 16777215u << "#FFFFFF";
    QTest::newRow("blue") << 16711680u << "#0000FF";
    QTest::newRow("red") << 255u << "#FF0000";
    QTest::newRow("purple") << 8388736u << "#800080";
    QTest::newRow("green, leading zeros") << 0x00FF00u << "#00FF00";
    QTest::newRow("mixed digits") << 0x123456u << "#563412";
    // Seven digits "1FFFFFF": last two, third and fourth, first two.
    QTest::newRow("more than six digits") << 0x1FFFFFFu << "#FFFF1F";
}

void TestMarkup::rgbstring() {
    QFETCH(quint32, bgr);
    QFETCH(QString, text);
    QCOMPARE(bgr_rgbstring(bgr), text);
}

void TestMarkup::skeleton() {
    // The values are filled by position: title, graphic, background, text, link, active link,
    // visited link. The markup prints VLink before ALink, so exchanging the last two values here
    // would still compile but give the wrong page.
    PageValues v{QStringLiteral("Home"),    QString(),
                 QStringLiteral("#FFFFFF"), QStringLiteral("#000000"),
                 QStringLiteral("#0000FF"), QStringLiteral("#FF0000"),
                 QStringLiteral("#800080")};
    QCOMPARE(page_skeleton(v),
             QStringLiteral("<HTML>\n\n<Head>\n<Title>Home</Title>\n</Head>\n\n"
                            "<Body Background=\"\" BGColor=#FFFFFF Text=#000000 Link=#0000FF "
                            "VLink=#800080 ALink=#FF0000>\n\n|\n\n</Body>\n\n</HTML>\n"));
    // Backslashes in the graphic's path are kept as they are, and an empty title still gets its
    // pair of tags.
    v.graphic = QStringLiteral("\\web\\back.gif");
    v.title.clear();
    QVERIFY(page_skeleton(v).contains(
        QStringLiteral("<Title></Title>\n</Head>\n\n<Body Background=\"\\web\\back.gif\" ")));
}

void TestMarkup::read_count_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("count");
    QTest::newRow("plain") << "4" << qint64(4);
    // A tie goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, whereas ordinary rounding
    // up would give 3 and 4.
    QTest::newRow("half to even, down") << "2.5" << qint64(2);
    QTest::newRow("half to even, up") << "3.5" << qint64(4);
    QTest::newRow("above a half") << "2.51" << qint64(3);
    QTest::newRow("stops at a letter") << "3x" << qint64(3);
    // Blanks are dropped before the number is read, so the digits on both sides of one join into
    // 12.
    QTest::newRow("blanks anywhere") << " 1 2 " << qint64(12);
    QTest::newRow("no number") << "abc" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("sign alone") << "-" << qint64(0);
    QTest::newRow("negative") << "-3" << qint64(-3);
    QTest::newRow("plus sign") << "+7" << qint64(7);
    QTest::newRow("point first") << ".6" << qint64(1);
    QTest::newRow("exponent") << "1e3" << qint64(1000);
    // An exponent mark without digits after it is ignored and the number before it counts.
    QTest::newRow("exponent without digits") << "5e" << qint64(5);
    // The exponent is applied before rounding: 25e-1 is 2.5, which ties to 2.
    QTest::newRow("negative exponent") << "25e-1" << qint64(2);
    // Reading stops at the second point with 1.5, which ties to the even 2.
    QTest::newRow("second point stops") << "1.5.5" << qint64(2);
    // A value too large for the result is held at the greatest 64-bit number and does not wrap or
    // turn negative.
    QTest::newRow("huge") << "1e400" << std::numeric_limits<qint64>::max();
    QTest::newRow("tiny") << "1e-400" << qint64(0);
    QTest::newRow("past 64 bits") << "99999999999999999999" << std::numeric_limits<qint64>::max();
    QTest::newRow("just above 16 bits") << "32768" << qint64(32768);
}

void TestMarkup::read_count() {
    QFETCH(QString, text);
    QFETCH(qint64, count);
    // Inside the slot the plain name would find the slot itself, so the free function is called
    // with its namespace.
    QCOMPARE(kalvane::read_count(text), count);
}

void TestMarkup::table_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("border");
    QTest::addColumn<QString>("markup");
    // Each column adds "L20 " with its blank, so the list ends in a blank before the closing
    // quote.
    const QString head4 =
        QStringLiteral("<Table border=1 width=80% align=Center Colspec=\"L20 L20 L20 L20 \">\n");
    const QString data4 = QStringLiteral("<Tr><Td></Td><Td></Td><Td></Td><Td></Td></Tr>\n");
    // The untouched placeholder caption counts as no caption, so no Caption line is expected. The
    // first of the four rows holds header cells, and the bar stands in the first of them.
    QTest::newRow("defaults") << 4 << 4 << "(Table Caption)"
                              << "1"
                              << head4 + "<Tr><Th>|</Th><Th></Th><Th></Th><Th></Th></Tr>\n" +
                                     data4 + data4 + data4 + "</Table>\n";
    // A table of a single cell has no header, so the cell is Td and the bar moves into it. The
    // empty caption is left out here too.
    QTest::newRow("one by one: a data cell")
        << 1 << 1 << ""
        << "1"
        << "<Table border=1 width=80% align=Center Colspec=\"L20 \">\n<Tr><Td>|</Td></Tr>\n"
           "</Table>\n";
    QTest::newRow("two by three with caption, no border")
        << 2 << 3 << "Prices"
        << "0"
        << "<Table border=0 width=80% align=Center Colspec=\"L20 L20 L20 \">\n"
           "<Caption align=top>Prices</Caption>\n"
           "<Tr><Th>|</Th><Th></Th><Th></Th></Tr>\n<Tr><Td></Td><Td></Td><Td></Td></Tr>\n"
           "</Table>\n";
    // Without rows there is no cell to hold a bar, yet the Colspec still follows the column count.
    QTest::newRow("no rows") << 0 << 2 << ""
                             << "1"
                             << "<Table border=1 width=80% align=Center Colspec=\"L20 L20 \">\n"
                                "</Table>\n";
    // A negative column count acts like zero: the rows are written, but without cells.
    QTest::newRow("no columns") << 2 << -1 << ""
                                << "1"
                                << "<Table border=1 width=80% align=Center Colspec=\"\">\n"
                                   "<Tr></Tr>\n<Tr></Tr>\n</Table>\n";
}

void TestMarkup::table() {
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QString, caption);
    QFETCH(QString, border);
    QFETCH(QString, markup);
    // Border, width and alignment come first, then the caption and the two counts. Rows stand
    // before columns, and as both are int an exchange would go unnoticed by the compiler.
    TableValues v{border, QStringLiteral("80%"), QStringLiteral("Center"), caption, rows, columns};
    QCOMPARE(table_markup(v), markup);
}

void TestMarkup::row_data() {
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("markup");
    // A single row has data cells only, unlike the first row of a larger table, and only its first
    // cell carries the bar.
    QTest::newRow("three") << 3 << "<Tr><Td>|</Td><Td></Td><Td></Td></Tr>";
    QTest::newRow("one") << 1 << "<Tr><Td>|</Td></Tr>";
    QTest::newRow("none") << 0 << "<Tr></Tr>";
    QTest::newRow("negative") << -2 << "<Tr></Tr>";
}

void TestMarkup::row() {
    QFETCH(int, columns);
    QFETCH(QString, markup);
    QCOMPARE(table_row(columns), markup);
}

void TestMarkup::field_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("options_text");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("markup");
    const QString q = QStringLiteral("\"");
    QTest::newRow("Text") << "Text"
                          << "4" << 4
                          << "<Input Type=\"Text\" Name=\"nm\" Size=\"40\" Maxlength=\"80\" "
                             "Value=\"v\">|</Input>";
    QTest::newRow("Password") << "Password"
                              << "4" << 4
                              << "<Input Type=\"Password\" Name=\"nm\" Size=\"40\" "
                                 "Maxlength=\"80\" Value=\"v\">|</Input>";
    // These types have no text box to measure, so Size and Maxlength are left out although the
    // values are supplied.
    for (const char* t : {"Hidden", "CheckBox", "Radio"}) {
        QTest::newRow(t) << t << "4" << 4
                         << QStringLiteral("<Input Type=\"%1\" Name=\"nm\" Value=\"v\">|</Input>")
                                .arg(QLatin1String(t));
    }
    // The two buttons lose the Name as well and keep only their Value.
    for (const char* t : {"Submit", "Reset"}) {
        QTest::newRow(t)
            << t << "4" << 4
            << QStringLiteral("<Input Type=\"%1\" Value=\"v\">|</Input>").arg(QLatin1String(t));
    }
    // Each option adds one backtick and an Option tag, and the closing tag has a backtick on
    // either side. Three options therefore give five backticks in all.
    QTest::newRow("Select, three options")
        << "Select"
        << "3" << 3 << "<Select name =\"nm\" Size=\"3\">|`<Option>`<Option>`<Option>`</select>`";
    QTest::newRow("Select, no options")
        << "Select"
        << "0" << 0 << "<Select name =\"nm\" Size=\"0\">|`</select>`";
    // The Size attribute repeats the typed text 2.5x unchanged, while the number of Option tags
    // comes from the separate count of 2.
    QTest::newRow("Select keeps the size text") << "Select"
                                                << "2.5x" << 2
                                                << "<Select name =\"nm\" Size=\"2.5x\">|`"
                                                   "<Option>`<Option>`</select>`";
    // The type is compared with its capitals, and a type that does not match gives empty markup.
    QTest::newRow("letter case counts") << "text"
                                        << "4" << 4 << "";
    QTest::newRow("unknown type") << "Button"
                                  << "4" << 4 << "";
}

void TestMarkup::field() {
    QFETCH(QString, type);
    QFETCH(QString, options_text);
    QFETCH(int, options);
    QFETCH(QString, markup);
    // The order is type, size, maximum length, name, value, then the option count as text and as a
    // number. The first six are all strings, so a wrong order shows up only in the markup.
    FieldValues v{type,
                  QStringLiteral("40"),
                  QStringLiteral("80"),
                  QStringLiteral("nm"),
                  QStringLiteral("v"),
                  options_text,
                  options};
    QCOMPARE(input_field(v), markup);
}

void TestMarkup::paths_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("revised");
    QTest::newRow("file in folder") << "/a/b.txt"
                                    << "b.txt"
                                    << "/a/b.txt";
    QTest::newRow("bare name") << "b.txt"
                               << "b.txt"
                               << "b.txt";
    QTest::newRow("folder") << "/a/"
                            << ""
                            << "/a/";
    // Only a forward slash separates folders for name_of, so a path with backslashes comes back
    // whole. Revise_filename removes just the letter and the colon.
    QTest::newRow("drive prefix") << "C:\\web\\pic.gif"
                                  << "C:\\web\\pic.gif"
                                  << "\\web\\pic.gif";
    QTest::newRow("drive prefix, lower case") << "d:/art/logo.gif"
                                              << "logo.gif"
                                              << "/art/logo.gif";
    // The colon counts as a drive prefix only in second place after a letter. In an address it is
    // the fifth character, so the text is left alone.
    QTest::newRow("address") << "http://x.org/a"
                             << "a"
                             << "http://x.org/a";
    QTest::newRow("colon inside a name") << "/srv/a:b.gif"
                                         << "a:b.gif"
                                         << "/srv/a:b.gif";
    QTest::newRow("colon second, not a letter") << "1:x"
                                                << "1:x"
                                                << "1:x";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestMarkup::paths() {
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, revised);
    QCOMPARE(name_of(path), name);
    QCOMPARE(Revise_filename(path), revised);
}

void TestMarkup::shortcut_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("address");
    QTest::newRow("CR LF") << QByteArray("[InternetShortcut]\r\nURL=http://a.org/\r\n")
                           << "http://a.org/";
    QTest::newRow("LF, no final break")
        << QByteArray("[InternetShortcut]\nURL=http://a.org/x") << "http://a.org/x";
    QTest::newRow("CR") << QByteArray("[InternetShortcut]\rURL=ftp://b/\r") << "ftp://b/";
    QTest::newRow("byte-order mark")
        << QByteArray("\xEF\xBB\xBF[InternetShortcut]\nURL=http://c/") << "http://c/";
    // The key is matched in either letter case and the first match wins, so the lower-case line
    // beats the later one in capitals.
    QTest::newRow("other keys first, key in another case")
        << QByteArray("[InternetShortcut]\nIconIndex=0\nurl=http://d/\nURL=http://e/\n")
        << "http://d/";
    // The search ends at the next section heading, so an address below [Other] does not count.
    QTest::newRow("address only in a later section")
        << QByteArray("[InternetShortcut]\nIconIndex=0\n[Other]\nURL=http://f/\n") << "";
    // Unlike the key, the heading on the first line must match letter for letter.
    QTest::newRow("first line in another case")
        << QByteArray("[internetshortcut]\nURL=http://a/\n") << "";
    QTest::newRow("no address line") << QByteArray("[InternetShortcut]\n") << "";
    QTest::newRow("empty address") << QByteArray("[InternetShortcut]\nURL=\n") << "";
    // Byte E9 alone is not valid UTF-8, so the expected é shows that the bytes are read as
    // Windows-1252.
    QTest::newRow("Windows-1252 address")
        << QByteArray("[InternetShortcut]\nURL=http://g/caf\xE9\n")
        << QString::fromUtf8("http://g/café");
    // The explicit length of 34 keeps the zero byte and the x after it: 19 bytes of heading with
    // its break, 13 of address line, then these two. Without it the array would end before the
    // zero and look like a good shortcut.
    QTest::newRow("binary") << QByteArray("[InternetShortcut]\nURL=http://h/\0x", 34) << "";
    QTest::newRow("empty file") << QByteArray() << "";
}

void TestMarkup::shortcut() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, address);
    QCOMPARE(shortcut_address(bytes), address);
}

void TestMarkup::references() {
    // Only the link has an inside, so it alone carries a bar. The picture and sound tags have no
    // closing tag.
    QCOMPARE(link_markup(QStringLiteral("http://a/")),
             QStringLiteral("<A href =\"http://a/\" alt=\"\">|</A>"));
    QCOMPARE(image_markup(QStringLiteral("logo.gif")),
             QStringLiteral("<IMG src=\"logo.gif\" alt=\"\">"));
    QCOMPARE(sound_markup(QStringLiteral("a.mid")),
             QStringLiteral("<bgsound src=\"a.mid\" alt=\"\" loop=infinite>"));
}

void TestMarkup::classify_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("kind");
    QTest::newRow("address") << "http://a.org/x.gif" << int(ValueKind::Link);
    QTest::newRow("mailto") << "mailto://me" << int(ValueKind::Link);
    QTest::newRow("WAIS in its case") << "WAIS://x" << int(ValueKind::Link);
    QTest::newRow("wais lower case is no address") << "wais://x" << int(ValueKind::Other);
    QTest::newRow("picture") << "pic.gif" << int(ValueKind::Image);
    // Endings are compared in lower case only, so capitals make a picture fall through to Other.
    QTest::newRow("picture in capitals") << "Logo.GIF" << int(ValueKind::Other);
    QTest::newRow("movie") << "clip.mov" << int(ValueKind::Image);
    QTest::newRow("sound") << "song.mid" << int(ValueKind::Sound);
    QTest::newRow("page") << "page.html" << int(ValueKind::Page);
    // The name contains both .htm and .jpg, and the picture test is made first.
    QTest::newRow("picture beats page") << "a.htm.jpg" << int(ValueKind::Image);
    QTest::newRow("blank") << " " << int(ValueKind::Other);
}

void TestMarkup::classify() {
    QFETCH(QString, value);
    QFETCH(int, kind);
    QCOMPARE(int(classify_value(value)), kind);
}

void TestMarkup::colour_run_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sel_begin");
    QTest::addColumn<int>("sel_end");
    QTest::addColumn<int>("begin");
    QTest::addColumn<int>("end");
    // The run grows left and right from the cursor over hex digits and hash signs. From 5 it
    // reaches back to the hash at 2 and stops before the bracket at 9, giving seven characters.
    QTest::newRow("inside") << "c=#00ff00>" << 5 << 5 << 2 << 9;
    QTest::newRow("at its start") << "c=#00ff00>" << 2 << 2 << 2 << 9;
    QTest::newRow("at its end") << "c=#00ff00>" << 9 << 9 << 2 << 9;
    QTest::newRow("no hash") << " 1234567 " << 3 << 3 << 1 << 8;
    // A run of another length is returned as it is. It is six long here, from 1 to 7, and the
    // caller has to check the length.
    QTest::newRow("six") << "=#00ff0>" << 3 << 3 << 1 << 7;
    // Growth starts at the two ends of the selection, so the blank inside it at 4 does not stop
    // the run: 2 goes back to 1 and 5 goes on to 7.
    QTest::newRow("over a selection") << "x#00 00x" << 2 << 5 << 1 << 7;
    QTest::newRow("whole text") << "abcdef#" << 0 << 0 << 0 << 7;
    QTest::newRow("empty text") << "" << 0 << 0 << 0 << 0;
}

void TestMarkup::colour_run() {
    QFETCH(QString, text);
    QFETCH(int, sel_begin);
    QFETCH(int, sel_end);
    QFETCH(int, begin);
    QFETCH(int, end);
    const Span s = kalvane::colour_run(text, sel_begin, sel_end);
    QCOMPARE(s.begin, begin);
    QCOMPARE(s.end, end);
}

void TestMarkup::quoted_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("begin");
    QTest::addColumn<int>("end");
    const QString img = QStringLiteral("<IMG src=\"pic.gif\" alt=\"\">");
    QTest::newRow("inside") << img << 12 << "pic.gif" << 10 << 17;
    QTest::newRow("just after the opening quote") << img << 10 << "pic.gif" << 10 << 17;
    // The opening quote is looked for before the cursor and the closing one from the cursor on. At
    // 17 that still finds the quotes at 9 and 17, hence the span 10 to 17.
    QTest::newRow("on the closing quote") << img << 17 << "pic.gif" << 10 << 17;
    // Any two neighbouring quotes form a pair, so the text between two attributes is returned as
    // if it were a value.
    QTest::newRow("between two values") << img << 20 << " alt=" << 18 << 23;
    // With nothing between the quotes the value is a single blank while the span stays empty at
    // 24. classify_value puts such a blank under Other.
    QTest::newRow("adjacent quotes") << img << 24 << " " << 24 << 24;
    QTest::newRow("after the last quote") << img << 25 << "" << 25 << 25;
    QTest::newRow("at the very end") << img << 26 << "" << 26 << 26;
    QTest::newRow("before the first quote") << img << 3 << "" << 3 << 3;
    // The nearest quotes are at 2 and after the closing B tag, but the text between them holds
    // angle brackets. That is rejected, and the span collapses to the cursor.
    QTest::newRow("reaches outside a tag") << "\"x\" <B>bold</B> \"y\"" << 8 << "" << 8 << 8;
    QTest::newRow("across lines") << "a=\"one\ntwo\"" << 5 << "one\ntwo" << 3 << 10;
    QTest::newRow("no quotes") << "plain text" << 4 << "" << 4 << 4;
}

void TestMarkup::quoted() {
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(QString, value);
    QFETCH(int, begin);
    QFETCH(int, end);
    const QuotedValue q = quoted_value(text, start);
    QCOMPARE(q.value, value);
    QCOMPARE(q.span.begin, begin);
    QCOMPARE(q.span.end, end);
}

void TestMarkup::autocopy_text() {
    const QString m = autocopy_message(QStringLiteral("/home/me/site"));
    // The message carries its own CR LF breaks, and the folder has to appear inside the last of
    // the six lines.
    const QStringList lines = m.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines.first(),
             QStringLiteral("It is good practice to save all the components of your"));
    QCOMPARE(lines.last(), QStringLiteral("your working directory (/home/me/site)?"));
}

QTEST_MAIN(TestMarkup)
#include "test_markup.moc"
