// Completion lists at each kind of place, what their items insert, and the tables behind
// them.

#include <QtTest>

#include "marked_text.h"
#include "markup/character_references.h"
#include "markup/completion.h"
#include "markup/html_tables.h"

using namespace kalvane::markup;
using kalvane::markup::test::marked;

namespace {

// Checks the completion list for a caret position: the kind of place found, the text already
// typed, the items that fit and whether the list opens by itself. completion_at() gives the place
// and the full list, narrowed() keeps the items that fit what was typed, and opens_list() judges
// the last character typed. Two helpers turn places and items into short strings, so that a table
// row can state what it expects. The other tests cover what the lists are built from: the
// character references, the letter case given to a word, and the order of the lookup tables.
QString place_name(Place p) {
    // The place's number is the index here, so the names have to stand in the order of the Place
    // values, and a new value needs its name at the same position.
    static const char* const kNames[] = {"none",      "text",  "element",  "end tag",
                                         "attribute", "value", "reference"};
    return QString::fromLatin1(kNames[int(p)]);
}

// The first few items that fit what was typed, as "label=insert", the caret shown as "|"
// where it ends.
QString first_items(const Completion& c, int n) {
    QStringList out;
    // The items in a Completion are the full list; narrowing by the typed text is a separate step,
    // done here before counting.
    for (const Item& i : narrowed(c.items, c.typed)) {
        if (out.size() == n) {
            break;
        }
        // A copy, because the caret sign is for the comparison and must not end up in the item.
        QString insert = i.insert;
        if (i.caret_back > 0) {
            // caret_back counts from the end of the inserted text. For href with its equals sign
            // and two quotes, seven characters with caret_back 1, the sign goes in at 6, between
            // the quotes.
            insert.insert(insert.size() - i.caret_back, u'|');
        }
        // An item that inserts just its label is shown once, without the equals sign, which keeps
        // the expected strings short.
        out << (i.label == i.insert ? i.label : i.label + u'=' + insert);
    }
    // Items are joined by single blanks, and lists() counts those blanks to know how many items a
    // row expects.
    return out.join(u' ');
}

}  // namespace

class TestCompletion : public QObject {
    Q_OBJECT
  private slots:
    void lists_data();
    void lists();
    void character_references_are_all_there();
    void letter_case_data();
    void letter_case();
    void tables_are_sorted_for_lookup();
};

void TestCompletion::lists_data() {
    QTest::addColumn<QString>("text");  // "|": the caret
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("first");  // the first items that fit
    // Whether the character before the caret, typed, pops the list up by itself.
    QTest::addColumn<bool>("opens");

    // A row names as many items as matter to it; lists() asks for that many and ignores the rest
    // of the list.
    QTest::newRow("after <") << "<p>x <|"
                             << "element"
                             << ""
                             << "a abbr acronym" << true;
    QTest::newRow("element name begun") << "<ta|"
                                        << "element"
                                        << "ta"
                                        << "table" << false;
    // One capital is taken as a capitalised word, so the items become Table and not TABLE. Two
    // capitals, as in the next row, make the whole word upper case.
    QTest::newRow("capital first") << "<T|"
                                   << "element"
                                   << "T"
                                   << "table=Table tbody=Tbody td=Td" << false;
    QTest::newRow("all capitals") << "<TE|"
                                  << "element"
                                  << "TE"
                                  << "template=TEMPLATE textarea=TEXTAREA" << false;
    QTest::newRow("legacy elements too") << "<cen|"
                                         << "element"
                                         << "cen"
                                         << "center" << false;
    // Open elements come first, the innermost before the outer ones and spelled as in their start
    // tags; the other elements follow in the table's order.
    QTest::newRow("after </") << "<ul><Li>x</|"
                              << "end tag"
                              << ""
                              << "li=Li> ul=ul> a=a>" << false;
    // The div is open and so comes before data, which would be ahead of it by the alphabet.
    QTest::newRow("end tag name begun") << "<div><p>x</d|"
                                        << "end tag"
                                        << "d"
                                        << "div=div> data=data> datalist=datalist>" << false;
    QTest::newRow("after a blank in a tag") << "<a |"
                                            << "attribute"
                                            << ""
                                            << "charset=charset=\"|\" coords=coords=\"|\"" << true;
    QTest::newRow("attribute name begun") << "<a hr|"
                                          << "attribute"
                                          << "hr"
                                          << "href=href=\"|\" hreflang=hreflang=\"|\"" << false;
    QTest::newRow("global attributes after the element's") << "<b cl|"
                                                           << "attribute"
                                                           << "cl"
                                                           << "class=class=\"|\"" << false;
    // A tag name in capitals makes the attribute names capitals too. A name with just its first
    // letter capital does not, as the row after this one shows.
    QTest::newRow("upper-case tag") << "<IMG |"
                                    << "attribute"
                                    << ""
                                    << "align=ALIGN=\"|\" alt=ALT=\"|\"" << true;
    QTest::newRow("capitalised tag, attributes in lower case") << "<Td  |"
                                                               << "attribute"
                                                               << ""
                                                               << "abbr=abbr=\"|\"" << true;
    // Once letters of the attribute are typed, their case decides and not the tag's: td is in
    // lower case, yet the item inserts Width.
    QTest::newRow("typed case wins") << "<td Wi|"
                                     << "attribute"
                                     << "Wi"
                                     << "width=Width=\"|\"" << false;
    // Attributes behind the caret count as well as those before it. Without the alt that follows,
    // alt would stand second here, as it does in the upper-case IMG row.
    QTest::newRow("attributes present are left out")
        << "<img src=\"a\" |alt=\"\">"
        << "attribute"
        << ""
        << "align=align=\"|\" border=border=\"|\"" << true;
    // A line break serves as the blank between attributes. The element's own align comes before
    // the global accesskey, although the alphabet has them the other way round.
    QTest::newRow("after a value and a blank")
        << "<p class=\"a\"\n|"
        << "attribute"
        << ""
        << "align=align=\"|\" accesskey=accesskey=\"|\"" << true;
    // Values keep an order of their own, with text first, instead of being sorted.
    QTest::newRow("input type") << "<input type=\"|"
                                << "value"
                                << ""
                                << "text button checkbox" << true;
    QTest::newRow("value begun") << "<input type='ch|"
                                 << "value"
                                 << "ch"
                                 << "checkbox" << false;
    QTest::newRow("value in a capitalised tag") << "<Form method=\"|"
                                                << "value"
                                                << ""
                                                << "get post dialog" << true;
    // In a value made of tokens, what was typed is the part after the last blank. The nofollow
    // already there is still offered, unlike an attribute that is already present.
    QTest::newRow("token list") << "<a rel=\"nofollow no|"
                                << "value"
                                << "no"
                                << "nofollow noopener noreferrer" << false;
    QTest::newRow("global attribute's values") << "<p dir=\"|\">"
                                               << "value"
                                               << ""
                                               << "ltr rtl auto" << true;
    QTest::newRow("target") << "<A href=\"x\" Target=\"|"
                            << "value"
                            << ""
                            << "_blank _self _parent _top" << true;
    // The order is that of the character codes, in which capitals come before small letters: AE,
    // AM, then Aa.
    QTest::newRow("after &") << "x &|"
                             << "reference"
                             << ""
                             << "AElig; AMP; Aacute;" << true;
    QTest::newRow("reference begun") << "Fish &am|"
                                     << "reference"
                                     << "am"
                                     << "amacr; amalg; amp;" << false;
    QTest::newRow("reference in a value") << "<a title=\"&co|"
                                          << "reference"
                                          << "co"
                                          << "colon; colone; coloneq;" << false;
    // Tags do not count in a textarea but references do, so this gets a list, while the script and
    // style rows further down do not.
    QTest::newRow("reference in a textarea") << "<textarea>&lt|"
                                             << "reference"
                                             << "lt"
                                             << "lt; ltcc; ltcir;" << false;
    // In plain text an item brings the opening sign with it, since none has been typed. A blank
    // between words must not open a list, so this one comes on request.
    QTest::newRow("text, on request") << "words |"
                                      << "text"
                                      << ""
                                      << "a=<a abbr=<abbr" << false;
    // No list.
    QTest::newRow("value with no known set") << "<p title=\"|"
                                             << "none"
                                             << ""
                                             << "" << false;
    // Values are offered inside quotes. The same attribute with a quote typed gets its list in the
    // row with the capitalised Form.
    QTest::newRow("unquoted value") << "<form method=|"
                                    << "none"
                                    << ""
                                    << "" << false;
    QTest::newRow("end tag's attributes") << "</a |"
                                          << "none"
                                          << ""
                                          << "" << false;
    // A blank has to come between a value and the next attribute name, so the place just behind
    // the quote is not yet one for attributes.
    QTest::newRow("right after a value") << "<a href=\"x\"|"
                                         << "none"
                                         << ""
                                         << "" << false;
    QTest::newRow("comment") << "<!-- <|"
                             << "none"
                             << ""
                             << "" << false;
    QTest::newRow("script") << "<script>if (a <|"
                            << "none"
                            << ""
                            << "" << false;
    QTest::newRow("reference in a script") << "<script>x = '&am|"
                                           << "none"
                                           << ""
                                           << "" << false;
    QTest::newRow("style") << "<style>a { b: &|"
                           << "none"
                           << ""
                           << "" << false;
    QTest::newRow("CDATA") << "<![CDATA[ <|"
                           << "none"
                           << ""
                           << "" << false;
    QTest::newRow("declaration") << "<!DOCTYPE |"
                                 << "none"
                                 << ""
                                 << "" << false;
}

void TestCompletion::lists() {
    QFETCH(QString, text);
    QFETCH(QString, place);
    QFETCH(QString, typed);
    QFETCH(QString, first);
    QFETCH(bool, opens);
    const auto m = marked(text);
    const Completion c = completion_at(whole_text(m.text), m.caret);
    QCOMPARE(place_name(c.place), place);
    QCOMPARE(c.typed, typed);
    if (c.place != Place::None) {
        // The typed text ends at the caret, so the part an item replaces starts its length before
        // it. For a caret at 3 with ta typed, that is 1. Where there is no list, the start is not
        // checked.
        QCOMPARE(c.from, m.caret - typed.size());
    }
    // One blank fewer than items gives the count. An empty expectation still asks for one item, so
    // the row fails if anything at all fits.
    QCOMPARE(first_items(c, int(first.count(u' ')) + 1), first);
    // Needs a character before the caret, so a row cannot begin with the caret sign. The place
    // matters as much as the character: a blank opens the list in a tag but not in text.
    QCOMPARE(opens_list(c, m.text[m.caret - 1]), opens);
}

void TestCompletion::character_references_are_all_there() {
    // Counts names with and without the semicolon. The list further down has 2125 items, so 106 of
    // these names are the forms without it, such as amp.
    QCOMPARE(character_references().size(), std::size_t(2231));
    QCOMPARE(QString::fromUtf16(character_reference(u"amp;")->text), QStringLiteral("&"));
    QCOMPARE(QString::fromUtf16(character_reference(u"amp")->text), QStringLiteral("&"));
    // This letter lies beyond 16 bits and takes two UTF-16 units, so the table's text has to hold
    // a surrogate pair.
    QCOMPARE(QString::fromUtf16(character_reference(u"Afr;")->text),
             QString::fromUcs4(U"\U0001D504"));
    // One reference may stand for two characters, here a sign and the combining stroke through it.
    QCOMPARE(QString::fromUtf16(character_reference(u"NotEqualTilde;")->text),
             QString::fromUcs4(U"\u2242\u0338"));
    QVERIFY(character_reference(u"CounterClockwiseContourIntegral;") != nullptr);
    QVERIFY(character_reference(u"AMP;") != nullptr);
    // References are looked up with their letter case as it stands: AMP and amp are known, Amp is
    // not. Element lookup, by contrast, ignores case.
    QVERIFY(character_reference(u"Amp;") == nullptr);
    // The list offers each reference once, with its ";".
    const Completion c = completion_at(whole_text(u"&"), 1);
    QCOMPARE(c.items.size(), std::size_t(2125));
    const auto nbsp = std::find_if(c.items.begin(), c.items.end(),
                                   [](const Item& i) { return i.label == u"nbsp;"; });
    QVERIFY(nbsp != c.items.end());
    // The detail shows the character itself, which for nbsp is a no-break space and not an
    // ordinary blank.
    QCOMPARE(nbsp->detail, QString(QChar(0xA0)));
}

void TestCompletion::letter_case_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("cased");
    // Without a model the word keeps the case it has in the tables.
    QTest::newRow("no model") << "table"
                              << ""
                              << "table";
    QTest::newRow("lower") << "table"
                           << "ta"
                           << "table";
    QTest::newRow("one capital") << "table"
                                 << "T"
                                 << "Table";
    QTest::newRow("capitalised") << "textarea"
                                 << "Tex"
                                 << "Textarea";
    QTest::newRow("capitals") << "td"
                              << "TD"
                              << "TD";
    // Digits have no case and are passed over when the model is judged, so H1 does not count as
    // mixed.
    QTest::newRow("capitals and digits") << "h1"
                                         << "H1"
                                         << "H1";
    QTest::newRow("capital after digits") << "h2"
                                          << "H2X"
                                          << "H2";
    QTest::newRow("no letters") << "h3"
                                << "1"
                                << "h3";
}

void TestCompletion::letter_case() {
    QFETCH(QString, word);
    QFETCH(QString, model);
    QFETCH(QString, cased);
    QCOMPARE(in_case_of(word, model), cased);
}

// The lookups search the tables by halves.
void TestCompletion::tables_are_sorted_for_lookup() {
    const auto e = elements();
    for (std::size_t i = 1; i < e.size(); ++i) {
        // Strictly less, so a name entered twice fails as well as one out of order. A search by
        // halves could miss entries in either case. The message is the name at which the order
        // breaks.
        QVERIFY2(qstrcmp(e[i - 1].name, e[i].name) < 0, e[i].name);
    }
    for (const ElementInfo& info : e) {
        // Compares addresses: the lookup must return the very entry of the table, which also
        // requires elements() to hand out a view of it and not a copy. The capitals show that the
        // lookup ignores case.
        QCOMPARE(element_info(QString::fromLatin1(info.name).toUpper()), &info);
    }
    const auto r = character_references();
    for (std::size_t i = 1; i < r.size(); ++i) {
        // The order is by character code, with capitals before small letters; sorting the table
        // without regard to case would break it.
        QVERIFY2(qstrcmp(r[i - 1].name, r[i].name) < 0, r[i].name);
    }
    QVERIFY(element_info(u"my-widget") == nullptr);
    // The last five are legacy elements. They need the flag as much as the rest, since completion
    // of end tags and pairing treat an element without it as one that stays open.
    for (const char* v :
         {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source",
          "track", "wbr", "basefont", "bgsound", "frame", "keygen", "param"}) {
        QVERIFY2(has_flag(QString::fromLatin1(v), kVoid), v);
    }
}

QTEST_APPLESS_MAIN(TestCompletion)
#include "test_completion.moc"
