// Searching and replacing with a regular expression: the matches of one pass, the replacement
// template, the message for a pattern that does not compile, and Replace All with a pattern
// over a real editor buffer against replacing the matches one by one.

#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextDocument>
#include <QWidget>
#include <QtTest>

#include "editor/editor_buffer.h"
#include "search/pattern_search.h"
#include "search/search_steps.h"
#include "tags/template.h"

using namespace kalvane;

namespace {

// The matches of one pass as "start+length" words, e.g. "0+0 1+2".
QString pass_of(const QString& text, const QRegularExpression& re, qsizetype from, qsizetype to,
                bool whole_word) {
    QStringList out;
    const PatternSubject subject(text);
    int guard = 0;
    for_each_match(subject, re, from, to, whole_word, [&](const PatternMatch& m) {
        // An empty match is listed too, with length 0, so "2+0" is a match at offset 2 that covers
        // nothing. Offsets count UTF-16 units of the text passed in.
        out << QStringLiteral("%1+%2").arg(m.start).arg(m.length);
        return ++guard < 1000;  // a pass that loops fails the comparison instead of hanging
    });
    return out.join(u' ');
}

// Makes a string of a single UTF-16 unit, which lets a row hold half of a surrogate pair.
QString lone(char16_t c) {
    return QString(QChar(c));
}

// Each character's format and each paragraph's, as the document holds them.
QStringList formats_of(const QTextDocument& doc) {
    // Two lists can be compared only for documents that were given the same formatting in the same
    // order, because blockFormatIndex is an index into the document's own format collection.
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // The paragraph entry carries its own character weight, since an empty paragraph has no
        // fragments that could show it.
        out << QStringLiteral("P%1/%2").arg(b.blockFormatIndex()).arg(b.charFormat().fontWeight());
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // A fragment is a run of characters sharing one format: three bold italic characters
            // give "3x700i".
            out << QStringLiteral("%1x%2%3")
                       .arg(f.length())
                       .arg(f.charFormat().fontWeight())
                       .arg(f.charFormat().fontItalic() ? QStringLiteral("i") : QString());
        }
    }
    return out;
}

}  // namespace

// Qt Test calls init before and cleanup after each data row, so a row starts with fresh editors
// and cannot see text or formats left by an earlier one. In the comparison of the two ways to
// replace, a_ is edited match by match and b_ by ReplaceAll; the other editor tests use b_ alone.
class TestPatternSearch : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        window_ = std::make_unique<QWidget>();
        window_->resize(600, 400);
        a_ = new EditorBuffer(window_.get(), 96);
        b_ = new EditorBuffer(window_.get(), 96);
        a_->widget()->place(QRect(0, 0, a_->twips_to_px(4000), a_->twips_to_px(3000)));
        b_->widget()->place(
            QRect(b_->twips_to_px(4000), 0, b_->twips_to_px(4000), b_->twips_to_px(3000)));
    }
    void cleanup() { window_.reset(); }

    // Qt Test pairs these slots by name: the one ending in _data fills the table, and its partner
    // runs once per row. Renaming one without the other breaks the pair.
    void one_pass_data();
    void one_pass();
    void invalid_patterns_data();
    void invalid_patterns();
    void replacement_template_data();
    void replacement_template();
    void replace_all_with_and_without_pattern_data();
    void replace_all_with_and_without_pattern();
    void replace_all_as_one_by_one_on_random_texts();
    void find_next_and_replace_with_a_pattern();

  private:
    std::unique_ptr<QWidget> window_;
    EditorBuffer* a_ = nullptr;
    EditorBuffer* b_ = nullptr;
};

// Expected matches are in the notation of pass_of. The range is given by from and to, and a match
// has to lie within it as a whole.
void TestPatternSearch::one_pass_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("match_case");
    QTest::addColumn<bool>("whole_word");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");  // -1: the end
    QTest::addColumn<QString>("matches");

    QTest::newRow("groups") << "a 12-34 b 5-6"
                            << "(\\d+)-(\\d+)" << false << false << 0 << -1 << "2+5 10+3";
    QTest::newRow("^ at every line start") << "ab\nba\nab"
                                           << "^a" << false << false << 0 << -1 << "0+1 6+1";
    QTest::newRow("$ at every line end") << "ab\nba\nab"
                                         << "a$" << false << false << 0 << -1 << "4+1";
    // The text has line ends at 1 and 2 and its own end at 4, so the empty middle line gives a
    // match of its own.
    QTest::newRow("$ alone, empty at each line end")
        << "a\n\nb"
        << "$" << false << false << 0 << -1 << "1+0 2+0 4+0";
    QTest::newRow(". never crosses a line break") << "a\nb axb"
                                                  << "a.b" << false << false << 0 << -1 << "4+3";
    QTest::newRow(".* stops at the line end") << "<p>x\ny</p>"
                                              << "<p>.*" << false << false << 0 << -1 << "0+4";
    QTest::newRow("\\n matches a line break") << "a\nb"
                                              << "a\\nb" << false << false << 0 << -1 << "0+3";
    // After the match 1+2 the pass goes on at 3, where x* matches empty before the "b", and then
    // at 4, the end of the text. Without the step after an empty match it would stay at 0.
    QTest::newRow("empty matches step one character")
        << "axxb"
        << "x*" << false << false << 0 << -1 << "0+0 1+2 3+0 4+0";
    // The match 0+1 ends at 1, and the empty match at that same offset still counts. Replace All
    // with x* depends on this rule for its number of insertions.
    QTest::newRow("an empty match right after a match")
        << "xab"
        << "x*" << false << false << 0 << -1 << "0+1 1+0 2+0 3+0";
    QTest::newRow("the empty pattern") << "ab"
                                       << "" << false << false << 0 << -1 << "0+0 1+0 2+0";
    // The character takes two UTF-16 units, so the step after the empty match at 0 must lead to 2.
    // Stopping at 1 would put an insertion between the halves of the pair.
    QTest::newRow("an empty match steps over a pair")
        << QString::fromUtf8("\xF0\x9F\x98\x80") << "x*" << false << false << 0 << -1 << "0+0 2+0";
    QTest::newRow("ignoring case") << "ABC abc"
                                   << "abc" << false << false << 0 << -1 << "0+3 4+3";
    QTest::newRow("ignoring case beyond ASCII")
        << QString::fromUtf8("\xC3\x89t\xC3\xA9") << QString::fromUtf8("\xC3\xA9T\xC3\x89") << false
        << false << 0 << -1 << "0+3";
    QTest::newRow("matching case") << "ABC abc"
                                   << "abc" << true << false << 0 << -1 << "4+3";
    // An underscore counts as part of a word and a full stop does not: "cat_" at 16 is refused and
    // "cat." at 21 accepted.
    QTest::newRow("whole words") << "cat concat cats cat_ cat."
                                 << "cat" << false << true << 0 << -1 << "0+3 21+3";
    // The accented letter at 3 belongs to the word, so the "cat" at 0 is refused and the one at 5
    // found.
    QTest::newRow("whole words beyond ASCII")
        << QString::fromUtf8("cat\xC3\xA9 cat") << "cat" << false << true << 0 << -1 << "5+3";
    // "ab" at 1 and the "b" inside it touch letters; the search goes on one character after
    // each start it passed over.
    QTest::newRow("whole words, passed over") << "xab b"
                                              << "ab|b" << false << true << 0 << -1 << "4+1";
    // Starting at 2 leaves out the "b" at 1; the one at 4 matches because the "a" at 3 stands
    // before it.
    QTest::newRow("from an offset, looking behind it")
        << "ab ab"
        << "(?<=a)b" << false << false << 2 << -1 << "4+1";
    // The pattern sees the whole text even when the pass starts at 1, so ^ does not hold there.
    // Handing over just the part from the offset on would turn that spot into a line start.
    QTest::newRow("^ is not the search start") << "ab"
                                               << "^b" << false << false << 1 << -1 << "";
    // The greedy match from 0 ends at 3, past the limit of 2, and is dropped, not shortened to
    // fit. The starts at 1 and 2 also run to 3, which leaves nothing.
    QTest::newRow("a match may not end past the range") << "aaa\n"
                                                        << "a.*" << false << false << 0 << 2 << "";
    // At 0 the first alternative takes "abc", ending at 3, and is passed over without trying the
    // second alternative there. At 1 the dot takes "b", which ends exactly at the limit of 2 and
    // counts.
    QTest::newRow("a match past the range is passed over")
        << "abcd"
        << "a.c|." << false << false << 0 << 2 << "1+1";
    // The end of the range is inclusive for an empty match: it starts and ends at 2, so it does
    // not pass the limit.
    QTest::newRow("an empty match at the range end") << "ab\ncd"
                                                     << "$" << false << false << 0 << 2 << "2+0";
    // The lone surrogate that stands for an invalid byte is one character to the pattern.
    QTest::newRow("an invalid byte is a character") << "a" + lone(0xDC85) + "c"
                                                    << "a.c" << false << false << 0 << -1 << "0+3";
    // The offset after the lone surrogate still counts units of the original text: 0 is the
    // surrogate, 1 the "a" and 2 the "b".
    QTest::newRow("text after an invalid byte") << lone(0xDC85) + "ab"
                                                << "b" << false << false << 0 << -1 << "2+1";
}

// QFETCH looks a column up by the variable's name and type, so both must agree with addColumn in
// the data function.
void TestPatternSearch::one_pass() {
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, match_case);
    QFETCH(bool, whole_word);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, matches);
    const QRegularExpression re = compile_pattern(pattern, match_case);
    QVERIFY2(re.isValid(), qPrintable(re.errorString()));
    QCOMPARE(pass_of(text, re, from, to, whole_word), matches);
}

// The expected place is one more than the number of characters before the point where compiling
// stopped. For "a(b" that point is the end of the pattern, after three characters, which gives 4.
void TestPatternSearch::invalid_patterns_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("character");  // where the compiler stopped, counted from 1
    QTest::newRow("unclosed group") << "a(b" << 4;
    QTest::newRow("nothing to repeat") << "*a" << 1;
    QTest::newRow("unclosed class") << "ab[c" << 5;
    QTest::newRow("range out of order") << "x[z-a]" << 5;
    // The place counts characters, not UTF-16 units: the pair is the first, the parenthesis the
    // second, and the end of the pattern comes out as 3. Counting units would give 4.
    QTest::newRow("after a character beyond 16 bits")
        << QString::fromUtf8("\xF0\x9F\x98\x80(") << 3;
    QTest::newRow("bad escape") << "ab\\" << 4;
}

void TestPatternSearch::invalid_patterns() {
    QFETCH(QString, pattern);
    QFETCH(int, character);
    const QRegularExpression re = compile_pattern(pattern, false);
    QVERIFY(!re.isValid());
    // The reason is the library's; the place is the one it gives for the pattern as typed.
    const QRegularExpression plain(pattern);
    QCOMPARE(re.errorString(), plain.errorString());
    QCOMPARE(invalid_pattern_message(re),
             QStringLiteral("The pattern is not valid: %1 (at character %2).")
                 .arg(plain.errorString())
                 .arg(character));
    // The checks above take the reason from the library, so this row alone spells out the whole
    // sentence. Making one side a QByteArray compares the characters of the tag, where two plain
    // char pointers would compare addresses.
    if (QTest::currentDataTag() == QByteArray("unclosed group")) {
        QCOMPARE(invalid_pattern_message(re),
                 QStringLiteral(
                     "The pattern is not valid: missing closing parenthesis (at character 4)."));
    }
}

// The escapes are doubled for C++: "\\2" in a row is a backslash and a 2 in the template.
void TestPatternSearch::replacement_template_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("result");  // every match replaced, in one pass

    QTest::newRow("groups by backslash") << "12-34"
                                         << "(\\d+)-(\\d+)"
                                         << "\\2-\\1"
                                         << "34-12";
    QTest::newRow("groups by dollar") << "12-34"
                                      << "(\\d+)-(\\d+)"
                                      << "$2+$1"
                                      << "34+12";
    QTest::newRow("the whole match") << "ab"
                                     << "b"
                                     << "[\\0$0]"
                                     << "a[bb]";
    QTest::newRow("line feed and tab") << "a,b"
                                       << ","
                                       << "\\n\\t"
                                       << "a\n\tb";
    // The template reads as two backslashes, then a backslash and a dollar. The first pair gives
    // one backslash and the second a plain dollar.
    QTest::newRow("backslash and dollar") << "a,b"
                                          << ","
                                          << "\\\\\\$"
                                          << "a\\$b";
    QTest::newRow("a dollar without a digit") << "a"
                                              << "a"
                                              << "$x $"
                                              << "$x $";
    // A backslash before a letter without a meaning stays along with the letter, and so does one
    // at the very end of the template.
    QTest::newRow("another backslash stays") << "a"
                                             << "a"
                                             << "\\q\\"
                                             << "\\q\\";
    // The pattern has one group, so $9 expands to nothing and \1 to "a".
    QTest::newRow("a group the pattern lacks") << "a"
                                               << "(a)"
                                               << "<$9\\1>"
                                               << "<a>";
    // The second alternative matched, so group 1 is unset and expands to an empty text, just like
    // a group that does not exist.
    QTest::newRow("a group that took no part") << "b"
                                               << "(a)|(b)"
                                               << "[\\1][\\2]"
                                               << "[][b]";
    QTest::newRow("^p ^j ^t are plain") << "a"
                                        << "a"
                                        << "^p^j^t"
                                        << "^p^j^t";
    // The pair of carriage return and line feed becomes one line feed, not two, and the single
    // carriage return becomes another.
    QTest::newRow("a carriage return reads as a line feed") << "a"
                                                            << "a"
                                                            << "x\r\ny\rz"
                                                            << "x\ny\nz";
    QTest::newRow("empty matches insert") << "ab"
                                          << "x*"
                                          << "-"
                                          << "-a-b-";
    QTest::newRow("^ inserts at each line start") << "a\nb"
                                                  << "^"
                                                  << "> "
                                                  << "> a\n> b";
    // The captured surrogate must come back as the same unit 0xDC85. A substitute character here
    // would change the byte it stands for.
    QTest::newRow("a group keeps an invalid byte") << "<" + lone(0xDC85) + ">"
                                                   << "<(.)>"
                                                   << "[\\1]"
                                                   << "[" + lone(0xDC85) + "]";
}

// Rebuilds the text from the edits without an editor, which checks the offsets as well as the
// expanded replacements.
void TestPatternSearch::replacement_template() {
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(QString, replacement);
    QFETCH(QString, result);
    const QRegularExpression re = compile_pattern(pattern, false);
    const PatternEdits edits =
        pattern_edits(text, re, ReplacementTemplate(replacement), 0, -1, false);
    QString out;
    qsizetype at = 0;
    for (int i = 0; i < edits.count(); ++i) {
        // Starts and lengths refer to the unedited text and must come in ascending order without
        // overlap, since sliced needs a length of at least 0. With "ab" and the pattern "b" this
        // copies "a", the replacement follows, and at moves to 2.
        out += QStringView(text).sliced(at, edits.starts[i] - at);
        out += edits.replacement(i);
        at = edits.starts[i] + edits.lengths[i];
    }
    // Copies what follows the last match; without any edits at is still 0 and this is the whole
    // text.
    out += QStringView(text).sliced(at);
    QCOMPARE(out, result);
}

// The count is checked beside the result because an edit can leave the text looking right while
// being counted wrongly.
void TestPatternSearch::replace_all_with_and_without_pattern_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("regex");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("count");

    // Without a pattern the ^ escapes are the dialogs' own and the template's are text.
    QTest::newRow("off: ^t is a tab") << "a\tb a^tb"
                                      << "a^tb"
                                      << "\\t$1" << false << 0 << "\\t$1 a^tb" << 1;
    QTest::newRow("off: ^p is a line break") << "a\nb"
                                             << "^p"
                                             << "^t" << false << 0 << "a\tb" << 1;
    // The escaped caret makes the pattern look for the characters "a^tb", so the "a", tab, "b" at
    // the front is left alone.
    QTest::newRow("on: ^t is text, \\t a tab") << "a\tb a^tb"
                                               << "a\\^tb"
                                               << "\\t" << true << 0 << "a\tb \t" << 1;
    QTest::newRow("on: groups") << "<B>x</B> <B>y</B>"
                                << "<B>(.*?)</B>"
                                << "<STRONG>\\1</STRONG>" << true << 0
                                << "<STRONG>x</STRONG> <STRONG>y</STRONG>" << 2;
    QTest::newRow("on: across lines") << "a\nb\nc"
                                      << "\\n"
                                      << "<BR>\\n"
                                      << true << 0 << "a<BR>\nb<BR>\nc" << 2;
    QTest::newRow("on: match case") << "Ab ab"
                                    << "ab"
                                    << "x" << true << int(kMatchCase) << "Ab x" << 1;
    // The "art" inside "part" matches the pattern but follows a letter, so the whole word rule
    // refuses it.
    QTest::newRow("on: whole words") << "art part art"
                                     << "a\\w+"
                                     << "X" << true << int(kWholeWord) << "X part X" << 2;
    QTest::newRow("on: an empty match never loops") << "abc"
                                                    << "x*"
                                                    << "-" << true << 0 << "-a-b-c-" << 4;
    // The matches are the line feeds at 2 and 3, both at a line start in the unedited text. The
    // one at 1 ends the line "a" and stays.
    QTest::newRow("on: deleting empty lines") << "a\n\n\nb\n"
                                              << "^\\n"
                                              << "" << true << 0 << "a\nb\n"
                                              << 2;
}

// The two constructors take their input in different forms: a compiled pattern with a template and
// a whole word flag, or plain strings already passed through Translate_Specials with the options
// as they are.
void TestPatternSearch::replace_all_with_and_without_pattern() {
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(bool, regex);
    QFETCH(int, options);
    QFETCH(QString, result);
    QFETCH(int, count);
    b_->setText(text);
    b_->setSelStart(0);
    std::unique_ptr<ReplaceAll> job;
    if (regex) {
        const QRegularExpression re = compile_pattern(search, (options & kMatchCase) != 0);
        QVERIFY(re.isValid());
        job = std::make_unique<ReplaceAll>(*b_, re, ReplacementTemplate(replacement),
                                           (options & kWholeWord) != 0, 0, -1);
    } else {
        job = std::make_unique<ReplaceAll>(*b_, Translate_Specials(search),
                                           Translate_Specials(replacement), options, 0, -1);
    }
    // The job works in slices, so a caller has to go on calling run until finished reports true;
    // text and count are read after that.
    while (!job->finished()) {
        job->run(1000);
    }
    QCOMPARE(b_->Text(), result);
    QCOMPARE(job->replaced(), count);
}

void TestPatternSearch::replace_all_as_one_by_one_on_random_texts() {
    // Replace All with a pattern leaves text, caret and formats as replacing its matches one
    // after the other with replace_selection does, in slices of every size.
    const QString alphabet = QStringLiteral("aab_ .\n\nxA");
    // The mix covers matches that are never empty, ones that are always empty, ones that take in
    // line breaks, and a group that may take no part.
    const QString patterns[] = {QStringLiteral("a+"),      QStringLiteral("x*"),
                                QStringLiteral("^"),       QStringLiteral("\\n+"),
                                QStringLiteral("(a)(b)?"), QStringLiteral("b\\n|$"),
                                QStringLiteral(" .")};
    const QString replacements[] = {QStringLiteral("[$0]"), QStringLiteral(""),
                                    QStringLiteral("\\2\\n\\1"), QStringLiteral("-")};
    // The fixed seed gives the same texts in each run, so a failing round can be repeated by its
    // number.
    QRandomGenerator rng(42);
    for (int round = 0; round < 210; ++round) {
        QString text;
        // The upper bound is exclusive: lengths run from 0 to 39, and the empty text is among the
        // cases.
        const int n = rng.bounded(0, 40);
        for (int i = 0; i < n; ++i) {
            text.append(alphabet[rng.bounded(int(alphabet.size()))]);
        }
        // The pattern changes with each round and the replacement after every seven, so 28 rounds
        // go through all pairings. The whole word flag follows a cycle of five and so falls on
        // different pairings as the rounds go on.
        const QRegularExpression re = compile_pattern(patterns[round % 7], round % 2 == 0);
        const ReplacementTemplate replacement(replacements[(round / 7) % 4]);
        const bool whole_word = round % 5 == 0;
        // The start may equal the text's size, where an empty match is still possible.
        const int from = rng.bounded(int(text.size()) + 1);
        // Both editors get the same steps in the same order, which keeps the format indexes read
        // by formats_of comparable. A text of 12 has bold at 0 to 2 and italic at 6 to 9; in one
        // of 4 the two overlap at 2. The caret is put at the start of the search last, because the
        // formatting moves the selection.
        for (EditorBuffer* e : {a_, b_}) {
            e->setText(text);
            e->setSelStart(0);
            e->setSelLength(std::min(3, e->length()));
            e->setSelBold(true);
            e->setSelStart(e->length() / 2);
            e->setSelLength(e->length() / 3);
            e->setSelItalic(true);
            e->setSelStart(from);
            e->setSelLength(0);
        }
        const PatternEdits edits = pattern_edits(text, re, replacement, from, -1, whole_word);
        // The edits hold offsets of the unedited text, while a_ changes with each replacement.
        // Turning "aba" into "[a]b[a]" makes the first match two longer, so the second, found at
        // 2, has to be selected at 4.
        qsizetype shift = 0;
        for (int i = 0; i < edits.count(); ++i) {
            a_->setSelStart(int(edits.starts[i] + shift));
            a_->setSelLength(edits.lengths[i]);
            replace_selection(*a_, edits.replacement(i).toString());
            shift += edits.replacement(i).size() - edits.lengths[i];
        }
        ReplaceAll job(*b_, re, replacement, whole_word, from, -1);
        while (!job.finished()) {
            // Every third round passes 0, the smallest slice. A call must still make progress
            // then, or this loop would not end.
            job.run(round % 3 == 0 ? 0 : 1000);
        }
        const QByteArray where = QStringLiteral("round %1: \"%2\"").arg(round).arg(text).toUtf8();
        QVERIFY2(job.replaced() == edits.count(), where.constData());
        QVERIFY2(b_->Text() == a_->Text(), where.constData());
        // Without a match both carets must still stand at the start of the search.
        QVERIFY2(b_->SelStart() == a_->SelStart(), where.constData());
        QVERIFY2(formats_of(*b_->document()) == formats_of(*a_->document()), where.constData());
    }
}

void TestPatternSearch::find_next_and_replace_with_a_pattern() {
    b_->setText(QStringLiteral("<IMG SRC=a.gif> <IMG SRC=b.png>"));
    const QRegularExpression re = compile_pattern(QStringLiteral("SRC=(\\w+)\\.(gif|png)"), false);
    const ReplacementTemplate t(QStringLiteral("SRC=\"\\1.\\2\""));
    // The step selects the match it finds and returns its start: "SRC=a.gif" begins at 5 and is 9
    // long.
    QCOMPARE(find_pattern_step(*b_, re, 1, SearchRange{}, false), 5);
    QCOMPARE(b_->SelLength(), 9);
    QString expanded;
    // The selection has to be a match as it stands, and the template is then expanded from its
    // groups, here "a" and "gif".
    QVERIFY(selection_matches_pattern(*b_, re, false, t, &expanded));
    QCOMPARE(expanded, QStringLiteral("SRC=\"a.gif\""));
    // The selection moved off the match: it is no longer one.
    b_->setSelLength(8);
    // The selection is now "SRC=a.gi", which neither gif nor png can complete. The null pointer
    // asks for the answer alone, without the expanded text.
    QVERIFY(!selection_matches_pattern(*b_, re, false, t, nullptr));
    // Limited to a range that ends inside the second match: nothing more is found, and the
    // selection stays.
    b_->setSelStart(5);
    b_->setSelLength(9);
    // The search starts at 6, one past the start of the selected match, so that match is not found
    // again. The next one covers 21 up to 30 and so passes the limit of 28.
    QCOMPARE(find_pattern_step(*b_, re, 6, SearchRange{true, 28}, false), -1);
    QCOMPARE(b_->SelStart(), 5);
    QCOMPARE(find_pattern_step(*b_, re, 6, SearchRange{}, false), 21);
    // An empty match selects nothing: a caret.
    const QRegularExpression end = compile_pattern(QStringLiteral("$"), false);
    // The text is one line of 31 characters, so $ first matches at 31. An empty match is a hit
    // with a start of its own, distinct from the -1 of a failed search.
    QCOMPARE(find_pattern_step(*b_, end, 0, SearchRange{}, false), int(b_->Text().size()));
    // The nine characters selected by the step before must be dropped, or typing would overwrite
    // them.
    QCOMPARE(b_->SelLength(), 0);
}

// QTEST_MAIN supplies a main with the application object that the widgets need. The include after
// it brings in the meta-object code, needed here because the Q_OBJECT class is defined in a source
// file.
QTEST_MAIN(TestPatternSearch)
#include "test_pattern_search.moc"
