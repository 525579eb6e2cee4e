// The page check's helper: how deeply a page nests, what the helper answers and how the editor
// reads the answer back.

#include <QTest>

#include "tools/page_check.h"
#include "tools/page_check_helper.h"
#include "tools/page_nesting.h"

using namespace kalvane;

namespace {

QString repeated(const QString& piece, int n) {
    return piece.repeated(n);
}

// Leaves html and body open but closes head and title again, so whatever is appended starts two
// levels deep. The refusal test below counts on that 2.
const QString kHead =
    QStringLiteral("<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n");

}  // namespace

// Qt Test calls a slot whose name ends in _data first and then runs the slot of the same name once
// for each row it added.
class PageCheckHelperTest : public QObject {
    Q_OBJECT
  private slots:
    void nesting_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("depth");
        // A < followed by a space opens no tag, so this stays text at depth 0.
        QTest::newRow("text only") << "a < b > c" << 0;
        QTest::newRow("nested and closed") << "<div><div>x</div></div><div></div>" << 2;
        // The number expected is the deepest point reached, not what is open at the end: two divs
        // open, both close whatever their case, and the last one only climbs back to 1.
        QTest::newRow("letter case") << "<DIV><div></Div></DIV><div>" << 2;
        QTest::newRow("void elements") << "<p><br><img src=a><hr><input><meta></p>" << 1;
        QTest::newRow("empty tags") << "<div/><span /><div/>" << 0;
        QTest::newRow("comment") << "<!-- <div><div><div> --><b>" << 1;
        QTest::newRow("declaration") << "<!DOCTYPE html><?xml x?><b>" << 1;
        // The divs inside the script are text. The script counts 1, its end tag in capitals closes
        // it, and b counts 1 again; counting the divs would give 3.
        QTest::newRow("script contents") << "<script>if (a<b) '<div><div>'</SCRIPT><b>" << 1;
        QTest::newRow("textarea contents") << "<textarea><b><b></textarea><i>" << 1;
        QTest::newRow("quoted >") << "<div title=\"a>b\"><div class='>'>" << 2;
        QTest::newRow("end tag closes what it holds") << "<div><b><i></div><div>" << 3;
        QTest::newRow("stray end tags") << "</div></b><div></span>" << 1;
        QTest::newRow("paragraphs") << "<p>a<p>b<p>c<p>" << 1;
        // The second p ends the first one together with the b still open in it, so the depth falls
        // to 0 before it climbs to 2 again.
        QTest::newRow("paragraph through inline") << "<p><b>a<p><b>b<p><b>" << 2;
        QTest::newRow("list items") << "<ul><li>a<li>b<li>c</ul>" << 2;
        // An li closes an earlier li of its own list only. The inner ul keeps the outer item open,
        // hence ul, li, ul, li: 4.
        QTest::newRow("list in an item") << "<ul><li><ul><li>a<li>b</ul><li>c</ul>" << 4;
        QTest::newRow("cells and rows") << "<table><tr><td>1<td>2<tr><td>3</table>" << 3;
        QTest::newRow("table in a cell") << "<table><tr><td><table><tr><td>x" << 6;
        QTest::newRow("options") << "<select><option>a<option>b</select>" << 2;
        QTest::newRow("unclosed inline") << repeated(QStringLiteral("<b>"), 1000) << 1000;
        // No tr is counted between table and td, so each of the 500 pairs adds exactly two levels.
        QTest::newRow("nested tables unclosed")
            << repeated(QStringLiteral("<table><td>"), 500) << 1000;
    }
    void nesting() {
        QFETCH(QString, html);
        QFETCH(int, depth);
        QCOMPARE(nesting_depth(html), qsizetype(depth));
    }

    void answers_round_trip() {
        PageCheckAnswer answer;
        // The second message holds a newline, which must not split the line-based answer, and a
        // character outside ASCII; both have to come back unchanged.
        answer.findings = {
            {3, 4, QStringLiteral("Warning"), QStringLiteral("missing </b> before </p>")},
            {0, 0, QStringLiteral("Error"), QStringLiteral("100% odd\nmessage \u00e9 end")},
        };
        answer.complete = true;
        const PageCheckAnswer back = parse_page_check_answer(page_check_answer_bytes(answer));
        QVERIFY(back.complete);
        QCOMPARE(back.too_deep, qsizetype(-1));
        QVERIFY(back.findings == answer.findings);

        PageCheckAnswer deep;
        deep.too_deep = 2'500'000;
        deep.complete = true;
        QCOMPARE(parse_page_check_answer(page_check_answer_bytes(deep)).too_deep,
                 qsizetype(2'500'000));
    }

    // Whatever a helper that failed half-way left is no answer.
    void broken_answers_data() {
        // An answer counts as complete only when every line is well formed and "end" is the last
        // one.
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("cut before its end") << QByteArray("finding 1 1 W a\n");
        QTest::newRow("cut inside a line") << QByteArray("finding 1 1 W a\nfind");
        QTest::newRow("a stranger's output") << QByteArray("Segmentation fault\nend\n");
        QTest::newRow("more after the end") << QByteArray("end\nfinding 1 1 W a\n");
        QTest::newRow("no such severity") << QByteArray("finding 1 1 X a\nend\n");
    }
    void broken_answers() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!parse_page_check_answer(bytes).complete);
    }

    // The helper checks what its stack takes and refuses the rest, saying how deep the page is.
    void helper_refuses_what_its_stack_cannot_take() {
        const qsizetype stack = qsizetype(20) << 20;
        const qsizetype levels = levels_within(stack);
        QVERIFY(levels > 1000);

        // With html and body this nests levels - 8 deep, just inside the limit.
        const QString within = kHead + repeated(QStringLiteral("<b>"), int(levels - 10)) + "x";
        const PageCheckAnswer checked = answer_page_check(within, Encoding::Utf8, stack);
        QVERIFY(checked.complete);
        QCOMPARE(checked.too_deep, qsizetype(-1));
        QVERIFY(checked.findings == check_page(within, Encoding::Utf8));
        // Without this, two empty lists would pass the comparison above.
        QVERIFY(!checked.findings.empty());

        const QString deeper = kHead + repeated(QStringLiteral("<b>"), int(levels + 10)) + "x";
        const PageCheckAnswer refused = answer_page_check(deeper, Encoding::Utf8, stack);
        QVERIFY(refused.complete);
        QCOMPARE(refused.too_deep, nesting_depth(deeper));
        QVERIFY(refused.findings.empty());
        // The b elements make levels + 10, and html and body add 2, so the text must name levels +
        // 12.
        QCOMPARE(
            too_deep_text(refused.too_deep),
            QStringLiteral("The page is nested too deeply to check (%1 levels).").arg(levels + 12));
    }
};

QTEST_MAIN(PageCheckHelperTest)
#include "test_page_check_helper.moc"
