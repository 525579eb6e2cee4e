// Pairing of tags as HTML pairs them, the commands that rest on it, and the bounded stretch:
// a partner out of reach is unknown, never an error, and never a wrong one.

#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>
#include <functional>

#include "highlight/html_scan.h"
#include "marked_text.h"
#include "markup/pairing.h"

using namespace kalvane;
using namespace kalvane::markup;
using kalvane::markup::test::marked;

namespace {

// Checks how tags are paired and what rests on that: going to the matching tag, selecting an
// element and then its parents, and listing the open elements. Small cases are table rows whose
// caret and expected place are mostly marked in the text and taken out by marked(). They are read
// as a whole page or as a stretch of one. The larger tests build long pages, record line states
// for them and cut stretches with stretch_around(). The last test holds the pairs found in such a
// stretch against those of the whole page.
QString pairing_name(Pairing p) {
    switch (p) {
        case Pairing::Matched:
            return QStringLiteral("matched");
        case Pairing::Implied:
            return QStringLiteral("implied");
        case Pairing::Void:
            return QStringLiteral("void");
        case Pairing::SelfClosed:
            return QStringLiteral("self-closed");
        case Pairing::Unmatched:
            return QStringLiteral("unmatched");
        case Pairing::Unknown:
            return QStringLiteral("unknown");
    }
    // The switch has no default, so a compiler can warn when a new Pairing value gets no case.
    // This return serves a value outside those listed.
    return {};
}

// A stretch from the middle of a page: elements may be open before it, and it ends before
// the page does. Its text starts at this offset of the page.
constexpr qsizetype kMiddle = 1000;
// The state says the text is read as ordinary markup from its first character. Positions in the
// result count from kMiddle, so a caller adds the stretch's offset to an index into the text. The
// view must not outlive the text it was made from.
Stretch middle_of_a_page(QStringView text) {
    return Stretch{text, kMiddle, html::kPageStart, false};
}

}  // namespace

class TestPairing : public QObject {
    Q_OBJECT
  private slots:
    void pairs_data();
    void pairs();
    void tags_skip_what_is_not_markup();
    void goes_to_the_matching_tag_data();
    void goes_to_the_matching_tag();
    void selects_elements_and_their_parents_data();
    void selects_elements_and_their_parents();
    void open_elements();
    void reach_is_bounded();
    void bounded_pairing_agrees_with_the_whole_page();
};

// The last column matters where no partner is found. A div left open is unmatched when the text is
// the whole page, but unknown in a stretch, because its end tag may come later.
void TestPairing::pairs_data() {
    QTest::addColumn<QString>("text");  // "|": the caret in a tag's name; "^": the partner's
                                        // "<", or where an implied end falls
    QTest::addColumn<QString>("pairing");
    QTest::addColumn<bool>("whole");  // the whole page, or a stretch from its middle

    // Nested elements of one name.
    QTest::newRow("outer start tag") << "<d|iv><div>x</div>^</div>"
                                     << "matched" << true;
    QTest::newRow("inner start tag") << "<div><div|>x^</div></div>"
                                     << "matched" << true;
    QTest::newRow("outer end tag") << "^<div><div>x</div></d|iv>"
                                   << "matched" << true;
    QTest::newRow("caret right after <") << "<|ul><ul><li>a</ul>^</ul>"
                                         << "matched" << true;
    // Two lists are opened and three end tags follow. The first closes the inner list, the second
    // the outer one, and the third has nothing left.
    QTest::newRow("nested lists") << "<ul><li>a<ul><li>b</ul>^</ul></|ul>"
                                  << "unmatched" << true;
    QTest::newRow("nested lists, inner") << "<ul><li>a<u|l><li>b^</ul></ul>"
                                         << "matched" << true;
    // Void elements, the legacy ones too, and "<x/>".
    QTest::newRow("br") << "<p>a<b|r>b</p>"
                        << "void" << true;
    QTest::newRow("upper-case IMG") << "<IM|G src=\"a.gif\">"
                                    << "void" << true;
    QTest::newRow("legacy bgsound") << "<bgsou|nd src=\"a.wav\">"
                                    << "void" << true;
    QTest::newRow("legacy frame") << "<frameset><fra|me src=\"a\"></frameset>"
                                  << "void" << true;
    // Being void comes before the slash: br written with one is still reported as void, while
    // path, which is not void, is reported as self-closed.
    QTest::newRow("void written as <br/>") << "<b|r/>"
                                           << "void" << true;
    QTest::newRow("self-closed path") << "<svg><pa|th d=\"M0\"/></svg>"
                                      << "self-closed" << true;
    QTest::newRow("end tag of a void element") << "<br></b|r>"
                                               << "unmatched" << true;
    // Implied end tags.
    QTest::newRow("li by the next li") << "<ul><l|i>one^<li>two</ul>"
                                       << "implied" << true;
    // An item ends where its list's end tag starts, even with no further item.
    QTest::newRow("li by the list's end") << "<ul><li>one<l|i>two^</ul>"
                                          << "implied" << true;
    // The item inside the inner list does not end the outer one, since the search for an item to
    // end stops at the nearest list.
    QTest::newRow("li in a nested list") << "<ul><l|i>a<ul><li>b</ul>^<li>c</ul>"
                                         << "implied" << true;
    QTest::newRow("p by a block") << "<p|>one^<div>two</div>"
                                  << "implied" << true;
    QTest::newRow("p by the parent's end") << "<div><p|>one^</div>"
                                           << "implied" << true;
    QTest::newRow("p by another p") << "<P|>one^<P>two"
                                    << "implied" << true;
    // Only certain elements end a paragraph. The b and the a leave it open, so it reaches its own
    // end tag.
    QTest::newRow("p not by inline elements") << "<p|>one <b>two</b> <a>x</a>^</p>"
                                              << "matched" << true;
    QTest::newRow("p in a button") << "<p>a<button><p|>b^</button>"
                                   << "implied" << true;
    QTest::newRow("dt by dd") << "<dl><d|t>term^<dd>text</dl>"
                              << "implied" << true;
    QTest::newRow("dd by dt") << "<dl><dt>t<d|d>text^<dt>u</dl>"
                              << "implied" << true;
    QTest::newRow("option by option") << "<select><opt|ion>a^<option>b</select>"
                                      << "implied" << true;
    // The new optgroup ends the open option and the optgroup around it, both at the same place.
    QTest::newRow("optgroup by optgroup")
        << "<select><optgr|oup><option>a^<optgroup><option>b</select>"
        << "implied" << true;
    QTest::newRow("td by td") << "<table><tr><t|d>a^<td>b</table>"
                              << "implied" << true;
    QTest::newRow("td by th") << "<table><tr><t|d>a^<th>b</table>"
                              << "implied" << true;
    QTest::newRow("td by the row's end") << "<table><tr><t|d>a^</tr></table>"
                                         << "implied" << true;
    QTest::newRow("tr by tr") << "<table><t|r><td>a^<tr><td>b</table>"
                              << "implied" << true;
    QTest::newRow("thead by tbody") << "<table><the|ad><tr><th>h^<tbody><tr><td>b</table>"
                                    << "implied" << true;
    // The inner table's cell does not end the outer one: a table keeps its cells apart from those
    // around it.
    QTest::newRow("td around a nested table")
        << "<table><tr><t|d><table><tr><td>x</td></tr></table>^</td></tr></table>"
        << "matched" << true;
    QTest::newRow("rt by rt") << "<ruby>a<r|t>b^<rt>c</ruby>"
                              << "implied" << true;
    QTest::newRow("head by the body") << "<html><he|ad><title>t</title>^<body>x"
                                      << "implied" << true;
    // At the end of a whole page an open item is implied to end there. An open div in the same
    // position is unmatched instead, as a row further down shows.
    QTest::newRow("li at the page's end") << "<l|i>text^"
                                          << "implied" << true;
    // A template's content is separate, so the p inside does not end the one outside, which
    // another p would do in the same text without the template.
    QTest::newRow("p in a template is apart") << "<p|>x<template><p>y</template>^</p>"
                                              << "matched" << true;
    QTest::newRow("p inside the template") << "<p>x<template><p|>y^</template></p>"
                                           << "implied" << true;
    // Nothing inside comments, scripts, styles, values, CDATA or textareas counts.
    QTest::newRow("comment") << "^<div><!-- </div> --></d|iv>"
                             << "matched" << true;
    QTest::newRow("script") << "^<div><script>document.write('</div>')</script></d|iv>"
                            << "matched" << true;
    QTest::newRow("style") << "^<b><style>b:after { content: \"</b>\" }</style></|b>"
                           << "matched" << true;
    // The greater-than sign within the quotes does not end the tag either, so the value's text is
    // skipped as a whole.
    QTest::newRow("quoted value") << "^<a title=\"</a>\">x</|a>"
                                  << "matched" << true;
    QTest::newRow("cdata") << "^<b><![CDATA[</b>]]></|b>"
                           << "matched" << true;
    QTest::newRow("textarea") << "^<div><textarea></div></textarea></d|iv>"
                              << "matched" << true;
    // The script's content is no markup, but its own two tags still pair with each other.
    QTest::newRow("script and its end tag") << "<scr|ipt>if (a<b) x = '<p>';^</script>"
                                            << "matched" << true;
    // Letter case.
    QTest::newRow("mixed case") << "^<Td>x</T|D>"
                                << "matched" << true;
    QTest::newRow("upper-case start") << "<TAB|LE><TR><TD>x</TD></TR>^</table>"
                                      << "matched" << true;
    // Mis-nesting.
    QTest::newRow("formatting across formatting") << "<b>^<i>x</b></|i>"
                                                  << "matched" << true;
    // Formatting elements may overlap. The end tag of b passes over the open i and leaves it open,
    // so i still finds its own end tag in the row before.
    QTest::newRow("formatting closed across") << "^<b><i>x</|b></i>"
                                              << "matched" << true;
    // The first end tag already took the b across the div, so the second finds no b open.
    QTest::newRow("formatting across a block") << "^<b><div>x</b></div></|b>"
                                               << "unmatched" << true;
    // The div's end tag closes the span inside it as well, which leaves the span without an end
    // tag of its own. The next row looks at the same text from the other side.
    QTest::newRow("span left open in a div") << "<div><sp|an>x</div></span>"
                                             << "unmatched" << true;
    QTest::newRow("its stray end") << "<div><span>x</div></sp|an>"
                                   << "unmatched" << true;
    // A span's end tag does not pass over an open div. It is ignored, and the div goes on to its
    // own end tag. The next row has the reverse, where the div's end tag does pass over a span.
    QTest::newRow("span end does not reach past a div") << "<span><d|iv>x</span>^</div>"
                                                        << "matched" << true;
    QTest::newRow("div end reaches past a span") << "^<div><span>x</d|iv>"
                                                 << "matched" << true;
    // The second heading does not end the first by implication, so h1 counts as unmatched and not
    // as implied.
    QTest::newRow("heading left open") << "<h|1>a<h2>b</h2>"
                                       << "unmatched" << true;
    // Links do not nest: the second one takes the end tag, and the first is left without any.
    QTest::newRow("link in a link") << "<|a href=1>x<a href=2>y</a>"
                                    << "unmatched" << true;
    // The search for an open element stops at the cell, so a div outside the table cannot be
    // closed from within it.
    QTest::newRow("end tag stops at a cell") << "<div><table><tr><td></d|iv>"
                                             << "unmatched" << true;
    // Unclosed elements and stray end tags.
    QTest::newRow("unclosed div") << "<d|iv>text"
                                  << "unmatched" << true;
    QTest::newRow("stray end tag") << "text</sp|an>"
                                   << "unmatched" << true;
    QTest::newRow("stray </p>") << "text</|p>"
                                << "unmatched" << true;
    // A stretch from the middle of a page knows less, and says so.
    QTest::newRow("partner beyond the stretch") << "<d|iv>text"
                                                << "unknown" << false;
    QTest::newRow("opened before the stretch") << "text</d|iv>"
                                               << "unknown" << false;
    // The list's start tag lies before the stretch, but its end tag still shows where the item
    // ends, so this much is known.
    QTest::newRow("item closed by a list opened before") << "<li>a<l|i>b^</ul>"
                                                         << "implied" << false;
    // The div opened inside the stretch would stop a span's end tag anyway, so a span opened
    // earlier makes no difference and the answer is certain.
    QTest::newRow("stray even so") << "<div>x</sp|an>"
                                   << "unmatched" << false;
    // The open row holds no cell, and a cell from before the row cannot be closed from inside it.
    // Without the row, as in the next case, the cell may have been opened earlier.
    QTest::newRow("no cell open in an open row") << "<tr>x</t|d>"
                                                 << "unmatched" << false;
    QTest::newRow("cell opened before the stretch") << "x</t|d>"
                                                    << "unknown" << false;
    QTest::newRow("known partner") << "^<b>x</|b>"
                                   << "matched" << false;
}

void TestPairing::pairs() {
    QFETCH(QString, text);
    QFETCH(QString, pairing);
    QFETCH(bool, whole);
    const auto m = marked(text);
    const Stretch s = whole ? whole_text(m.text) : middle_of_a_page(m.text);
    // The marks count from the start of the row's text and the results from the start of the page.
    // A missing mark stays at -1 and must not be shifted, or it would look like a real place.
    const qsizetype mark = m.mark < 0 ? -1 : m.mark + s.offset;
    const std::optional<Match> match = match_at(s, m.caret + s.offset);
    QVERIFY(match.has_value());
    QCOMPARE(pairing_name(match->tag.pairing), pairing);
    if (pairing == u"matched") {
        QVERIFY(match->partner.has_value());
        QCOMPARE(match->partner->start, mark);
        // The partner's partner is the tag itself.
        const std::optional<Match> back = match_at(s, match->partner->name_start);
        QVERIFY(back.has_value() && back->partner.has_value());
        QCOMPARE(back->partner->start, match->tag.tag.start);
    } else {
        // An implied end is a place and not a tag, so there is no partner to report for it either.
        QVERIFY(!match->partner.has_value());
    }
    if (pairing == u"implied") {
        // The end is where the closing tag or the next item starts, or the end of the page's text.
        QCOMPARE(match->tag.element_end, mark);
    }
}

void TestPairing::tags_skip_what_is_not_markup() {
    // One text with each kind of content in which tags do not count, ending in a tag that is not
    // finished.
    const QString text = QStringLiteral(
        "<!DOCTYPE html><p class=\"a>b\">x<!-- <i> --><script><b></script><br/>"
        "<textarea><u></textarea><![CDATA[<s>]]></P");
    const std::vector<Tag> tags = tags_in(whole_text(text));
    QStringList names;
    for (const Tag& t : tags) {
        // The name is read from the text, so the spelling stays as typed: the last tag comes out
        // as P.
        QString name = t.name(whole_text(text)).toString();
        if (t.closing) {
            name.prepend(u'/');
        }
        if (t.self_closing) {
            name += u'/';
        }
        // A tag without its closing sign has no end and carries -1 there. It is still listed,
        // which is needed while it is being typed.
        if (t.end < 0) {
            name += QStringLiteral("...");
        }
        names << name;
    }
    QCOMPARE(names.join(u' '), QStringLiteral("p script /script br/ textarea /textarea /P..."));
    // The end is the position just past the closing sign. The declaration and the p tag take 15
    // characters each, so it is 30, where the x stands; the sign inside the quoted value at 26 did
    // not end the tag.
    QCOMPARE(tags[0].end, text.indexOf(u'x'));
}

void TestPairing::goes_to_the_matching_tag_data() {
    QTest::addColumn<QString>("text");  // "|": the caret, "^": where it goes (none: nowhere)
    // The caret goes to the start of the partner's name, past the slash of an end tag, so that
    // going again leads back.
    QTest::newRow("from a start tag's attributes") << "<div cl|ass=\"a\">x</^div>";
    QTest::newRow("from just before a start tag") << "|<b>x</^b>";
    QTest::newRow("from an end tag's >") << "<^b>x</b|>";
    // There is no tag to go to, so the caret lands at the place where the element ends.
    QTest::newRow("to an implied end") << "<ul><li|>a^<li>b</ul>";
    // In text there is no tag at the caret, and the element around it serves instead. Inside a
    // comment, as in the last row, the same holds and the b there is not seen.
    QTest::newRow("from text to its element's start tag") << "<div><^p>a b|c</p></div>";
    QTest::newRow("void element") << "<b|r>";
    QTest::newRow("nothing around") << "text| only";
    QTest::newRow("from a comment to its element's start tag") << "<^div><!-- <b|> --></div>";
}

void TestPairing::goes_to_the_matching_tag() {
    QFETCH(QString, text);
    const auto m = marked(text);
    const std::optional<qsizetype> to = matching_position(whole_text(m.text), m.caret);
    // Nowhere to go gives -1, which is also what a row without a target mark leaves in m.mark.
    QCOMPARE(to.value_or(-1), m.mark);
}

void TestPairing::selects_elements_and_their_parents_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // The selections, one after the other, each "from-to" or "none".
    QTest::addColumn<QString>("selections");
    const QString page = QStringLiteral("<div><ul><li>one<li>two <b>bold</b></ul></div>");
    // <div>0 <ul>5 <li>9 one13 <li>16 two 20 <b>24 bold27 </b>31 </ul>35 </div>40 end 46
    QTest::newRow("from a caret in bold text") << page << 30 << 30 << "24-35 16-35 5-40 0-46 none";
    QTest::newRow("from an implied item") << page << 14 << 14 << "9-16 5-40 0-46 none";
    QTest::newRow("from a start tag's name") << page << 2 << 2 << "0-46 none";
    QTest::newRow("caret at an element's start")
        << page << 24 << 24 << "24-35 16-35 5-40 0-46 none";
    // At 35 both the b and the item have just ended. An element's end does not belong to it for a
    // caret, so the first selection is the list.
    QTest::newRow("caret just after an end tag") << page << 35 << 35 << "5-40 0-46 none";
    QTest::newRow("a selection inside") << page << 13 << 15 << "9-16 5-40 0-46 none";
    // A void element is selected as its tag alone, 4 to 8, and its parent comes next.
    QTest::newRow("void element") << QStringLiteral("<p>a<br>b</p>") << 6 << 6 << "4-8 0-13 none";
    QTest::newRow("unknown end") << QStringLiteral("<div>text") << 7 << 7 << "none";
}

void TestPairing::selects_elements_and_their_parents() {
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, selections);
    // A page cut short: the last element's end is not known.
    const Stretch s = text.startsWith(u"<div>t") ? middle_of_a_page(text) : whole_text(text);
    QStringList got;
    Range r{from, to};
    // The longest row needs five rounds: four ranges and the none that ends them. The limit stops
    // the loop if a range should ever be returned again and again.
    for (int i = 0; i < 8; ++i) {
        const std::optional<Range> next = element_around(s, r.from, r.to);
        if (!next) {
            got << QStringLiteral("none");
            break;
        }
        got << QStringLiteral("%1-%2").arg(next->from).arg(next->to);
        // The range found becomes the next selection, so each step has to give an element larger
        // than the one selected.
        r = *next;
    }
    QCOMPARE(got.join(u' '), selections);
}

void TestPairing::open_elements() {
    // The second item ends the first, br is void and b is closed, which leaves five names open.
    const QString text = QStringLiteral("<html><body><ul><li>a<li>b<P>c<br><b>d</b>");
    const OpenElements open = open_elements_at(whole_text(text), text.size());
    QStringList names;
    for (const int i : open.open) {
        // The open list holds indexes into the tags and runs from the outermost element to the
        // innermost.
        names << open.tags[std::size_t(i)].tag.name(whole_text(text)).toString();
    }
    QCOMPARE(names.join(u' '), QStringLiteral("html body ul li P"));
    QVERIFY(open.complete);
    // A tag that ends after the position is not read.
    const OpenElements before = open_elements_at(whole_text(text), text.indexOf(u"<P>") + 2);
    QCOMPARE(before.open.size(), std::size_t(4));
}

// The stretch begins at a line start with the state the colouring keeps, and reads no
// further than its reach either way; a partner beyond it is unknown.
void TestPairing::reach_is_bounded() {
    // The comment stays open over all the rows that follow, so a stretch starting among them needs
    // to be told so: the rows alone look like markup.
    QString page = QStringLiteral("<!-- a comment\n");
    for (int i = 0; i < 3000; ++i) {
        page += QStringLiteral("<div class=\"row\">row %1</div>\n").arg(i);
    }
    page += QStringLiteral("-->\n<div id=\"far\">\n");
    // The div's line is 15 characters with its line break, so this is where its opening sign
    // stands. Adding 2 below puts the caret in its name.
    const qsizetype far = page.size() - 15;
    // These lines come to more than 160,000 characters, many times the reach, which puts the div's
    // end tag out of sight.
    for (int i = 0; i < 6000; ++i) {
        page += QStringLiteral("<p>text %1 &amp; more</p>\n").arg(i);
    }
    page += QStringLiteral("</div>\n");
    html::LineStates states;
    // Records the state at the line starts, so it has to run once the page is complete and before
    // a stretch is taken from it.
    states.reset(page);
    const qsizetype reach = 20'000;

    // Inside the comment, far from its opening: no tags at all.
    const qsizetype in_comment = page.indexOf(u"row 2000") - 15;
    const Stretch c = stretch_around(page, true, states, in_comment, reach);
    QVERIFY(c.offset > 0 && c.offset <= in_comment - reach);
    // The start is moved back from the exact reach to a line start. The lines here are at most 32
    // characters long, so it cannot be far.
    QVERIFY(c.offset > in_comment - reach - 100);
    // The far end is cut at the exact reach, without regard to lines.
    QCOMPARE(c.end(), in_comment + reach);
    QVERIFY(!c.at_page_end);
    QCOMPARE(html::state_name(c.state), QStringLiteral("comment"));
    QVERIFY(!match_at(c, in_comment).has_value());

    // The div after the comment: its end tag is much further off than the reach.
    const Stretch d = stretch_around(page, true, states, far + 2, reach);
    const std::optional<Match> m = match_at(d, far + 2);
    QVERIFY(m.has_value());
    QCOMPARE(pairing_name(m->tag.pairing), QStringLiteral("unknown"));
    // With the whole page in reach it is found.
    const std::optional<Match> all = match_at(whole_text(page), far + 2);
    QVERIFY(all.has_value() && all->partner.has_value());
    // The last line is the end tag and a line break, seven characters.
    QCOMPARE(all->partner->start, page.size() - 7);
    // Near the end, the stretch reaches the page's end only when it holds the whole text.
    const Stretch tail = stretch_around(page, true, states, page.size() - 3, reach);
    QVERIFY(tail.at_page_end);
    // The caret and the states are the same, but the text lacks its last character and is passed
    // as not whole. Reaching the end of such a text must not count as the page's end, or open
    // elements would be called unmatched.
    const Stretch cut = stretch_around(QStringView(page).first(page.size() - 1), false, states,
                                       page.size() - 3, reach);
    QVERIFY(!cut.at_page_end);
}

// Bounded pairing is never wrong, only unknown: over random pages, every tag near the
// caret pairs in a stretch around it as in the whole page, or is unknown.
void TestPairing::bounded_pairing_agrees_with_the_whole_page() {
    // A fixed seed gives the same pages on every run, so a failing round can be repeated. One more
    // or one fewer draw below changes everything after it.
    QRandomGenerator random(2604);
    const QStringList inline_bits = {"text ",
                                     "<b>bold</b> ",
                                     "<i>it <b>x</b></i> ",
                                     "<span class=\"s\">s</span> ",
                                     "<br>",
                                     "<img src=x>",
                                     "<!-- </div> <p> -->",
                                     "a &amp; b ",
                                     "<a href=\"#\">l</a>"};
    for (int round = 0; round < 60; ++round) {
        QString page;
        // A std::function, because the block has to call itself for nested ones, which a plain
        // lambda held in auto cannot do by name.
        std::function<void(int)> block = [&](int depth) {
            // Beyond depth 3 only the two paragraph kinds are drawn, and these do not nest, so the
            // recursion ends.
            const int kind = int(random.bounded(depth > 3 ? 2 : 7));
            const auto some_inline = [&] {
                // Counting down to 0 inclusive gives one to four pieces, so there is no block
                // without content. The loops below work the same way.
                for (int i = int(random.bounded(4)); i >= 0; --i) {
                    page += inline_bits[random.bounded(int(inline_bits.size()))];
                }
            };
            switch (kind) {
                case 0:
                case 1:
                    page += QStringLiteral("<p>");
                    some_inline();
                    // About half the paragraphs lack their end tag, which makes the next block or
                    // the parent's end close them.
                    page += random.bounded(2) ? QStringLiteral("</p>\n") : QStringLiteral("\n");
                    break;
                case 2:
                case 3:
                    page += QStringLiteral("<div>\n");
                    for (int i = int(random.bounded(4)); i >= 0; --i) {
                        block(depth + 1);
                    }
                    page += QStringLiteral("</div>\n");
                    break;
                case 4:
                    page += QStringLiteral("<ul>\n");
                    for (int i = int(random.bounded(4)); i >= 0; --i) {
                        page += QStringLiteral("<li>");
                        some_inline();
                        page +=
                            random.bounded(2) ? QStringLiteral("</li>\n") : QStringLiteral("\n");
                    }
                    page += QStringLiteral("</ul>\n");
                    break;
                case 5:
                    page += QStringLiteral("<table>\n");
                    for (int r = int(random.bounded(3)); r >= 0; --r) {
                        page += QStringLiteral("<tr>");
                        for (int d = int(random.bounded(3)); d >= 0; --d) {
                            // One cell in three opens with a paragraph that gets no end tag and
                            // has to end with its cell, wherever that ends.
                            page += random.bounded(3) ? QStringLiteral("<td>")
                                                      : QStringLiteral("<td><p>");
                            some_inline();
                            page += random.bounded(2) ? QStringLiteral("</td>") : QString();
                        }
                        page +=
                            random.bounded(2) ? QStringLiteral("</tr>\n") : QStringLiteral("\n");
                    }
                    page += QStringLiteral("</table>\n");
                    break;
                default:
                    // A bait for the scan: read as markup, the quoted end tag would close a div
                    // around it.
                    page +=
                        QStringLiteral("<script>if (a < b) document.write('</div>');</script>\n");
                    break;
            }
        };
        page += QStringLiteral("<html>\n<body>\n");
        for (int i = 0; i < 60; ++i) {
            block(0);
        }
        page += QStringLiteral("</body>\n</html>\n");

        // The whole page serves as the reference, since nothing in it is out of reach.
        const std::vector<PairedTag> whole = pair_tags(whole_text(page));
        html::LineStates states;
        states.reset(page);
        const qsizetype caret = qsizetype(random.bounded(int(page.size())));
        const Stretch s = stretch_around(page, true, states, caret, 600);
        const std::vector<PairedTag> part = pair_tags(s);
        for (const PairedTag& t : part) {
            if (t.pairing == Pairing::Unknown) {
                continue;
            }
            // The same tag has different indexes in the two lists, but its start counts from the
            // page's beginning in both, so tags are found by that.
            const auto it = std::find_if(whole.begin(), whole.end(), [&](const PairedTag& w) {
                return w.tag.start == t.tag.start;
            });
            QVERIFY(it != whole.end());
            // Names the round and the tag, since a bare failure would not tell which of the 60
            // pages it came from.
            const QString where = QStringLiteral("round %1, tag at %2").arg(round).arg(t.tag.start);
            QVERIFY2(it->pairing == t.pairing, qPrintable(where));
            // A partner whose ">" lies past the stretch leaves the element's end unknown.
            QVERIFY2(t.element_end < 0 || it->element_end == t.element_end, qPrintable(where));
            // Partners are indexes into their own lists, so the two numbers cannot be compared
            // directly; the starts of the tags they point at can.
            if (t.partner >= 0) {
                QVERIFY2(whole[std::size_t(it->partner)].tag.start ==
                             part[std::size_t(t.partner)].tag.start,
                         qPrintable(where));
            }
        }
    }
}

QTEST_APPLESS_MAIN(TestPairing)
#include "test_pairing.moc"
