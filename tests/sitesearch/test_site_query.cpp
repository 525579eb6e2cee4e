// The pure parts of the search over a folder: File Types, the matches and edits of one text,
// and the lines the result list and the replace plan show.

#include <QtTest>

#include "sitesearch/find_in_files.h"
#include "sitesearch/match_lines.h"
#include "sitesearch/replace_in_files.h"
#include "sitesearch/site_query.h"

using namespace kalvane;

namespace {

// Writes each span as start+length, so two matches of two characters at 0 and 2 read "0+2 2+2". An
// empty list gives an empty string. A failing comparison then shows the positions as readable
// text.
QString spans_of(const std::vector<Span>& spans) {
    QStringList out;
    for (const Span& s : spans) {
        out << QStringLiteral("%1+%2").arg(s.start).arg(s.length);
    }
    return out.join(u' ');
}

// Only the search side is filled in. Tests that make edits set replacing and replacement on the
// returned query before they build a matcher from it.
SiteQuery query(const QString& search, bool regex, bool match_case = false,
                bool whole_word = false) {
    SiteQuery q;
    q.search = search;
    q.regex = regex;
    q.match_case = match_case;
    q.whole_word = whole_word;
    return q;
}

// A shown line with its marks in brackets, cuts as "...".
QString marked(const ShownLine& s) {
    QString out = s.text;
    // Brackets go in from the last mark to the first, and the closing one before the opening one,
    // so that no insertion shifts a position still to be used. This relies on marks in ascending
    // order. With marks at 2 and 4 in "c 1 1", the text becomes "c 1 [1]" and then "c [1] [1]". A
    // mark of length zero comes out as "[]".
    for (auto it = s.marks.rbegin(); it != s.marks.rend(); ++it) {
        out.insert(it->start + it->length, u']');
        out.insert(it->start, u'[');
    }
    return (s.cut_before ? QStringLiteral("...") : QString()) + out +
           (s.cut_after ? QStringLiteral("...") : QString());
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot without that ending. The two must be renamed together, and the column names and
// types must agree with the QFETCH lines.
class TestSiteQuery : public QObject {
    Q_OBJECT
  private slots:
    void file_types_data();
    void file_types();
    void find_all_data();
    void find_all();
    void edits_data();
    void edits();
    void invalid_queries();
    void plan_entries_data();
    void plan_entries();
    void long_lines_are_cut();
    void progress_text();
};

void TestSiteQuery::file_types_data() {
    QTest::addColumn<QString>("types");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    // The rows that use d follow the program's own default list, so a change to that constant can
    // change their outcome.
    const QString d = kDefaultFileTypes.toString();
    QTest::newRow("page") << d << "index.htm" << true;
    QTest::newRow("ignoring case") << d << "INDEX.HTML" << true;
    QTest::newRow("server-side include") << d << "menu.shtml" << true;
    QTest::newRow("style sheet") << d << "site.css" << true;
    QTest::newRow("script") << d << "menu.js" << true;
    QTest::newRow("other text") << d << "notes.txt" << false;
    QTest::newRow("a backup") << d << "index.htm.bak" << false;
    // Blanks around each type and around the separator have to be dropped, or " *.md " would not
    // match "read.md".
    QTest::newRow("spaces around") << " *.txt ; *.md "
                                   << "read.md" << true;
    QTest::newRow("no types: every file") << ""
                                          << "anything" << true;
    // Empty pieces between separators must not count as types. If they did, the list would hold
    // patterns that match no name, and the search would skip every file.
    QTest::newRow("only separators: every file") << ";;"
                                                 << "anything" << true;
    QTest::newRow("a name of its own") << "menu.htm"
                                       << "menu.htm" << true;
}

void TestSiteQuery::file_types() {
    QFETCH(QString, types);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(matches_file_types(name, file_type_globs(types)), matches);
}

void TestSiteQuery::find_all_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("regex");
    QTest::addColumn<bool>("match_case");
    QTest::addColumn<bool>("whole_word");
    QTest::addColumn<QString>("spans");

    // The search goes on after the end of a match: 0 and 2 are found, and the single "a" left at 4
    // is too short. Overlapping matches would have given 0, 1, 2 and 3.
    QTest::newRow("literal, no overlaps") << "aaaaa"
                                          << "aa" << false << false << false << "0+2 2+2";
    QTest::newRow("literal, ignoring case") << "Ab aB"
                                            << "ab" << false << false << false << "0+2 3+2";
    QTest::newRow("literal, matching case") << "Ab ab"
                                            << "ab" << false << true << false << "3+2";
    // The "cat" at 4 is refused because an "s" follows it. The one at 9 is accepted, as the end of
    // the text counts as a word boundary.
    QTest::newRow("literal, whole words") << "cat cats cat"
                                          << "cat" << false << false << true << "0+3 9+3";
    QTest::newRow("literal line break") << "a\nb\n"
                                        << "\n"
                                        << false << false << false << "1+1 3+1";
    QTest::newRow("pattern") << "x=1 y=22"
                             << "\\w=(\\d+)" << true << false << false << "0+3 4+4";
    // A match may have length zero, and the search must still move on after it. "^" holds after
    // the line break too, hence the second match at 2.
    QTest::newRow("pattern, every line start") << "a\nb"
                                               << "^" << true << false << false << "0+0 2+0";
    // The pattern also fits "art" inside "part" at 5, but the "p" before it means that match is
    // not a whole word.
    QTest::newRow("pattern, whole words") << "art part"
                                          << "a\\w+" << true << false << true << "0+3";
}

void TestSiteQuery::find_all() {
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(bool, regex);
    QFETCH(bool, match_case);
    QFETCH(bool, whole_word);
    QFETCH(QString, spans);
    const SiteMatcher m(query(search, regex, match_case, whole_word));
    QVERIFY(m.valid());
    // The limit of 1000 is far above what any row can yield, so it does not affect the expected
    // spans.
    QCOMPARE(spans_of(m.find_all(text, 1000)), spans);
    // At most max of them.
    QVERIFY(m.find_all(text, 1).size() <= 1);
}

void TestSiteQuery::edits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("regex");
    QTest::addColumn<bool>("whole_word");
    QTest::addColumn<QString>("result");

    QTest::newRow("literal") << "2023 and 2023"
                             << "2023"
                             << "2024" << false << false << "2024 and 2024";
    // As Replace All in a document: the replacement decides whether the next match is a word.
    QTest::newRow("literal whole words after a replacement") << ".."
                                                             << "."
                                                             << "a" << false << true << "a.";
    // The C++ literal stands for a backslash, "1$0". A literal search inserts it unchanged, while
    // in a pattern search "\1" stands for the first group, as the next row shows.
    QTest::newRow("literal, template characters are text") << "a"
                                                           << "a"
                                                           << "\\1$0" << false << false << "\\1$0";
    // Case is ignored, so the pattern matches "SRC=a.GIF" and the group holds "a". The extension
    // comes from the replacement, which is why it ends up in lower case.
    QTest::newRow("pattern with groups")
        << "<IMG SRC=a.GIF>"
        << "SRC=(\\w+)\\.gif"
        << "SRC=\"\\1.gif\"" << true << false << "<IMG SRC=\"a.gif\">";
    // "x*" matches nothing at 0, 1 and 2, so a dash goes before "a", before "b" and at the end of
    // the text.
    QTest::newRow("pattern, empty matches") << "ab"
                                            << "x*"
                                            << "-" << true << false << "-a-b-";
    QTest::newRow("pattern over a line break") << "a\nb"
                                               << "a\\nb"
                                               << "ab" << true << false << "ab";
}

void TestSiteQuery::edits() {
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(bool, regex);
    QFETCH(bool, whole_word);
    QFETCH(QString, result);
    SiteQuery q = query(search, regex, false, whole_word);
    q.replacing = true;
    q.replacement = replacement;
    const SiteMatcher m(q);
    // For "..", the first dot becomes "a". The second dot then follows a letter, no longer counts
    // as a whole word and stays, which gives "a.".
    QCOMPARE(apply_edits(text, m.edits(text)), result);
}

void TestSiteQuery::invalid_queries() {
    const SiteMatcher empty(query(QString(), false));
    QVERIFY(!empty.valid());
    // An empty search is not usable, but it is no mistake to report either, so there is no message
    // to show.
    QVERIFY(empty.invalid_message().isEmpty());
    const SiteMatcher bad(query(QStringLiteral("a(b"), true));
    QVERIFY(!bad.valid());
    // Positions are counted from 1. "a(b" has three characters, so 4 is just past its end, where
    // the parenthesis is found to be missing.
    QCOMPARE(bad.invalid_message(),
             QStringLiteral("The pattern is not valid: missing closing parenthesis (at character "
                            "4)."));
    // The text contains the pattern letter for letter, so this also shows that a bad pattern does
    // not fall back to a literal search.
    QVERIFY(bad.find_all(QStringLiteral("a(b"), 10).empty());
}

void TestSiteQuery::plan_entries_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QStringList>("entries");  // "line/occurrences: before => after"

    QTest::newRow("one entry a line")
        << "a 1\nb\nc 1 1"
        << "1"
        << "22" << QStringList{"1/1: a [1] => a [22]", "3/2: c [1] [1] => c [22] [22]"};
    QTest::newRow("a change over a line break joins the lines")
        << "x\nab\ncd\ny"
        << "b\\nc"
        << "-" << QStringList{"2/1: a[b\nc]d => a[-]d"};
    // Each deletion leaves an empty mark, shown as "[]", so the place of the removed text is still
    // known.
    QTest::newRow("a deletion") << "a<B>b</B>"
                                << "</?B>"
                                << "" << QStringList{"1/2: a[<B>]b[</B>] => a[]b[]"};
    QTest::newRow("the last line without a break") << "\n\nend"
                                                   << "end"
                                                   << "END" << QStringList{"3/1: [end] => [END]"};
}

void TestSiteQuery::plan_entries() {
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(QStringList, entries);
    SiteQuery q = query(search, true);
    q.replacing = true;
    q.replacement = replacement;
    QStringList got;
    for (const PlanLine& p : plan_lines(text, SiteMatcher(q).edits(text), 100)) {
        // The two texts are passed in one arg call, which fills %3 and %4 in a single pass. With
        // separate calls, a "%4" inside the before text would be replaced as well.
        got << QStringLiteral("%1/%2: %3 => %4")
                   .arg(p.line)
                   .arg(p.occurrences)
                   .arg(marked(p.before), marked(p.after));
    }
    QCOMPARE(got, entries);
}

void TestSiteQuery::long_lines_are_cut() {
    // A page on one line: each match is listed with a stretch of the line around it.
    QString text = QString(5000, u'x') + QStringLiteral("NEEDLE") + QString(5000, u'y') +
                   QStringLiteral("NEEDLE") + QStringLiteral("\nshort NEEDLE");
    const qsizetype first = 5000;
    SiteQuery q = query(QStringLiteral("NEEDLE"), false, true);
    const std::vector<Span> spans = SiteMatcher(q).find_all(text, 10);
    QCOMPARE(spans.size(), std::size_t(3));
    LineCursor lines(text);
    // move_to returns the line number, counted from 1, and leaves line_start and line_end at that
    // line's bounds. They must therefore be read after the move.
    QCOMPARE(lines.move_to(first), 1);
    const ShownLine s = shown_line(text, lines.line_start(), lines.line_end(), first, first + 6);
    QVERIFY(s.text.size() <= kShownChars);
    QVERIFY(s.cut_before && s.cut_after);
    // Marks count from the start of the shown stretch, not from the start of the whole text.
    QCOMPARE(s.text.mid(s.marks[0].start, s.marks[0].length), QStringLiteral("NEEDLE"));
    QCOMPARE(lines.move_to(spans[2].start), 2);
    QCOMPARE(spans[2].start - lines.line_start() + 1, 7);  // its column

    q.replacing = true;
    q.replacement = QStringLiteral("pin");
    const std::vector<PlanLine> plan = plan_lines(text, SiteMatcher(q).edits(text), 100);
    QCOMPARE(plan.size(), std::size_t(3));
    for (int i = 0; i < 2; ++i) {
        const PlanLine& p = plan[std::size_t(i)];
        QCOMPARE(p.line, 1);
        QCOMPARE(p.occurrences, 1);
        QVERIFY(p.before.text.size() <= kShownChars && p.after.text.size() <= kShownChars);
        QCOMPARE(p.before.text.mid(p.before.marks[0].start, 6), QStringLiteral("NEEDLE"));
        QCOMPARE(p.after.text.mid(p.after.marks[0].start, p.after.marks[0].length),
                 QStringLiteral("pin"));
        // The same stretch before and after.
        QCOMPARE(p.after.text.left(p.after.marks[0].start),
                 p.before.text.left(p.before.marks[0].start));
        QVERIFY(p.before.cut_before && p.after.cut_before);
        // The first stretch stops short of the line's end; the second reaches it.
        QCOMPARE(p.before.cut_after, i == 0);
        QCOMPARE(p.after.cut_after, i == 0);
    }
    // The short line fits whole, so neither end shows a cut.
    QCOMPARE(marked(plan[2].after), QStringLiteral("short [pin]"));
    // At most max entries.
    QCOMPARE(plan_lines(text, SiteMatcher(q).edits(text), 2).size(), std::size_t(2));
}

void TestSiteQuery::progress_text() {
    QCOMPARE(searching_text(12, 3456), QStringLiteral("Searching: 12 files, 3456 matches"));
    QCOMPARE(replace_button_caption(3), QStringLiteral("Replace in 3 Files"));
    SearchSummary s;
    // The other counts keep their initial zeros, so the text must read sensibly for a search that
    // found nothing.
    s.files = 4;
    QCOMPARE(summary_text(s), QStringLiteral("0 match(es) in 0 of 4 file(s) searched."));
}

// Generates a main that runs the class's tests. The class is declared in a .cpp file, so the moc
// output has to be included after it, or its meta-object code would be missing at link time.
QTEST_MAIN(TestSiteQuery)
#include "test_site_query.moc"
