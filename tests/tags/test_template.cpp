/*
 * Checks how split_template cuts a template into the text before and the text after the first bar,
 * turning grave accents into line feeds on the way. The data rows pair an input with its expected
 * head and tail, and split() runs once for each row.
 */
#include <QtTest>

#include "tags/template.h"

using namespace kalvane;

class TestTemplate : public QObject {
    Q_OBJECT
  private slots:
    void split_data();
    void split();
};

void TestTemplate::split_data() {
    QTest::addColumn<QString>("q");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("tail");

    QTest::newRow("empty") << ""
                           << ""
                           << "";
    // The dividing bar itself is dropped from both parts.
    QTest::newRow("bar alone") << "|"
                               << ""
                               << "";
    QTest::newRow("wrap") << "<B>|</B>"
                          << "<B>"
                          << "</B>";
    QTest::newRow("no bar is all head") << "<Br>"
                                        << "<Br>"
                                        << "";
    QTest::newRow("leading bar is all tail") << "|</A>"
                                             << ""
                                             << "</A>";
    // Just the first bar divides; the second stays in the tail as an ordinary character.
    QTest::newRow("later bars are text") << "a|b|c"
                                         << "a"
                                         << "b|c";
    QTest::newRow("trailing bar") << "<Li>|"
                                  << "<Li>"
                                  << "";
    QTest::newRow("grave accents on both sides") << "<Ul>`<Li>|`<Li>`<Li>`<Li>`</Ul>`"
                                                 << "<Ul>\n<Li>"
                                                 << "\n<Li>\n<Li>\n<Li>\n</Ul>\n";
    // Two accents in a row give two line feeds, hence the empty line between the braces.
    QTest::newRow("grave accent after the split") << "function |() {``}`"
                                                  << "function "
                                                  << "() {\n\n}\n";
    QTest::newRow("grave accent alone") << "`"
                                        << "\n"
                                        << "";
    // A pair of quotes stays two characters; it is not collapsed into one as an escape would be.
    QTest::newRow("quotes kept") << "<A href=\"\" Alt=\"\">|</A>"
                                 << "<A href=\"\" Alt=\"\">"
                                 << "</A>";
    QTest::newRow("real line feed unchanged") << "a\n|b"
                                              << "a\n"
                                              << "b";
}

void TestTemplate::split() {
    QFETCH(QString, q);
    QFETCH(QString, head);
    QFETCH(QString, tail);
    const SplitTemplate t = split_template(q);
    QCOMPARE(t.head, head);
    QCOMPARE(t.tail, tail);
}

// Splitting strings needs no application object, so this main creates none; a test with widgets
// here would need QTEST_MAIN.
QTEST_APPLESS_MAIN(TestTemplate)
#include "test_template.moc"
