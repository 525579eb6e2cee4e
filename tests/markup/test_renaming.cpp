// Paired renaming: keystrokes in a start tag's name repeated in its partner's.

#include <QtTest>

#include "marked_text.h"
#include "markup/renaming.h"

using namespace kalvane::markup;
using kalvane::markup::test::marked;

// Both tests are table driven: Qt Test calls a slot once for each row that its _data partner adds.
// The first plays whole key sequences and carries the link from one key to the next; the second
// gives a single edit to a fresh link.
class TestRenaming : public QObject {
    Q_OBJECT
  private slots:
    void typing_in_a_start_tag_name_data();
    void typing_in_a_start_tag_name();
    void edits_elsewhere_data();
    void edits_elsewhere();
};

void TestRenaming::typing_in_a_start_tag_name_data() {
    QTest::addColumn<QString>("text");  // "|": the caret
    QTest::addColumn<int>("selected");  // characters before the caret selected at first
    // Keystrokes: characters typed, "<" for Backspace, ">" for Delete.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("after");
    QTest::newRow("typing at the end") << "<div|>a</div>" << 0 << "x"
                                       << "<divx>a</divx>";
    QTest::newRow("typing at the start") << "<|div>a</div>" << 0 << "x"
                                         << "<xdiv>a</xdiv>";
    // The partner receives the same edit at the same offset, not a copy of the new name: h goes in
    // after Td in the start tag and after TD in the end tag.
    QTest::newRow("partner keeps its own case") << "<Td|>a</TD>" << 0 << "h"
                                                << "<Tdh>a</TDh>";
    // The first key replaces div by s in one edit, so the name is not empty in between and the
    // link holds. In the row "emptied name stops the link" Backspace does leave it empty, and the
    // i typed next stays in the start tag.
    QTest::newRow("replacing the name") << "<div|>a</div>" << 3 << "span"
                                        << "<span>a</span>";
    QTest::newRow("nested same name") << "<div><div|>a</div></div>" << 0 << "x"
                                      << "<div><divx>a</divx></div>";
    QTest::newRow("partner past other tags") << "<ul|><li>a<li>b</ul>" << 0 << "l"
                                             << "<ull><li>a<li>b</ull>";
    QTest::newRow("backspace") << "<span|>a</span>" << 0 << "<<"
                               << "<sp>a</sp>";
    QTest::newRow("delete") << "<d|iv>a</div>" << 0 << ">"
                            << "<dv>a</dv>";
    QTest::newRow("emptied name stops the link") << "<b|>a</b>" << 0 << "<i"
                                                 << "<i>a</b>";
    QTest::newRow("a blank stops the link") << "<div|>a</div>" << 0 << " id"
                                            << "<div id>a</div>";
    QTest::newRow("a quote stops the link") << "<div|>a</div>" << 0 << "\"x"
                                            << "<div\"x>a</div>";
    QTest::newRow("a digit first stops the link") << "<|b>a</b>" << 0 << "1"
                                                  << "<1b>a</b>";
    QTest::newRow("unmatched start tag") << "<div|>a" << 0 << "x"
                                         << "<divx>a";
    QTest::newRow("implied end has no partner") << "<li|>a<li>b" << 0 << "x"
                                                << "<lix>a<li>b";
    QTest::newRow("void element") << "<br|>" << 0 << "x"
                                  << "<brx>";
    QTest::newRow("end tag names are left alone") << "<div>a</div|>" << 0 << "x"
                                                  << "<div>a</divx>";
    QTest::newRow("in a comment") << "<!-- <b|>a</b> -->" << 0 << "i"
                                  << "<!-- <bi>a</b> -->";
}

void TestRenaming::typing_in_a_start_tag_name() {
    QFETCH(QString, text);
    QFETCH(int, selected);
    QFETCH(QString, keys);
    QFETCH(QString, after);
    const auto m = marked(text);
    QString page = m.text;
    qsizetype caret = m.caret;
    // The link is taken as the caret comes into the name, before the first keystroke.
    std::optional<Link> link = link_at(whole_text(page), caret);
    for (const QChar key : keys) {
        Edit e;
        // Backspace and Delete ignore selected, so a row with a selection has to begin with a
        // typed character.
        if (key == u'<') {
            e = Edit{caret - 1, 1, QString()};
        } else if (key == u'>') {
            e = Edit{caret, 1, QString()};
        } else {
            // With the caret at 4 and three characters selected, typing s gives Edit{1, 3, "s"}
            // and puts the caret at 2. The selection is then used up, and later keys only insert.
            e = Edit{caret - selected, selected, QString(key)};
            selected = 0;
        }
        // The key goes in first because the partner's edit counts in the text that already holds
        // it. For x at the end of div in "<div>a</div>", the partner's name moves from 8-11 to
        // 9-12, and its own x goes in at 12.
        page.replace(e.from, e.removed, e.inserted);
        caret = e.from + e.inserted.size();
        if (link) {
            const Followed f = follow_edit(*link, e);
            if (f.partner) {
                page.replace(f.partner->from, f.partner->removed, f.partner->inserted);
            }
            // A broken link comes back empty, and the keys that remain are plain edits of the
            // start tag.
            link = f.link;
        }
        if (link) {
            // The link holds the names as they now stand.
            QCOMPARE(page.mid(link->name_start, link->name_end - link->name_start), link->name);
            QCOMPARE(page.mid(link->partner_start, link->partner_end - link->partner_start),
                     link->partner_name);
        }
    }
    // The comparison inside the loop is skipped once the link has gone, so this one alone checks
    // the rows where it breaks.
    QCOMPARE(page, after);
}

void TestRenaming::edits_elsewhere_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("inserted");
    // Because -1 is the mark for a broken link, a row cannot describe a start name that moves to
    // the left.
    QTest::addColumn<int>("moved");  // how far the start name moves; -1: the link breaks
    QTest::addColumn<int>("partner_moved");
    // "x<div>ab</div>y": the names at 2-5 and 10-13.
    QTest::newRow("typing before") << 0 << 0 << "zz" << 2 << 2;
    QTest::newRow("typing between") << 7 << 0 << "zz" << 0 << 2;
    QTest::newRow("deleting between") << 6 << 2 << "" << 0 << -2;
    QTest::newRow("typing after") << 14 << 0 << "z" << 0 << 0;
    QTest::newRow("deleting the <") << 1 << 1 << "" << -1 << -1;
    QTest::newRow("typing in the partner's name") << 11 << 0 << "z" << -1 << -1;
    // An insertion at 13 touches the end of the partner's name and would make it longer, so it
    // counts as an edit of that name.
    QTest::newRow("typing just after the partner's name") << 13 << 0 << "z" << -1 << -1;
    QTest::newRow("deleting the partner's /") << 9 << 1 << "" << -1 << -1;
    // Removing 4 to 7 takes "v>a": the edit begins inside the start name but runs out of it, so it
    // cannot be repeated in the partner.
    QTest::newRow("deleting across the start tag's end") << 4 << 3 << "" << -1 << -1;
}

void TestRenaming::edits_elsewhere() {
    QFETCH(int, from);
    QFETCH(int, removed);
    QFETCH(QString, inserted);
    QFETCH(int, moved);
    QFETCH(int, partner_moved);
    const QString page = QStringLiteral("x<div>ab</div>y");
    const std::optional<Link> link = link_at(whole_text(page), 3);
    QVERIFY(link.has_value());
    QCOMPARE(link->name_start, 2);
    QCOMPARE(link->partner_start, 10);
    const Followed f = follow_edit(*link, Edit{from, removed, inserted});
    // None of the rows changes the start name alone, so there is nothing to repeat, not even when
    // the partner's name is typed in.
    QVERIFY(!f.partner.has_value());
    QCOMPARE(f.link.has_value(), moved >= 0);
    if (f.link) {
        QCOMPARE(f.link->name_start, 2 + moved);
        QCOMPARE(f.link->name_end, 5 + moved);
        QCOMPARE(f.link->partner_start, 10 + partner_moved);
        QCOMPARE(f.link->partner_end, 13 + partner_moved);
    }
}

QTEST_APPLESS_MAIN(TestRenaming)
#include "test_renaming.moc"
