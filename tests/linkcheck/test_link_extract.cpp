// The links of a page and of a style sheet: which attributes count, what the scanner keeps out
// (comments, scripts, textarea and title text, CDATA), their places, references in values,
// srcset, refresh, url() and @import, base and anchors.

#include <QtTest>

#include "linkcheck/link_extract.h"

using namespace kalvane::links;

namespace {

// Flattens the links into one string, so that a failing comparison shows order, place, attribute
// and URL at once. Entries are joined with a bar and a link flagged as a style sheet ends in " *".
// An empty list gives an empty string, which is what the rows without links expect.
QString links_text(const std::vector<FoundLink>& links) {
    QStringList out;
    for (const FoundLink& l : links) {
        // The three strings go into one arg call, which fills their markers together. Chained
        // calls would take a URL holding something like "%4" for a marker and change it.
        out << QStringLiteral("%1:%2 %3 %4%5")
                   .arg(l.line)
                   .arg(l.column)
                   .arg(attr_name(l.attr), l.url, l.style_sheet ? QStringLiteral(" *") : QString());
    }
    return out.join(u'|');
}

}  // namespace

// Qt Test runs the private slots as tests, apart from those ending in _data, which fill the table
// for the slot of the same name. The column names there must match the QFETCH names.
class LinkExtractTest : public QObject {
    Q_OBJECT
  private slots:
    void page_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("links");
        // The place is the first character of the value, not of the attribute: the tag start,
        // name, equals sign and quote take columns 1 to 9, so the value is at 10.
        QTest::newRow("double quoted href") << "<a href=\"a.html\">x</a>"
                                            << "1:10 href a.html";
        QTest::newRow("single quoted and bare") << "<img src='b.gif'><img src=c.gif alt=x>"
                                                << "1:11 src b.gif|1:27 src c.gif";
        // Blanks around the value are dropped from the URL and the column moves with them: the
        // quote is at 11, the blank at 12, the name at 13.
        QTest::newRow("blanks around = and the value") << "<a href = \" a.html \">"
                                                       << "1:13 href a.html";
        QTest::newRow("upper case") << "<A HREF=\"X.HTML\">"
                                    << "1:10 href X.HTML";
        // The string pieces join without line breaks, so columns run on through them: the video
        // element takes 38 characters, and 13 more lead up to o.swf at 52.
        QTest::newRow("every attribute")
            << "<video poster=p.gif src=v.mp4></video><object data=o.swf></object>"
               "<form action=f.cgi></form><q cite=c.html></q><td background=b.gif>"
               "<img longdesc=d.html usemap=#m>"
            << "1:15 poster p.gif|1:25 src v.mp4|1:52 data o.swf|1:80 action f.cgi|"
               "1:101 cite c.html|1:127 background b.gif|1:147 longdesc d.html|1:161 usemap #m";
        // "&amp;y" is decoded, but "&amp=3" stays as written because the semicolon is missing and
        // an equals sign follows. The column is that of the raw "&#x61;", not of the decoded
        // letter.
        QTest::newRow("references decoded, place of the raw text")
            << "<a href=\"&#x61;.html?x=1&amp;y=2&amp=3\">"
            << "1:10 href a.html?x=1&y=2&amp=3";
        QTest::newRow("reference opening a bare value") << "<a href=&amp;x>"
                                                        << "1:9 href &x";
        QTest::newRow("first of a repeated attribute") << "<a href=one.html href=two.html>"
                                                       << "1:9 href one.html";
        QTest::newRow("empty value names the page itself") << "<a href=\"\">"
                                                           << "";
        QTest::newRow("comment") << "<!-- <a href=\"no.html\"> -->\n<a href=yes.html>"
                                 << "2:9 href yes.html";
        // The tag inside the script's string must not be found, while the src of the script tag
        // itself is an ordinary link.
        QTest::newRow("script text, but its src")
            << "<script src=\"s.js\">document.write('<a href=\"no.html\">')</script>"
            << "1:14 src s.js";
        QTest::newRow("template content counts") << "<template><img src=\"t.gif\"></template>"
                                                 << "1:21 src t.gif";
        QTest::newRow("textarea text is no markup")
            << "<textarea><a href=\"no.html\"></textarea><a href=\"yes.html\">"
            << "1:49 href yes.html";
        // The end tag is recognised in upper case and with a blank before its bracket. Were it
        // missed, the image after it would be lost as title text.
        QTest::newRow("title text is no markup")
            << "<title>a <img src=no.gif></TITLE ><img src=yes.gif>"
            << "1:44 src yes.gif";
        // The lone ">" after "a" does not close the section; only "]]>" does. Ending early would
        // report no.html.
        QTest::newRow("CDATA runs to its end")
            << "<svg><![CDATA[ a > b <a href=\"no.html\"> ]]></svg><a href=\"yes.html\">"
            << "1:59 href yes.html";
        QTest::newRow("declaration") << "<!DOCTYPE html><a href=x.html>"
                                     << "1:24 href x.html";
        QTest::newRow("lines and columns in characters")
            << QString::fromUtf8("<p>\n\n\xF0\x9F\x98\x80\xC3\xA9<img\n  src=\"z.gif\">")
            << "4:8 src z.gif";
        QTest::newRow("value over two lines") << "<img src=\"a\nb.gif\">"
                                              << "1:11 src a\nb.gif";
        // A comma parts candidates only at the end of a URL or after a descriptor. "c.jpg," loses
        // its comma because a blank follows, while "d,e.jpg" keeps the one in its middle.
        QTest::newRow("srcset candidates")
            << "<img srcset=\"a.jpg 1x, b.jpg 2x,c.jpg, d,e.jpg 100w\">"
            << "1:14 srcset a.jpg|1:24 srcset b.jpg|1:33 srcset c.jpg|1:40 srcset d,e.jpg";
        QTest::newRow("refresh with url=")
            << "<meta http-equiv=\"Refresh\" content=\"5; URL='next.html'\">"
            << "1:45 refresh next.html";
        // Here content comes before http-equiv, so whether it holds a link is known only once the
        // whole tag has been read.
        QTest::newRow("refresh without url=")
            << "<meta content=\"0,other.html\" http-equiv=refresh>"
            << "1:18 refresh other.html";
        QTest::newRow("refresh of the page itself") << "<meta http-equiv=refresh content=\"30\">"
                                                    << "";
        QTest::newRow("content of another meta") << "<meta name=x content=\"5; url=no.html\">"
                                                 << "";
        QTest::newRow("style element")
            << "<style>\nbody { background: url(\"bg.gif\") }\n/* url(no.gif) */\n"
               "@import 'x.css';\n</style><p>"
            << "2:25 url() bg.gif|4:10 @import x.css *";
        // The quotes of url() are written as references, so the value must be decoded before it is
        // read as CSS, and the place then traced back to the raw text: "&quot;" fills columns 26
        // to 31, the name starts at 32.
        QTest::newRow("style attribute with a reference")
            << "<p style=\"background:url(&quot;p.gif&quot;)\">"
            << "1:32 url() p.gif";
        // rel is a list of words compared without regard to case, so "alternate StyleSheet" marks
        // the link as a style sheet and "icon" does not.
        QTest::newRow("style sheet link")
            << "<link rel=\"alternate StyleSheet\" href=\"alt.css\"><link rel=icon href=i.ico>"
            << "1:40 href alt.css *|1:69 href i.ico";
    }

    void page() {
        QFETCH(QString, page);
        QFETCH(QString, links);
        QCOMPARE(links_text(page_links(page).links), links);
    }

    // The first base wins and is not itself listed as a link. An id counts as an anchor on any
    // element used here, a name only on the a element; the empty id is skipped and the repeated
    // "start" is kept once.
    void base_and_anchors() {
        const QString page = QStringLiteral(
            "<base href=\"../img/\"><base href=\"no/\">\n"
            "<h1 id=\"top-of-page\">x</h1><a name=\"start\"></a><a name=\"start\"></a>\n"
            "<p name=\"not-an-anchor\" id=''><map name=\"nav\"></map><map id=\"m2\"></map>\n"
            "<!-- <p id=\"hidden\"> --><script>x = '<p id=\"scripted\">';</script>");
        const PageLinks found = page_links(page);
        QVERIFY(found.has_base);
        QCOMPARE(found.base, QStringLiteral("../img/"));
        QVERIFY(found.links.empty());
        // The anchors come out sorted, not in page order: "m2" is last in the page but first here.
        // It is in both sets because it is the id of a map, whereas the map name "nav" is no
        // anchor.
        QCOMPARE(QStringList(found.anchors.begin(), found.anchors.end()),
                 (QStringList{"m2", "start", "top-of-page"}));
        QCOMPARE(QStringList(found.maps.begin(), found.maps.end()), (QStringList{"m2", "nav"}));
        QVERIFY(found.has_anchor(QStringLiteral("start")));
        QVERIFY(!found.has_anchor(QStringLiteral("Start")));
        QVERIFY(!found.has_anchor(QStringLiteral("hidden")));
    }

    // The scanner runs over long pages a stretch at a time; links on either side of and
    // across the stretches' ends are all found in place.
    void long_page() {
        QString page;
        QStringList expected;
        int line = 1;
        // The number in the name makes each link unique, so a link lost, doubled or out of order
        // changes the joined text.
        for (int i = 0; i < 6000; ++i) {
            const QString name = QStringLiteral("p%1.html").arg(i);
            if (i % 7 == 3) {
                // A value and a comment that span a line break.
                page +=
                    QStringLiteral("<a title=\"x\ny\" href=\"%1\"><!-- a\n --></a>\n").arg(name);
                // The break inside the title moves href to the next line, hence line + 1; the rest
                // of the title and the start of href fill columns 1 to 9. The block holds three
                // line breaks, so the counter moves by 3.
                expected << QStringLiteral("%1:10 href %2").arg(line + 1).arg(name);
                line += 3;
            } else {
                page += QStringLiteral("<p>text text text <a href=\"%1\">x</a></p>\n").arg(name);
                expected << QStringLiteral("%1:28 href %2").arg(line).arg(name);
                line += 1;
            }
        }
        // Keeps the page above 196,608 characters; a shorter one could pass without testing the
        // joins between stretches.
        QVERIFY(page.size() > 3 * 64 * 1024);
        QCOMPARE(links_text(page_links(page).links), expected.join(u'|'));
    }

    void cancelled_page_stops() {
        QString page;
        for (int i = 0; i < 20000; ++i) {
            page += QStringLiteral("<a href=\"x.html\">x</a>\n");
        }
        // The flag is set before the call, so even links from the start of the page must not be
        // returned.
        std::atomic_bool cancelled{true};
        QVERIFY(page_links(page, &cancelled).links.empty());
    }

    void sheet_data() {
        QTest::addColumn<QString>("css");
        QTest::addColumn<QString>("links");
        QTest::newRow("url forms") << "a{b:url(x.gif)}c{d:url( 'y.gif' )}e{f:URL(\"z.gif\")}"
                                   << "1:9 url() x.gif|1:26 url() y.gif|1:44 url() z.gif";
        // An import written with url() is reported once, as @import, and not a second time as
        // url().
        QTest::newRow("imports") << "@import \"a.css\" screen;\n@import url(b.css);\n"
                                 << "1:10 @import a.css *|2:13 @import b.css *";
        QTest::newRow("comments and strings are no urls")
            << "/* url(a.gif) */ p { content: \"url(b.gif)\" } q{x:url(c.gif)}"
            << "1:54 url() c.gif";
        QTest::newRow("escapes") << "p{b:url(a\\ b\\28 .gif)}"
                                 << "1:9 url() a b(.gif";
        // A name that merely ends in "url" is another function, and the url() of @namespace names
        // a namespace instead of a file to fetch.
        QTest::newRow("not a url function")
            << "p{b:myurl(a.gif) -url(b.gif)} @namespace svg url(http://x/);"
            << "";
        QTest::newRow("font sources") << "@font-face{src:local(x),url(f.woff2) format(\"woff2\")}"
                                      << "1:29 url() f.woff2";
        QTest::newRow("a string after a rule is no import")
            << "@import \"a.css\"; p{content:'b.css'}"
            << "1:10 @import a.css *";
    }

    void sheet() {
        QFETCH(QString, css);
        QFETCH(QString, links);
        QCOMPARE(links_text(sheet_links(css)), links);
    }

    void references_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("none") << "a.html"
                              << "a.html";
        QTest::newRow("named") << "a&amp;b&lt;&gt;&quot;&apos;"
                               << "a&b<>\"'";
        // Number 0 gives U+FFFD, and 0x80 gives the euro sign, as HTML reads that number by
        // Windows-1252.
        QTest::newRow("numeric") << "&#65;&#x42;&#X43;&#0;&#x80;"
                                 << QString::fromUtf8("ABC\xEF\xBF\xBD\xE2\x82\xAC");
        // Without its semicolon, "&amp" is decoded only where neither an equals sign nor a letter
        // follows, here just at the end.
        QTest::newRow("legacy without ;") << "a?x&amp=1&ampy&amp"
                                          << "a?x&amp=1&ampy&";
        QTest::newRow("unknown stays") << "&foo;&;&#;&"
                                       << "&foo;&;&#;&";
    }

    void references() {
        QFETCH(QString, raw);
        QFETCH(QString, decoded);
        std::vector<int> map;
        QCOMPARE(decode_references(raw, &map), decoded);
        // The map has one entry for each decoded character: "a&amp;b" decodes to three characters
        // and needs three entries. They may repeat but never step back. The cast gives both sides
        // the same signed type for QCOMPARE.
        QCOMPARE(qsizetype(map.size()), decoded.size());
        QVERIFY(std::is_sorted(map.begin(), map.end()));
    }
};

// Supplies main(). The .moc file has to be included below because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_MAIN(LinkExtractTest)
#include "test_link_extract.moc"
