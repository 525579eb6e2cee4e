/*
 * Checks the cross-reference report from its smallest part to its finished text: padding, the
 * sorted name list, the search for many names at once, and then the report itself. Most slots come
 * in pairs, where a _data slot fills a table and its partner runs once per row. For the report
 * rows a made-up folder goes through scan_folder into cross_reference_scan, xref_report turns the
 * result into text, and lines_of cuts that text up for comparison. No disk is touched, because the
 * pages reach the scan through a callback that answers from memory.
 */
#include <QRandomGenerator>
#include <QtTest>

#include "tools/cross_reference_report.h"

using namespace kalvane;

namespace {

// The report's lines without their CR LF ends; fails when a line ends otherwise.
QStringList lines_of(const QString& report) {
    // A malformed report comes back as a one-line marker instead of an assertion, so the caller's
    // QCOMPARE fails and prints the marker as the reason.
    if (!report.endsWith(QLatin1String("\r\n")))
        return {QStringLiteral("<report does not end in CR LF>")};
    // The last CR LF goes first, since split would otherwise add an empty line after it that no
    // expected list holds.
    QStringList lines = report.chopped(2).split(QLatin1String("\r\n"));
    for (const QString& line : lines) {
        // The split has used up all proper pairs, so a CR or LF still inside a line stood alone.
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')))
            return {QStringLiteral("<stray line break>")};
    }
    return lines;
}

const QString kHeading = QStringLiteral("Resource File                 |  References");
const QString kRule = QString(61, QLatin1Char('_'));

// A name in the report's 30-character column.
QString col(const QString& name) {
    // A name of 30 or more characters gets no blanks; max keeps the count from going negative.
    // "a.html" has 6 characters and gets 24.
    return name + QString(std::max(0, 30 - int(name.size())), QLatin1Char(' '));
}

// A folder as name -> content; a null content cannot be read, kTooLarge is over the size limit.
using Folder = QList<QPair<QString, QByteArray>>;
// scan_folder knows this mark by comparing content, so no row may use the same text as ordinary
// page content.
const QByteArray kTooLarge = "<too large>";

// Splits a folder into what the scan takes: all names, the names of the pages, and a reader that
// gives a page's bytes. Names should be unique within a folder, because content keeps one entry
// per name.
XrefResult scan_folder(const Folder& folder) {
    QStringList files;
    QStringList pages;
    QMap<QString, QByteArray> content;
    for (const auto& [name, bytes] : folder) {
        files << name;
        // Matches ".htm" anywhere in the name and in any letter case, so "a.html" and "B.HTM" are
        // pages. "~temp0.htm" is passed on as a page too, which leaves it to the scan to skip
        // tilde names.
        if (name.contains(QLatin1String(".htm"), Qt::CaseInsensitive))
            pages << name;
        content[name] = bytes;
    }
    // The reader has three answers: too_large set, bytes filled in, or an untouched XrefPage for
    // null content, which the report counts as a page that could not be read. An empty but
    // non-null content still counts as read.
    return cross_reference_scan(files, pages, [&](const QString& page) {
        XrefPage p;
        if (content.value(page) == kTooLarge)
            p.too_large = true;
        else if (!content.value(page).isNull())
            p.bytes = content.value(page);
        return p;
    });
}

}  // namespace

// Lets Folder be a column of a test table. The macro specialises a Qt template, so it has to stand
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Folder)

class TestCrossReferenceReport : public QObject {
    Q_OBJECT
  private slots:
    void pad_right_data() {
        QTest::addColumn<QString>("s");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("padded");
        QTest::newRow("short") << "logo.gif" << 12 << "logo.gif    ";
        QTest::newRow("exact") << "abc" << 3 << "abc";
        QTest::newRow("longer is not cut") << "abcdef" << 3 << "abcdef";
        QTest::newRow("empty") << "" << 2 << "  ";
    }
    void pad_right() {
        QFETCH(QString, s);
        QFETCH(int, n);
        QFETCH(QString, padded);
        // The qualifier is needed: inside the class the plain name finds this slot, which takes no
        // arguments, and the call would not compile.
        QCOMPARE(kalvane::pad_right(s, n), padded);
    }

    void name_list_data() {
        QTest::addColumn<QStringList>("listing");
        QTest::addColumn<QStringList>("lower");
        QTest::addColumn<QStringList>("listed");
        // The order comes from the lower-cased names: "1" (0x31), "_" (0x5F), then letters from
        // 0x61. Sorting the listed names instead would put "Beta.jpg" and "Zeta.GIF" before "_x",
        // as capitals have lower codes than the underscore.
        QTest::newRow("lower-cased and sorted by code")
            << QStringList{"Zeta.GIF", "alpha.htm", "Beta.jpg", "_x", "1.png"}
            << QStringList{"1.png", "_x", "alpha.htm", "beta.jpg", "zeta.gif"}
            << QStringList{"1.png", "_x", "alpha.htm", "Beta.jpg", "Zeta.GIF"};
        QTest::newRow("tilde names left out")
            << QStringList{"~temp0.htm", "a.htm", "~Table - All Files.txt", "b~.gif"}
            << QStringList{"a.htm", "b~.gif"} << QStringList{"a.htm", "b~.gif"};
        // All three lower-case to "logo.gif", so the listed spelling breaks the tie by code:
        // "LOGO" before "Logo" before "logo".
        QTest::newRow("names equal after lower-casing keep the listed order by name")
            << QStringList{"logo.gif", "LOGO.gif", "Logo.gif"}
            << QStringList{"logo.gif", "logo.gif", "logo.gif"}
            << QStringList{"LOGO.gif", "Logo.gif", "logo.gif"};
        QTest::newRow("non-ASCII letters by the toolkit's rules")
            << QStringList{"Ärger.gif", "Zz.gif"} << QStringList{"zz.gif", "ärger.gif"}
            << QStringList{"Zz.gif", "Ärger.gif"};
    }
    void name_list() {
        QFETCH(QStringList, listing);
        QFETCH(QStringList, lower);
        QFETCH(QStringList, listed);
        QStringList got_lower;
        QStringList got_listed;
        for (const XrefName& n : xref_names(listing)) {
            got_lower << n.lower;
            got_listed << n.listed;
        }
        QCOMPARE(got_lower, lower);
        QCOMPARE(got_listed, listed);
    }

    // The found column holds indices into names, in ascending order.
    void matcher_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("found");
        QTest::newRow("substring of another name counts too")
            << QStringList{"a.gif", "ba.gif"} << "<img src=\"BA.GIF\">" << QList<int>{0, 1};
        QTest::newRow("only the shorter one")
            << QStringList{"a.gif", "ba.gif"} << "see a.gif" << QList<int>{0};
        // "aa" and "aaa" occur several times in each run of four letters, yet each index is
        // expected once.
        QTest::newRow("overlapping and repeated")
            << QStringList{"aa", "aaa", "b"} << "aaaa aaaa" << QList<int>{0, 1};
        // In "ushers" the name "she" ends where "he" ends, and "hers" starts inside "she". One
        // pass has to report all three, and "his" not at all.
        QTest::newRow("failure links across names")
            << QStringList{"he", "she", "his", "hers"} << "ushers" << QList<int>{0, 1, 3};
        // After "abc" the search stands inside "abcx". The next shorter suffix, "bc", begins "bcy"
        // but is no name itself, so "c" turns up only if the walk goes on past it.
        QTest::newRow("a name found only through a chain of shorter suffixes")
            << QStringList{"abcx", "bcy", "c"} << "abc" << QList<int>{2};
        QTest::newRow("path before the name")
            << QStringList{"logo.gif"} << "<IMG SRC=\"images/Logo.Gif\">" << QList<int>{0};
        QTest::newRow("nothing") << QStringList{"x.gif"} << "no pictures here" << QList<int>{};
        QTest::newRow("empty text") << QStringList{"x.gif"} << "" << QList<int>{};
        QTest::newRow("same name twice is found twice")
            << QStringList{"a.gif", "a.gif"} << "a.gif" << QList<int>{0, 1};
        QTest::newRow("non-ASCII page and name")
            << QStringList{"ärger.gif", "été.htm"} << "<A HREF=\"ÄRGER.GIF\">ÉTÉ</A>"
            << QList<int>{0};
        // Lower-casing makes this text longer than the original. The second name, further on,
        // shows that the search stays in step after the extra character.
        QTest::newRow("dotted capital I lower-cases to two characters")
            << QStringList{QString::fromUtf8("i\u0307stanbul.htm"), "x.htm"}
            << QString::fromUtf8("\u0130STANBUL.HTM x.HTM") << QList<int>{0, 1};
        QTest::newRow("letters outside the basic plane")
            << QStringList{QString::fromUtf8("\U00010428.gif")}
            << QString::fromUtf8("<img src=\"\U00010400.GIF\">") << QList<int>{0};
    }
    void matcher() {
        QFETCH(QStringList, names);
        QFETCH(QString, text);
        QFETCH(QList<int>, found);
        // The full table and the failure-link walk must agree.
        for (const qsizetype limit : {MultiNameMatcher::kDenseLimit, qsizetype(0)}) {
            // A limit of 0 forces the failure-link walk, while the default limit gives the full
            // table for names as few as these. The next check makes sure that both forms are
            // really run.
            MultiNameMatcher m(names, limit);
            QCOMPARE(m.dense(), limit != 0);
            std::vector<int> hits;
            m.find_in(text, hits);
            // The order in which hits arrive is not part of what is tested, so they are sorted
            // before the comparison.
            std::sort(hits.begin(), hits.end());
            QCOMPARE(QList<int>(hits.begin(), hits.end()), found);
            // The same text as a page's bytes, and once more: nothing left over from before.
            m.find_in_page(text.toUtf8(), hits);
            hits.clear();
            m.find_in_page(text.toUtf8(), hits);
            std::sort(hits.begin(), hits.end());
            QCOMPARE(QList<int>(hits.begin(), hits.end()), found);
        }
    }

    // Random names and texts over a small alphabet, against the plain substring test.
    void matcher_agrees_with_substring_search() {
        // The fixed seed gives the same names and texts on each run, so a failing round can be
        // repeated.
        QRandomGenerator rng(12);
        // Few letters make overlaps and repeated names common. The capitals exercise lower-casing,
        // and "é" takes two bytes in UTF-8.
        const QString alphabet = QStringLiteral("abAB.é");
        auto word = [&](int max) {
            QString w;
            // bounded(max) yields 0 to max - 1, so a word has 1 to max letters and no name is
            // empty.
            const int n = 1 + int(rng.bounded(max));
            for (int i = 0; i < n; ++i)
                w += alphabet[int(rng.bounded(int(alphabet.size())))];
            return w;
        };
        // Short texts, so that a name missed at one place is not found at another.
        for (int round = 0; round < 400; ++round) {
            QStringList names;
            const int count = 1 + int(rng.bounded(12));
            for (int i = 0; i < count; ++i)
                names << word(5).toLower();
            const QString text = word(round % 2 ? 10 : 60);
            const QString lowered = text.toLower();
            // The expected answer tests each name on its own with contains. A name drawn twice
            // gives both of its indices, as the matcher should.
            QList<int> expected;
            for (int i = 0; i < names.size(); ++i) {
                if (lowered.contains(names[i]))
                    expected << i;
            }
            for (const qsizetype limit : {MultiNameMatcher::kDenseLimit, qsizetype(0)}) {
                MultiNameMatcher m(names, limit);
                std::vector<int> hits;
                m.find_in_page(text.toUtf8(), hits);
                std::sort(hits.begin(), hits.end());
                QCOMPARE(QList<int>(hits.begin(), hits.end()), expected);
            }
        }
    }

    void report_data() {
        QTest::addColumn<Folder>("folder");
        QTest::addColumn<bool>("only_unreferenced");
        QTest::addColumn<QStringList>("lines");
        // index.htm links to itself, and that counts as a reference: it is missing from the unused
        // files below.
        const Folder example{{"index.htm", "<a href=\"index.htm\"><img src=\"logo.gif\"></a>"},
                             {"logo.gif", "GIF89a"},
                             {"spare.gif", "GIF89a"}};
        QTest::newRow("the example, all files")
            << example << false
            << QStringList{kHeading, kRule, "index.htm" + QString(21, ' ') + "|  index.htm",
                           "logo.gif" + QString(22, ' ') + "|  index.htm",
                           "spare.gif" + QString(21, ' ') + "|  *** None ***"};
        QTest::newRow("the example, unused files")
            << example << true
            << QStringList{kHeading, kRule, "spare.gif" + QString(21, ' ') + "|  *** None ***"};
        // The first column shows names in lower case, while the pages keep their listed spelling.
        // B.HTM stands before a.html in the joined list although the rows run the other way round.
        QTest::newRow("pages in listed case, joined by commas")
            << Folder{{"B.HTM", "pic.gif"}, {"a.html", "PIC.GIF"}, {"Pic.gif", ""}} << false
            << QStringList{kHeading, kRule, col("a.html") + "|  *** None ***",
                           col("b.htm") + "|  *** None ***", col("pic.gif") + "|  B.HTM,a.html"};
        // 34 characters, so the bar follows at once; the 29-character name beside it gets a single
        // blank.
        const QString long_name = QString(30, 'x') + ".gif";
        QTest::newRow("long names get no blanks")
            << Folder{{long_name, "GIF89a"}, {QString(29, 'y'), "?"}} << false
            << QStringList{kHeading, kRule, long_name + "|  *** None ***",
                           QString(29, 'y') + " |  *** None ***"};
        // The tilde page does name a.gif, but as it is not searched, a.gif stays without a
        // reference.
        QTest::newRow("tilde files neither listed nor searched")
            << Folder{{"~temp0.htm", "a.gif"}, {"a.gif", ""}} << false
            << QStringList{kHeading, kRule, col("a.gif") + "|  *** None ***"};
        QTest::newRow("empty folder") << Folder{} << false << QStringList{kHeading, kRule};
        // a.htm is referenced by b.htm and so drops out of this table of unused files, yet it is
        // still named below it. c.htm appears in both places, since an unread page is also a file
        // nobody refers to.
        QTest::newRow("unreadable pages after the table")
            << Folder{{"a.htm", QByteArray()}, {"b.htm", "a.htm"}, {"c.htm", QByteArray()}} << true
            << QStringList{kHeading,
                           kRule,
                           col("b.htm") + "|  *** None ***",
                           col("c.htm") + "|  *** None ***",
                           "",
                           "Pages that could not be read:",
                           "a.htm",
                           "c.htm"};
        QTest::newRow("pages over the size limit are named so")
            << Folder{{"a.htm", kTooLarge}, {"b.htm", QByteArray()}, {"c.htm", "b.htm"}} << false
            << QStringList{kHeading,
                           kRule,
                           col("a.htm") + "|  *** None ***",
                           col("b.htm") + "|  c.htm",
                           col("c.htm") + "|  *** None ***",
                           "",
                           "Pages that could not be read:",
                           "a.htm (too large)",
                           "b.htm"};
        // The page holds the single byte C4, a capital "Ä" in Windows-1252, while the file name is
        // written in UTF-8 with a small "ä". They meet after decoding and lower-casing, so the
        // picture is not among the unused files.
        QTest::newRow("windows-1252 page")
            << Folder{{"a.htm", "<img src=\"\xC4rger.gif\">"}, {"\xC3\xA4rger.gif", ""}} << true
            << QStringList{kHeading, kRule, col("a.htm") + "|  *** None ***"};
    }
    void report() {
        QFETCH(Folder, folder);
        QFETCH(bool, only_unreferenced);
        QFETCH(QStringList, lines);
        QCOMPARE(lines_of(xref_report(scan_folder(folder), only_unreferenced)), lines);
    }

    void many_files_are_all_listed() {
        Folder folder;
        // Padding the number to four digits makes name order equal to number order, and
        // "index.htm" sorts before every "pic". Hence entry 1 is pic0000.gif, entry 2 is
        // pic0001.gif, which no page names, and the last is pic0699.gif.
        for (int i = 0; i < 700; ++i)
            folder.append(qMakePair(QStringLiteral("pic%1.gif").arg(i, 4, 10, QLatin1Char('0')),
                                    QByteArray("x")));
        folder.append(
            qMakePair(QStringLiteral("index.htm"), QByteArray("pic0699.gif pic0000.gif")));
        const XrefResult r = scan_folder(folder);
        QCOMPARE(int(r.entries.size()), 701);
        QCOMPARE(r.entries.front().name, QStringLiteral("index.htm"));
        QCOMPARE(r.entries[1].pages, QStringList{"index.htm"});
        QCOMPARE(r.entries.back().name, QStringLiteral("pic0699.gif"));
        QCOMPARE(r.entries.back().pages, QStringList{"index.htm"});
        QCOMPARE(r.entries[2].pages, QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestCrossReferenceReport)
#include "test_cross_reference_report.moc"
