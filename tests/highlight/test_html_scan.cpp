// The colouring scanner over strings: the states at line starts, the coloured spans of a line,
// and the line states kept up to date through edits.

#include <QRandomGenerator>
#include <QtTest>

#include "highlight/html_scan.h"

using namespace kalvane::html;

namespace {

// The state of every line start, scanning the whole text at once.
QString whole_states(const QString& text) {
    // The first line start is offset 0 and each further one is the offset after a line break, so a
    // text with n breaks gives n + 1 names. "one\ntwo\n" has starts at 0, 4 and 8; the last equals
    // the size of the text, and at() is asked for it like the others.
    LineStates states;
    states.reset(text);
    QStringList names;
    qsizetype line = 0;
    for (;;) {
        names << state_name(states.at(int(line)));
        const qsizetype nl = text.indexOf(u'\n', line);
        if (nl < 0) {
            break;
        }
        line = nl + 1;
    }
    return names.join(u',');
}

// The same, scanning one line after the other from the state the line before left.
QString line_by_line_states(const QString& text) {
    QStringList names;
    // split takes the line breaks away, so scan has to hand back the state as it stands after the
    // break: for "<a href=x" that is "tag", since a break ends an unquoted value. split also keeps
    // empty parts, which makes the number of names match whole_states.
    State s = kPageStart;
    const QStringList lines = text.split(u'\n');
    for (const QString& line : lines) {
        names << state_name(s);
        s = scan(line, s);
    }
    return names.join(u',');
}

QString spans_text(const std::vector<Span>& spans) {
    QStringList parts;
    for (const Span& s : spans) {
        parts << QStringLiteral("%1:%2+%3").arg(kind_name(s.kind)).arg(s.start).arg(s.length);
    }
    return parts.join(u' ');
}

// Offset and state are compared together, so two LineStates match here only when they cut the text
// into the same runs. That is stricter than giving the same answers from at().
std::vector<std::pair<int, int>> runs_of(const LineStates& states) {
    std::vector<std::pair<int, int>> out;
    for (const LineStates::Run& r : states.runs()) {
        out.emplace_back(r.offset, r.state);
    }
    return out;
}

// A page of n lines of ordinary markup.
QString page(int n) {
    QString out;
    for (int i = 0; i < n; ++i) {
        out += QStringLiteral("<p class=\"c%1\">line &amp; %1</p>\n").arg(i);
    }
    return out;
}

}  // namespace

// A slot with a _data partner runs once for each row, and QFETCH finds a value by its column name,
// so both places must use the same name. The first tests check the scanner itself; the edit tests
// then take a fresh reset of the edited text as the right answer for the states kept through the
// edits.
class TestHtmlScan : public QObject {
    Q_OBJECT
  private slots:
    void line_start_states_data();
    void line_start_states();
    void spans_data();
    void spans();
    void pieces_cover_the_text();
    void edits_data();
    void edits();
    void edits_while_catching_up_data();
    void edits_while_catching_up();
    void many_random_edits();
};

// The states column names the state at each line start, joined by commas, so a row needs one name
// more than its text has line breaks. A part after a slash is the element: tag/script is an
// unfinished script start tag, rawtext/script the contents after it.
void TestHtmlScan::line_start_states_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("states");
    QTest::newRow("plain lines") << "one\ntwo\n"
                                 << "text,text,text";
    QTest::newRow("tag across lines") << "<a\nhref=\"x\"\n>text\n"
                                      << "text,tag,tag,text";
    QTest::newRow("name then break before =") << "<a href\n=x>\n"
                                              << "text,aftername,text";
    QTest::newRow("break after =") << "<a href=\n\"x\">\n"
                                   << "text,beforevalue,text";
    QTest::newRow("unquoted value ends at break") << "<a href=x\ny>\n"
                                                  << "text,tag,text";
    QTest::newRow("double quotes across lines") << "<a title=\"one\ntwo\">\nz"
                                                << "text,doublequoted,text";
    QTest::newRow("single quotes across lines") << "<a title='it\"s\nmine'>\n"
                                                << "text,singlequoted,text";
    QTest::newRow("quote inside a comment") << "<!-- don't \"quote\nthis -->\n<p>"
                                            << "text,comment,text";
    // The first "-->" closes the comment, whatever quotes or tags it holds; the second one is then
    // plain text.
    QTest::newRow("tag inside a comment") << "<!-- <a href=\"\n--> -->\nx"
                                          << "text,comment,text";
    QTest::newRow("unterminated comment") << "<p>\n<!-- open\nstill\nto the end"
                                          << "text,text,comment,comment";
    QTest::newRow("comment end needs both dashes") << "<!-- a ->\n-- >\n-->\n"
                                                   << "text,comment,comment,text";
    QTest::newRow("empty comments") << "<!-->\n<!--->\n<!---->\nx"
                                    << "text,text,text,text";
    // A comment opener has to stand whole on one line. "<!-" before a break counts as a
    // declaration, which the first ">" ends, so the third line starts in text without any "-->".
    QTest::newRow("comment opener split by a break") << "<!-\n- x>\ny"
                                                     << "text,declaration,text";
    QTest::newRow("doctype over lines") << "<!DOCTYPE html PUBLIC\n\"-//W3C//DTD\">\n<html>"
                                        << "text,declaration,text";
    QTest::newRow("processing instruction") << "<?xml\nversion=\"1.0\"?>\nx"
                                            << "text,declaration,text";
    QTest::newRow("less-than in text") << "a < b\nc <\nd"
                                       << "text,text,text";
    QTest::newRow("less-than in script") << "<script>if (a < b &&\nc > d) {}\n</script>\n<p>"
                                         << "text,rawtext/script,rawtext/script,text";
    QTest::newRow("tags in script") << "<script>\ndocument.write(\"<p>\");\n</script>\n"
                                    << "text,rawtext/script,rawtext/script,text";
    // "</scripts>" leaves the script open because its name goes on after "script". For "</script"
    // the line break is the delimiter, and the next line starts in a plain tag, not tag/script:
    // the ">" there must lead to text and not back into script contents.
    QTest::newRow("script end needs a delimiter") << "<script>\n</scripts>\n</script\n>\nx"
                                                  << "text,rawtext/script,rawtext/script,tag,text";
    // tag/script carries the element over the break, so that the ">" on the second line can start
    // script contents. The element is known in upper case too.
    QTest::newRow("upper-case script with attributes")
        << "<SCRIPT type=\"text/javascript\"\n>\nvar a;\n</SCRIPT >\nz"
        << "text,tag/script,rawtext/script,rawtext/script,text";
    QTest::newRow("empty script element") << "<script src=\"a.js\"></script>\n<p>"
                                          << "text,text";
    QTest::newRow("style contents") << "<style>\np { color: red }\n</style>\n"
                                    << "text,rawtext/style,rawtext/style,text";
    QTest::newRow("script end tag is not a script start") << "</script>\nx\n"
                                                          << "text,text,text";
    QTest::newRow("quote in style") << "<style>\na:after { content: \"'\" }\n</style>\nx"
                                    << "text,rawtext/style,rawtext/style,text";
    QTest::newRow("cdata over lines") << "<![CDATA[ a < b\n<p title=\"x\n]]>\n<p>"
                                      << "text,cdata,cdata,text";
    QTest::newRow("cdata end needs both brackets") << "<![CDATA[ x ]>\n] ]>\n]]>\nx"
                                                   << "text,cdata,cdata,text";
    QTest::newRow("cdata opener is matched exactly") << "<![cdata[ x\n>y\n"
                                                     << "text,declaration,text";
    QTest::newRow("cdata opener split by a break") << "<![CDA\nTA[ x>\ny"
                                                   << "text,declaration,text";
    QTest::newRow("textarea holds no tags")
        << "<textarea name=\"t\">\n<b>not \"bold</b>\n</textarea>\n<p>"
        << "text,rawtext/textarea,rawtext/textarea,text";
    QTest::newRow("comment opener in a textarea") << "<textarea><!--\n</textarea>\n<p>"
                                                  << "text,rawtext/textarea,text";
    QTest::newRow("textarea end needs a delimiter")
        << "<textarea>\n</textareas>\n</textarea\n>\nx"
        << "text,rawtext/textarea,rawtext/textarea,tag,text";
    QTest::newRow("mixed-case title over lines") << "<TITLE>A <i>\ntitle</TiTle >\nx"
                                                 << "text,rawtext/title,text";
    // Unlike a textarea or a title, a template has no state of its own: the line after its start
    // tag is in text, and a comment or script inside it opens and closes as elsewhere.
    QTest::newRow("template contents are markup")
        << "<template>\n<!-- c\n--><script>\nx\n</script>\n</template>"
        << "text,text,comment,rawtext/script,rawtext/script,text";
}

void TestHtmlScan::line_start_states() {
    QFETCH(QString, text);
    QFETCH(QString, states);
    QCOMPARE(whole_states(text), states);
    QCOMPARE(line_by_line_states(text), states);
}

void TestHtmlScan::spans_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("spans");
    const int text = kPageStart;
    QTest::newRow("text alone") << "just words" << text << "";
    // The "=" belongs to the attribute's span and the quotes to the value's: "href=" is 3+5, the
    // quoted x.htm is 8+7, and the ">" at 15 is a tag span again.
    QTest::newRow("start tag with a value")
        << "<a href=\"x.htm\">" << text << "tag:0+2 attr:3+5 value:8+7 tag:15+1";
    QTest::newRow("unquoted and bare attributes")
        << "<td nowrap width=40>x</td>" << text
        << "tag:0+3 attr:4+6 attr:11+6 value:17+2 tag:19+1 tag:21+5";
    QTest::newRow("self-closing") << "<br />" << text << "tag:0+3 tag:4+2";
    // The last three get no span: "&bogus" has no semicolon, "&#;" no digits and "&;" no name.
    QTest::newRow("entities in text") << "a &amp; b &#169; &#xA9; &bogus c &#; &;" << text
                                      << "entity:2+5 entity:10+6 entity:17+6";
    QTest::newRow("longest named reference")
        << "&CounterClockwiseContourIntegral; &CounterClockwiseContourIntegralX;" << text
        << "entity:0+33";
    QTest::newRow("entity in a value")
        << "<a title=\"&lt;x\">" << text
        << "tag:0+2 attr:3+6 value:9+1 entity:10+4 value:14+2 tag:16+1";
    QTest::newRow("comment with quotes and tags")
        << "x <!-- \"<b>\" --> y" << text << "comment:2+14";
    QTest::newRow("doctype") << "<!DOCTYPE html>" << text << "declaration:0+15";
    QTest::newRow("less-than in script")
        << "<script>a<b</script>" << text << "tag:0+8 script:8+3 tag:11+9";
    QTest::newRow("style contents") << "<style>p{}</style>" << text << "tag:0+7 style:7+3 tag:10+8";
    QTest::newRow("line starting in a value") << "two\" b=c>" << int(make_state(Mode::DoubleQuoted))
                                              << "value:0+4 attr:5+2 value:7+1 tag:8+1";
    QTest::newRow("line starting in a comment")
        << "end --> <i>" << int(make_state(Mode::Comment)) << "comment:0+7 tag:8+3";
    // "</script>" and "<p>" touch and come out as one span of 9 + 3 = 12 characters from offset 7,
    // so neighbouring stretches of one kind are joined.
    QTest::newRow("line starting in script")
        << "x = 1; </script><p>" << int(make_state(Mode::RawText, Element::Script))
        << "script:0+7 tag:7+12";
    QTest::newRow("unterminated comment") << "a <!-- b" << text << "comment:2+6";
    QTest::newRow("cdata section") << "a <![CDATA[x<y]]> <b>" << text << "cdata:2+15 tag:18+3";
    QTest::newRow("entities but no tags in a textarea")
        << "<textarea>&lt;b&gt; <i></textarea>" << text
        << "tag:0+10 entity:10+4 entity:15+4 tag:23+11";
    QTest::newRow("line starting in a title")
        << "x &amp; y</title><p>" << int(make_state(Mode::RawText, Element::Title))
        << "entity:2+5 tag:9+11";
    QTest::newRow("line starting in cdata")
        << "a]]> <b>" << int(make_state(Mode::CData)) << "cdata:0+4 tag:5+3";
}

void TestHtmlScan::spans() {
    QFETCH(QString, line);
    QFETCH(int, start);
    QFETCH(QString, spans);
    std::vector<Span> out;
    scan(line, State(start), &out);
    QCOMPARE(spans_text(out), spans);
}

// The pieces that the markup help reads pass every character once, in order, and end in the
// state a plain scan ends in, however a scan is stopped early.
void TestHtmlScan::pieces_cover_the_text() {
    const QString text = QStringLiteral(
        "<!DOCTYPE html><p class=\"a\" id=b title='c'>x &amp; y<br/>\n<!-- c -->"
        "<script>a<b</script><textarea>&lt;i></textarea><![CDATA[ <x> ]]><a\nhref=\"z");
    qsizetype next = 0;
    std::vector<Piece> pieces;
    const State end = scan_pieces(text, kPageStart, [&](const Piece& p) {
        pieces.push_back(p);
        return true;
    });
    for (const Piece& p : pieces) {
        // Each piece starts where the one before ended and holds at least one character, and the
        // last has to end at the size of the text. Together this rules out gaps, overlaps and
        // empty steps.
        QCOMPARE(p.from, next);
        QVERIFY(p.to > p.from);
        next = p.to;
    }
    QCOMPARE(next, text.size());
    QCOMPARE(state_name(end), state_name(scan(text, kPageStart)));
    // "<p" opens a tag in page text; its ">" is a piece of its own inside the tag.
    const auto opener = std::find_if(pieces.begin(), pieces.end(), [&](const Piece& p) {
        return text.sliced(p.from, p.to - p.from) == QStringLiteral("<p");
    });
    QVERIFY(opener != pieces.end());
    // The state in a piece is the one in force before its first character, hence "text" for "<p"
    // although the piece opens a tag.
    QCOMPARE(state_name(opener->state), QStringLiteral("text"));
    int seen = 0;
    // The callback returns true for the first two pieces and false for the third. A scan that went
    // on after a false would push seen above 3.
    scan_pieces(text, kPageStart, [&](const Piece&) { return ++seen < 3; });
    QCOMPARE(seen, 3);
}

void TestHtmlScan::edits_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("inserted");
    // Whether the rescan must stop before the end of the text.
    QTest::addColumn<bool>("local");
    const QString p = page(40);
    const QString commented = QStringLiteral("<!-- open\n") + p;
    QTest::newRow("typing in text") << p << 10 << 0 << "x" << true;
    QTest::newRow("typing a line break") << p << 10 << 0 << "\n" << true;
    QTest::newRow("opening a comment to the end") << p << 0 << 0 << "<!--" << false;
    QTest::newRow("closing it again") << commented << 9 << 0 << "-->" << false;
    QTest::newRow("typing inside the open comment") << commented << 200 << 0 << "y" << true;
    QTest::newRow("deleting the comment opener") << commented << 0 << 4 << "" << false;
    QTest::newRow("opening a quote") << p << 3 << 0 << "a='" << false;
    QTest::newRow("joining two lines") << p << int(p.indexOf(u'\n')) << 1 << "" << true;
    QTest::newRow("breaking a tag over two lines") << p << 3 << 0 << "\n" << true;
    QTest::newRow("replacing across lines") << p << 20 << 60 << "<a\nb=\"" << true;
    const QString script = QStringLiteral("<p>\n<script>\nvar a = 1;\n</script>\n") + p;
    QTest::newRow("breaking the script end tag") << script << 31 << 1 << "" << false;
    QTest::newRow("typing in script") << script << 17 << 0 << "<" << true;
    // The new comment takes in the later "<!--" as contents. The line "y" started in a comment
    // before and still does, so the rescan can stop there.
    QTest::newRow("comment opened inside a later comment")
        << QStringLiteral("a\n<!-- x\ny\nz -->\nw\n") << 0 << 0 << "<!--" << true;
    // "<b>" holds no line break, so lastIndexOf gives -1 in the check and local has to be false.
    QTest::newRow("everything replaced")
        << commented << 0 << int(commented.size()) << "<b>" << false;
    QTest::newRow("appending at the end") << p << int(p.size()) << 0 << "<!-- tail\n" << false;
    QTest::newRow("opening a cdata section") << p << 0 << 0 << "<![CDATA[" << false;
    QTest::newRow("opening a textarea") << p << 0 << 0 << "<textarea>" << false;
    const QString titled = QStringLiteral("<title>\n") + p + QStringLiteral("</title>\n<p>\n");
    // The whole page turns from title contents into markup, but after the old end tag both
    // versions are in text, so the rescan can stop before the last line break.
    QTest::newRow("closing a title early") << titled << 8 << 0 << "</title>" << true;
}

void TestHtmlScan::edits() {
    QFETCH(QString, before);
    QFETCH(int, from);
    QFETCH(int, removed);
    QFETCH(QString, inserted);
    QFETCH(bool, local);
    LineStates kept;
    kept.reset(before);
    const QString after = QString(before).replace(from, removed, inserted);
    const int end = kept.update(after, from, removed, int(inserted.size()));
    QVERIFY(!kept.pending());
    LineStates fresh;
    fresh.reset(after);
    QCOMPARE(runs_of(kept), runs_of(fresh));
    // update returns how far the rescan went. Stopping short of the last line break counts as
    // local; reaching it counts as a rescan to the end.
    QCOMPARE(end < after.lastIndexOf(u'\n'), local);
}

// The second edit's offsets count in the text that the first edit made. page(60) has 1960
// characters and a slice gets a budget of 100, so 1200 and 1500 lie far past the paused scan,
// while 4 and 40 lie in what it has already covered.
void TestHtmlScan::edits_while_catching_up_data() {
    QTest::addColumn<QString>("before");
    // Two edits, the second made while the scan after the first is still paused: from,
    // removed, inserted each.
    QTest::addColumn<int>("from1");
    QTest::addColumn<int>("removed1");
    QTest::addColumn<QString>("inserted1");
    QTest::addColumn<int>("from2");
    QTest::addColumn<int>("removed2");
    QTest::addColumn<QString>("inserted2");
    const QString p = page(60);
    QTest::newRow("open a comment, type behind the frontier")
        << p << 0 << 0 << "<!--" << 1500 << 0 << "x";
    QTest::newRow("open a comment, type before the frontier")
        << p << 0 << 0 << "<!--" << 40 << 0 << "x";
    QTest::newRow("open a comment, close it at once") << p << 0 << 0 << "<!--" << 4 << 0 << "-->";
    QTest::newRow("open a comment, remove the opener") << p << 107 << 0 << "<!--" << 107 << 4 << "";
    QTest::newRow("open a quote, delete far behind") << p << 3 << 0 << "a='" << 1200 << 300 << "";
    QTest::newRow("two comments opened") << p << 900 << 0 << "<!--" << 10 << 0 << "<!--";
}

void TestHtmlScan::edits_while_catching_up() {
    QFETCH(QString, before);
    QFETCH(int, from1);
    QFETCH(int, removed1);
    QFETCH(QString, inserted1);
    QFETCH(int, from2);
    QFETCH(int, removed2);
    QFETCH(QString, inserted2);
    LineStates kept;
    kept.reset(before);
    const QString middle = QString(before).replace(from1, removed1, inserted1);
    kept.update(middle, from1, removed1, int(inserted1.size()), 100);
    // Without a scan left unfinished here the second edit would test nothing beyond what edits()
    // does, so a row has to change states over more than one budget's worth of text.
    QVERIFY(kept.pending());
    const QString after = QString(middle).replace(from2, removed2, inserted2);
    kept.update(after, from2, removed2, int(inserted2.size()), 100);
    // What is asked for is right at once; the rest comes in slices.
    kept.ensure(after, 700);
    LineStates fresh;
    fresh.reset(after);
    QVERIFY(kept.frontier() < 0 || kept.frontier() > 700);
    // The step relies on a line break after offset 700: a failed search gives -1, which would set
    // line back to 0 and start the loop over. The rows keep well over 700 characters of page
    // lines.
    for (int line = 0; line <= 700; line = int(after.indexOf(u'\n', line)) + 1) {
        QCOMPARE(state_name(kept.at(line)), state_name(fresh.at(line)));
    }
    while (kept.pending()) {
        kept.resume(after, 100);
    }
    QCOMPARE(runs_of(kept), runs_of(fresh));
}

// Edits of the pieces that change states most, at random places with random scan budgets:
// whatever was asked for is right at once, and the runs end as a fresh pass makes them.
void TestHtmlScan::many_random_edits() {
    const QStringList pieces = {"<!--",      "-->",        "\"",       "'",        "<script>",
                                "</script>", "\n",         "<a href=", ">",        "x\n",
                                "<",         "<style>",    "</style>", "&amp;",    "<![CDATA[",
                                "]]>",       "<textarea>", "<title>",  "</title>", "</textarea>"};
    QRandomGenerator random(1234);
    QString text = page(30);
    LineStates kept;
    kept.reset(text);
    for (int i = 0; i < 400; ++i) {
        // The bound is one more than the size, so that an edit can also append at the very end,
        // and it stays positive should the text become empty.
        const int from = int(random.bounded(int(text.size()) + 1));
        const int removed =
            random.bounded(4) == 0 ? std::min(int(random.bounded(40)), int(text.size()) - from) : 0;
        const QString inserted = pieces[random.bounded(int(pieces.size()))];
        text.replace(from, removed, inserted);
        const int budget = random.bounded(3) == 0 ? -1 : 10 + int(random.bounded(200));
        kept.update(text, from, removed, int(inserted.size()), budget);
        const int asked = int(random.bounded(int(text.size()) + 1));
        kept.ensure(text, asked);
        LineStates fresh;
        fresh.reset(text);
        for (int line = 0; line <= asked && line <= text.size();) {
            QCOMPARE(state_name(kept.at(line)), state_name(fresh.at(line)));
            const qsizetype nl = text.indexOf(u'\n', line);
            if (nl < 0) {
                break;
            }
            line = int(nl) + 1;
        }
        // Only about one round in five lets the scan finish, so most edits land on states that are
        // still being caught up. The runs are compared just here, since before the end they may
        // still hold stretches from before the edits; the loop above checks only line starts up to
        // the offset asked for.
        if (random.bounded(5) == 0) {
            while (kept.pending()) {
                kept.resume(text, 50);
            }
            QCOMPARE(runs_of(kept), runs_of(fresh));
        }
    }
}

// No application object is made, as these tests work on strings alone. A test that needs an event
// loop or a widget would need QTEST_MAIN instead.
QTEST_APPLESS_MAIN(TestHtmlScan)
#include "test_html_scan.moc"
