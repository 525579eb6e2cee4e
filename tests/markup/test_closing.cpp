// Closing while typing: the end tag a typed ">" inserts, and the end tag "</" completes.

#include <QtTest>

#include "marked_text.h"
#include "markup/closing.h"

using namespace kalvane::markup;
using kalvane::markup::test::marked;

// Checks the two calls that close elements during typing, end_tag_after() and
// end_tag_completion(), mostly through tables of texts with the caret marked in them. Qt Test runs
// the private slots in the order declared; before a slot it calls the one of the same name with
// _data added, then runs the slot once for each row. A row's text is split by marked() into plain
// text and caret position and read as a whole page. The last test builds its stretches by hand,
// because their offset and missing page end are what it is about.
class TestClosing : public QObject {
    Q_OBJECT
  private slots:
    void after_a_typed_gt_data();
    void after_a_typed_gt();
    void after_a_typed_end_tag_opener_data();
    void after_a_typed_end_tag_opener();
    void stretch_from_the_middle_of_a_page();
};

void TestClosing::after_a_typed_gt_data() {
    QTest::addColumn<QString>("text");    // "|": the caret, just after the ">" typed
    QTest::addColumn<QString>("insert");  // empty: nothing
    QTest::newRow("start tag") << "<div>|"
                               << "</div>";
    QTest::newRow("its letter case") << "<Td>|"
                                     << "</Td>";
    QTest::newRow("upper case with attributes") << "<DIV class=\"a\" id=b>|"
                                                << "</DIV>";
    QTest::newRow("tag over two lines") << "<p\nclass=\"a\">|"
                                        << "</p>";
    QTest::newRow("custom element") << "<my-widget>|"
                                    << "</my-widget>";
    // The second li ends the first by implication, which is not an end tag of its own, so one is
    // still inserted.
    QTest::newRow("element with implied end") << "<ul><li>|<li>b</ul>"
                                              << "</li>";
    QTest::newRow("script start tag") << "<script>|"
                                      << "</script>";
    QTest::newRow("title start tag") << "<Title>|"
                                     << "</Title>";
    QTest::newRow("template") << "<template>|"
                              << "</template>";
    // The end tag behind the caret pairs with the inner div just typed and so leaves the outer one
    // open. Finding a partner is therefore not enough to insert nothing: it must not have been
    // taken from another element.
    QTest::newRow("inner one of a pair") << "<div><div>|</div>"
                                         << "</div>";
    QTest::newRow("stealing a later end tag") << "<b>x <b>|y</b>"
                                              << "</b>";
    QTest::newRow("end tag belonging further out") << "<ul><li>a<ul>|</ul>"
                                                   << "</ul>";
    // Where nothing is inserted.
    QTest::newRow("void element") << "<br>|"
                                  << "";
    QTest::newRow("void with attributes") << "<IMG src=\"a.gif\">|"
                                          << "";
    QTest::newRow("legacy void element") << "<bgsound src=\"a.wav\">|"
                                         << "";
    // The slash ends the element at once, although circle is not a void element.
    QTest::newRow("written self-closed") << "<circle r=\"1\"/>|"
                                         << "";
    QTest::newRow("end tag") << "<b>x</b>|"
                             << "";
    QTest::newRow("in a comment") << "<!-- <div>|"
                                  << "";
    // Script text runs on to the script's own end tag, so the b in this unfinished string is not a
    // tag.
    QTest::newRow("in a script") << "<script>var s = '<b>|"
                                 << "";
    QTest::newRow("in a style") << "<style><b>|"
                                << "";
    QTest::newRow("in a quoted value") << "<a title=\"<b>|"
                                       << "";
    QTest::newRow("in a single-quoted value") << "<a title='x>|"
                                              << "";
    QTest::newRow("in a textarea") << "<textarea><b>|"
                                   << "";
    QTest::newRow("in a CDATA section") << "<![CDATA[<b>|"
                                        << "";
    QTest::newRow("in a declaration") << "<!DOCTYPE html>|"
                                      << "";
    QTest::newRow("greater-than in text") << "a >|"
                                          << "";
    QTest::newRow("partner follows") << "<div>|</div>"
                                     << "";
    // Tags pair whatever their letter case, so the capital B already closes this element.
    QTest::newRow("partner follows in other case") << "<b>|x</B>"
                                                   << "";
    QTest::newRow("partner follows further on") << "<p>|text <i>more</i>\n</p>"
                                                << "";
    QTest::newRow("not a tag name") << "<x\"y>|"
                                    << "";
    QTest::newRow("caret not after >") << "<div|"
                                       << "";
}

void TestClosing::after_a_typed_gt() {
    QFETCH(QString, text);
    QFETCH(QString, insert);
    const auto m = marked(text);
    // No end tag comes back as an empty optional. value_or() turns it into a null QString, which
    // compares equal to the empty string of the row, so one column serves both outcomes.
    QCOMPARE(end_tag_after(whole_text(m.text), m.caret).value_or(QString()), insert);
}

void TestClosing::after_a_typed_end_tag_opener_data() {
    QTest::addColumn<QString>("text");  // "|": the caret, just after "</"
    QTest::addColumn<QString>("insert");
    // The caret stands behind the opener already typed, so the completion is the rest: the name
    // and the closing sign.
    QTest::newRow("paragraph") << "<div><p>x</|"
                               << "p>";
    QTest::newRow("open list item") << "<ul><li>one</|"
                                    << "li>";
    // Td has its end tag, which leaves Tr as the innermost open element. Its name is copied as the
    // start tag spells it.
    QTest::newRow("in the start tag's case") << "<Table><Tr><Td>x</Td></|"
                                             << "Tr>";
    QTest::newRow("past a void element") << "<div><br></|"
                                         << "div>";
    QTest::newRow("past a closed element") << "<div><b>x</b></|"
                                           << "div>";
    // The div ended the p by implication, so the div is innermost here and the p no longer needs
    // closing.
    QTest::newRow("a block closed the paragraph") << "<p>a<div>b</|"
                                                  << "div>";
    // The end tag of b reaches across the open i without closing it, so i is still to be
    // completed.
    QTest::newRow("formatting closed across") << "<b><i>x</b></|"
                                              << "i>";
    QTest::newRow("with text after the caret") << "<em>x</|\nmore"
                                               << "em>";
    QTest::newRow("nothing open") << "<div>x</div></|"
                                  << "";
    QTest::newRow("nothing at all") << "x</|"
                                    << "";
    QTest::newRow("in a comment") << "<div><!-- </|"
                                  << "";
    QTest::newRow("in a script") << "<script>s = '</|"
                                 << "";
    QTest::newRow("in a value") << "<div><a title=\"</|"
                                << "";
    QTest::newRow("no </ before the caret") << "<div><|"
                                            << "";
}

void TestClosing::after_a_typed_end_tag_opener() {
    QFETCH(QString, text);
    QFETCH(QString, insert);
    const auto m = marked(text);
    QCOMPARE(end_tag_completion(whole_text(m.text), m.caret).value_or(QString()), insert);
}

// From the middle of a page the help knows no element opened before the stretch, and does
// not guess.
void TestClosing::stretch_from_the_middle_of_a_page() {
    // Ten characters starting at offset 500 put the caret at 510. Positions passed in are those of
    // the page, not indexes into the text.
    const QString text = QStringLiteral("text</b></");
    const Stretch s{text, 500, kalvane::html::kPageStart, false};
    QVERIFY(!end_tag_completion(s, 500 + text.size()).has_value());
    const QString typed = QStringLiteral("x<div>");
    // The div opens inside the stretch and no end tag follows it, so what came before offset 500
    // cannot change the answer.
    const Stretch t{typed, 500, kalvane::html::kPageStart, false};
    QCOMPARE(end_tag_after(t, 500 + typed.size()).value_or(QString()), QStringLiteral("</div>"));
    // A cell typed again before its end tag: without the new tag, that end tag would close
    // nothing in the open row.
    const QString cell = QStringLiteral("<tr><td>x</td>");
    const Stretch u{cell, 500, kalvane::html::kPageStart, false};
    // Eight characters in is just behind the new td tag: four for the tr tag and four for the td
    // tag.
    QVERIFY(!end_tag_after(u, 500 + 8).has_value());
    // An end tag that may belong to an element opened before the stretch is left alone too.
    const QString far = QStringLiteral("<b>x</b>");
    const Stretch v{far, 500, kalvane::html::kPageStart, false};
    QVERIFY(!end_tag_after(v, 503).has_value());
}

// Makes a main() that runs the slots without an application object. The moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestClosing)
#include "test_closing.moc"
