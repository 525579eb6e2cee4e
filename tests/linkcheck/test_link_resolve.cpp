// Links resolved as a browser resolves them: against the page and its base, the clean-up
// before parsing, schemes, and local paths as the bytes that name files.

#include <QtTest>

#include "linkcheck/link_resolve.h"

using namespace kalvane::links;

namespace {

// Gives the word that opens an expected target in the table. A value outside the four cases falls
// through to "?", which matches no row, so the test fails.
QString kind_text(TargetKind k) {
    switch (k) {
        case TargetKind::Local:
            return QStringLiteral("local");
        case TargetKind::External:
            return QStringLiteral("external");
        case TargetKind::Unsafe:
            return QStringLiteral("unsafe");
        case TargetKind::Drive:
            return QStringLiteral("drive");
    }
    return QStringLiteral("?");
}

// "local /path #fragment" with the path's bytes shown escaped where they are not ASCII, or
// "external scheme".
QString target_text(const Target& t) {
    QString out = kind_text(t.kind);
    if (t.kind == TargetKind::Local) {
        // The listed characters, the blank among them, stay readable. A percent sign is not
        // listed, so a real one in a file name shows as "%25" and cannot be confused with an
        // escaped byte such as "%E9".
        out += u' ' + QString::fromLatin1(t.path.toPercentEncoding("/~!$&'()*+,;=:@ "));
        // Tests the flag and not the text, so "a.html#" shows a bare " #" and stays distinct from
        // a link without a fragment.
        if (t.has_fragment) {
            out += QStringLiteral(" #") + t.fragment;
            // The raw spelling is added only where decoding changed it, so most rows need not
            // mention it.
            if (t.written_fragment != t.fragment) {
                out += QStringLiteral(" (") + t.written_fragment + u')';
            }
        }
        if (!t.relative) {
            out += QStringLiteral(" absolute");
        }
    } else {
        // For a drive the scheme field holds the letter, so "C:\pages\a.html" reads "drive c".
        out += u' ' + t.scheme;
    }
    return out;
}

}  // namespace

class LinkResolveTest : public QObject {
    Q_OBJECT
  private slots:
    // Most rows resolve against one page two folders deep, /site/sub/page.html. The rows on web
    // and file bases near the end bring their own.
    void resolve_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("target");
        const QString page = QStringLiteral("file:///site/sub/page.html");
        QTest::newRow("same folder") << page << "a.html"
                                     << "local /site/sub/a.html";
        QTest::newRow("up") << page << "../a.html"
                            << "local /site/a.html";
        QTest::newRow("dots inside") << page << "./x/../b.html"
                                     << "local /site/sub/b.html";
        // Four steps up from a folder only two deep: the surplus ones are ignored and the path
        // stays at the root.
        QTest::newRow("above the root stops there") << page << "../../../../a.html"
                                                    << "local /a.html";
        QTest::newRow("root relative") << page << "/img/a.gif"
                                       << "local /img/a.gif";
        // The query is no part of a file name, so it is cut off before the path is looked at.
        QTest::newRow("query dropped") << page << "a.html?x=1&y=%41"
                                       << "local /site/sub/a.html";
        QTest::newRow("query and fragment") << page << "a.html?x=1#part"
                                            << "local /site/sub/a.html #part";
        QTest::newRow("fragment only") << page << "#top"
                                       << "local /site/sub/page.html #top";
        QTest::newRow("empty fragment") << page << "a.html#"
                                        << "local /site/sub/a.html #";
        // Both forms are kept: the decoded fragment, and in parentheses the one written in the
        // link.
        QTest::newRow("fragment decoded")
            << page << "#caf%C3%A9"
            << QString::fromUtf8("local /site/sub/page.html #caf\xC3\xA9 (caf%C3%A9)");
        QTest::newRow("escaped UTF-8") << page << "caf%C3%A9.html"
                                       << "local /site/sub/caf%C3%A9.html";
        QTest::newRow("raw non-ASCII is UTF-8")
            << page << QString::fromUtf8("caf\xC3\xA9.html") << "local /site/sub/caf%C3%A9.html";
        // The path is bytes, not text. A lone E9 is not valid UTF-8, yet it must survive
        // unchanged, since a file may bear that name; going through a QString would turn it into
        // U+FFFD.
        QTest::newRow("escaped byte that is not UTF-8") << page << "%E9t%E9.html"
                                                        << "local /site/sub/%E9t%E9.html";
        QTest::newRow("blank") << page << "a%20b.html"
                               << "local /site/sub/a b.html";
        QTest::newRow("raw blank") << page << "a b.html"
                                   << "local /site/sub/a b.html";
        // "%.h" is no valid escape, so the percent sign stands for itself; the expected "%25" is
        // only how target_text shows it.
        QTest::newRow("lone percent") << page << "100%.html"
                                      << "local /site/sub/100%25.html";
        QTest::newRow("backslashes") << page << "..\\img\\a.gif"
                                     << "local /site/img/a.gif";
        // Backslashes turn into slashes only ahead of the "#"; the fragment keeps them.
        QTest::newRow("backslash in the fragment stays") << page << "a.html#x\\y"
                                                         << "local /site/sub/a.html #x\\y";
        // Blanks and breaks at the ends are trimmed, and tabs and line breaks inside are removed,
        // leaving "a.html". A blank inside stays, as the "raw blank" row shows.
        QTest::newRow("blanks and line breaks") << page << " \n a\n.ht\tml \r\n"
                                                << "local /site/sub/a.html";
        // Only a link that spells out the file scheme is marked absolute; "/img/a.gif" above still
        // counts as relative.
        QTest::newRow("file URL") << page << "file:///site/x.html"
                                  << "local /site/x.html absolute";
        QTest::newRow("file URL of localhost") << page << "FILE://localhost/x.html"
                                               << "local /x.html absolute";
        QTest::newRow("file URL of another machine") << page << "file://server/x.html"
                                                     << "external file";
        // Two leading slashes start a host name, and the scheme comes from the base, so the result
        // is "file" on another machine and not a local path /server/x.html.
        QTest::newRow("network path") << page << "//server/x.html"
                                      << "external file";
        QTest::newRow("http") << page << "http://example.com/a"
                              << "external http";
        QTest::newRow("https") << page << "HTTPS://example.com/a"
                               << "external https";
        QTest::newRow("ftp") << page << "ftp://example.com/a"
                             << "external ftp";
        QTest::newRow("mailto") << page << "mailto:me@example.com"
                                << "external mailto";
        QTest::newRow("tel") << page << "tel:+4912345"
                             << "external tel";
        QTest::newRow("data") << page << "data:image/gif;base64,R0lG"
                              << "external data";
        // The leading blank and the mixed case must not hide the scheme: it is trimmed and lowered
        // before it is classified.
        QTest::newRow("javascript") << page << " JavaScript:void(0)"
                                    << "unsafe javascript";
        QTest::newRow("vbscript") << page << "vbscript:x"
                                  << "unsafe vbscript";
        // A single letter before the colon is read as a drive and not as a URL scheme, and is
        // given in lower case.
        QTest::newRow("drive letter") << page << "C:\\pages\\a.html"
                                      << "drive c";
        QTest::newRow("relative under a web base") << "http://example.com/dir/"
                                                   << "a.html"
                                                   << "external http";
        QTest::newRow("relative under a file base") << "file:///site/img/"
                                                    << "a.gif#x"
                                                    << "local /site/img/a.gif #x";
        // A lone surrogate has no UTF-8 form, so it becomes U+FFFD, whose bytes are EF BF BD. The
        // original byte is not restored, unlike the escaped %E9 above.
        QTest::newRow("invalid byte of the page's text reads as U+FFFD")
            << page << QString::fromUtf16(u"a\xDCE9.html") << "local /site/sub/a%EF%BF%BD.html";
    }

    void resolve() {
        QFETCH(QString, base);
        QFETCH(QString, link);
        QFETCH(QString, target);
        QCOMPARE(target_text(resolve_link(link, QUrl(base))), target);
    }

    // has_base is a column of its own because a missing base and an empty one are different
    // inputs, though both leave the page's own address as the base.
    void base_data() {
        QTest::addColumn<bool>("has_base");
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("base");
        QTest::newRow("none") << false << ""
                              << "file:///site/sub/page.html";
        QTest::newRow("relative") << true << "../img/"
                                  << "file:///site/img/";
        QTest::newRow("empty") << true << ""
                               << "file:///site/sub/page.html";
        QTest::newRow("web") << true << "http://example.com/x/"
                             << "http://example.com/x/";
        // The base goes through the same clean-up as a link, so backslashes work as slashes here
        // too.
        QTest::newRow("backslash") << true << "..\\img\\"
                                   << "file:///site/img/";
    }

    void base() {
        QFETCH(bool, has_base);
        QFETCH(QString, href);
        QFETCH(QString, base);
        const QUrl page = file_url("/site/sub/page.html");
        QCOMPARE(document_base(page, has_base, href).toString(), base);
    }

    void file_urls_keep_bytes() {
        // The name holds valid UTF-8, a lone E9, and "#", "?" and "%", which would cut or alter
        // the path if file_url left them bare. The empty link resolves to the page itself, so the
        // path must come back byte for byte. In a C++ literal a hex digit right after an escape
        // would be read into it.
        const QByteArray path("/s/caf\xC3\xA9 \xE9#?%.html");
        const Target t = resolve_link(QStringLiteral(""), file_url(path));
        QCOMPARE(t.path, path);
    }

    // The folder counts as inside itself. A match has to end at a slash: "/site2/a.html" starts
    // with the same five characters as "/site" but lies elsewhere. The root is the special case,
    // as it already ends in its slash.
    void inside() {
        QVERIFY(inside_folder("/site", "/site"));
        QVERIFY(inside_folder("/site/a.html", "/site"));
        QVERIFY(!inside_folder("/site2/a.html", "/site"));
        QVERIFY(!inside_folder("/a.html", "/site"));
        QVERIFY(inside_folder("/a.html", "/"));
    }
};

// This file has its own main(), so it must be built as a separate program from the extraction
// tests.
QTEST_MAIN(LinkResolveTest)
#include "test_link_resolve.moc"
