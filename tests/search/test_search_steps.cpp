// The search and replace steps over a real editor buffer, and the one-pass Replace All against
// the plain loop of Find and replace_selection that it stands in for.

#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>
#include <QtTest>

#include "editor/editor_buffer.h"
#include "editor/plain_text_mirror.h"
#include "search/search_steps.h"

using namespace kalvane;

namespace {

// What a Replace All leaves behind and what the two ways of doing it are compared by: the text,
// the number of replacements and the final selection.
struct Outcome {
    QString text;
    int count = 0;
    int sel_start = 0;
    int sel_length = 0;
};

// The Replace All loop replacement by replacement: each search starts at the caret that the
// last replacement left, a selection's end moves with the text inside it.
Outcome reference_replace_all(EditorBuffer& b, const QString& search, const QString& replacement,
                              int options, SearchRange range) {
    // find_step selects the match and replace_selection leaves the caret after the new text, so
    // inserted text is not searched again: "a" to "aa" in "a a" stops after 2 with "aa aa". An
    // empty search text gives -1 at once, which keeps the loop from running forever.
    Outcome out;
    while (find_step(b, search, b.SelStart(), range, options) >= 0) {
        replace_selection(b, replacement);
        if (range.limited) {
            // The end moves by the difference in length, which may be negative. With "ab" to
            // "abab" in "ab ab | ab" and end 5, it goes to 7 and then 9; the third "ab" ends at 14
            // and stays out. The range is a copy, so the caller's own stays as it was.
            range.end += int(replacement.size() - search.size());
        }
        ++out.count;
    }
    out.text = b.Text();
    out.sel_start = b.SelStart();
    out.sel_length = b.SelLength();
    return out;
}

Outcome fast_replace_all(EditorBuffer& b, const QString& search, const QString& replacement,
                         int options, const SearchRange& range, int budget_ms = 1000) {
    // The job takes -1 as no limit, so the end of a limited range is held at 0 or above and cannot
    // be mistaken for it.
    ReplaceAll job(b, search, replacement, options, b.SelStart(),
                   range.limited ? std::max(range.end, 0) : -1);
    // Each run() works for about its budget and then returns, so it is called until the job
    // reports its end. Even with budget 0 a call has to get some work done, or this loop would not
    // finish.
    while (!job.finished()) {
        job.run(budget_ms);
    }
    Outcome out;
    out.count = job.replaced();
    out.text = b.Text();
    out.sel_start = b.SelStart();
    out.sel_length = b.SelLength();
    return out;
}

// Each character's format, and each paragraph's format with its line break's format, as the
// document holds them.
struct Formats {
    std::vector<QTextCharFormat> chars;
    std::vector<QTextBlockFormat> blocks;
    std::vector<QTextCharFormat> breaks;
};

// Fragments are spread out into one entry per character, because two documents can hold the same
// formatting cut into different fragments. The result depends only on the formats, not on how the
// edits left the pieces.
Formats formats_of(const QTextDocument& doc) {
    Formats f;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        f.blocks.push_back(b.blockFormat());
        // A block's charFormat is the format of its line break, which belongs to no fragment and
        // would be missed by the loop below.
        f.breaks.push_back(b.charFormat());
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            for (int i = 0; i < frag.length(); ++i) {
                f.chars.push_back(frag.charFormat());
            }
        }
    }
    return f;
}

// The check macros return from this function only, not from the test that calls it. A caller that
// goes on afterwards has to ask QTest::currentTestFailed() first.
void compare_formats(const QTextDocument& got, const QTextDocument& want) {
    const Formats a = formats_of(got);
    const Formats b = formats_of(want);
    // The sizes are compared first, so that the loop can use one index for both lists.
    QCOMPARE(a.chars.size(), b.chars.size());
    for (std::size_t i = 0; i < a.chars.size(); ++i) {
        if (a.chars[i] != b.chars[i]) {
            QFAIL(qPrintable(QStringLiteral("character %1 differs in format").arg(i)));
        }
    }
    QCOMPARE(a.blocks.size(), b.blocks.size());
    // blocks and breaks get one entry each per paragraph, so the size check above covers both.
    for (std::size_t i = 0; i < a.blocks.size(); ++i) {
        QVERIFY2(a.blocks[i] == b.blocks[i], qPrintable(QStringLiteral("paragraph %1").arg(i)));
        QVERIFY2(a.breaks[i] == b.breaks[i], qPrintable(QStringLiteral("break %1").arg(i)));
    }
}

// A pattern of bold, italic and aligned stretches; marks are offsets of the text.
void format_some(EditorBuffer& b, quint32 seed) {
    // The same seed on a text of the same length draws the same stretches. The format comparisons
    // rely on this: both buffers must start out formatted alike.
    QRandomGenerator rng(seed);
    const int n = b.length();
    // Texts of fewer than 2 characters stay unformatted.
    for (int k = 0; k < 6 && n > 1; ++k) {
        b.setSelStart(rng.bounded(n));
        // The upper bound is exclusive and must lie above 1, hence the max: a text of 4 gives 4 /
        // 3 = 1, raised to 2, and so a length of 1.
        b.setSelLength(rng.bounded(1, std::max(2, n / 3)));
        switch (k) {
            case 0:
                b.setSelBold(true);
                break;
            case 1:
                b.setSelItalic(true);
                break;
            case 2:
            case 4:
                b.setSelAlignment(kAlignCenter);
                break;
            case 5:
                b.setSelAlignment(kAlignRight);
                break;
            default:
                b.setSelUnderline(true);
                break;
        }
    }
}

}  // namespace

class TestSearchSteps : public QObject {
    Q_OBJECT
  private slots:
    // QtTest calls this before each test function and each data row, so no text, selection or
    // format carries over. Both editors get the same size.
    void init() {
        window_ = std::make_unique<QWidget>();
        window_->resize(600, 400);
        a_ = new EditorBuffer(window_.get(), 96);
        b_ = new EditorBuffer(window_.get(), 96);
        a_->widget()->place(QRect(0, 0, 267, 200));
        b_->widget()->place(QRect(267, 0, 267, 200));
    }
    void cleanup() { window_.reset(); }

    void translate_specials_data();
    void translate_specials();
    void find_step_selects_the_match_data();
    void find_step_selects_the_match();
    void selection_matches_data();
    void selection_matches();
    void replacement_takes_the_format_before_data();
    void replacement_takes_the_format_before();
    void replace_all_as_the_loop_data();
    void replace_all_as_the_loop();
    void replace_all_as_the_loop_on_random_texts();
    void replace_all_keeps_formats_as_the_loop();
    void replace_all_in_many_slices();
    void replace_all_on_a_large_page();

  private:
    std::unique_ptr<QWidget> window_;
    // Where two buffers are compared, a_ takes the plain loop and b_ the one-pass job. Tests of a
    // single step use a_ alone, the large page b_ alone.
    EditorBuffer* a_ = nullptr;
    EditorBuffer* b_ = nullptr;
};

void TestSearchSteps::translate_specials_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");

    // ^p and ^T turn into a line break and a tab in either case, while the caret at the end has no
    // letter after it and stays.
    QTest::newRow("worked example") << "x^py^Tz^"
                                    << "x\ny\tz^";
    // A doubled caret is no escape for a caret: the first one is followed by no known letter and
    // stays, the second one forms ^t with the letter.
    QTest::newRow("doubled caret before t") << "^^t"
                                            << "^\t";
    QTest::newRow("other letter stays") << "^q"
                                        << "^q";
    QTest::newRow("upper P") << "^P"
                             << "\n";
    QTest::newRow("j either case") << "a^jb^Jc"
                                   << "a\nb\nc";
    QTest::newRow("lone caret") << "^"
                                << "^";
    QTest::newRow("caret at end after escape") << "^t^"
                                               << "\t^";
    QTest::newRow("doubled caret before p") << "^^p"
                                            << "^\n";
    // No caret here has a letter after it, so all three stay and none is merged away.
    QTest::newRow("three carets") << "^^^"
                                  << "^^^";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("no caret") << "plain text"
                              << "plain text";
    QTest::newRow("escapes back to back") << "^p^p^t"
                                          << "\n\n\t";
    QTest::newRow("caret before blank") << "^ p"
                                        << "^ p";
}

void TestSearchSteps::translate_specials() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(Translate_Specials(in), out);
}

void TestSearchSteps::find_step_selects_the_match_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("limited");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("found");

    // The found column holds the position of the match, or -1 for none. The end column counts only
    // where limited is true.
    const int ww = kWholeWord;
    const int mc = kMatchCase;
    QTest::newRow("ignoring case") << "One two TWO"
                                   << "two" << 0 << false << 0 << 0 << 4;
    // The first "two" begins at 4, before the start at 5, so the next one at 8 is found.
    QTest::newRow("from the start on") << "One two TWO"
                                       << "two" << 5 << false << 0 << 0 << 8;
    QTest::newRow("match case") << "One TWO two"
                                << "two" << 0 << false << 0 << mc << 8;
    QTest::newRow("whole word") << "twofold two"
                                << "two" << 0 << false << 0 << ww << 8;
    // "Two" at 0 fails on case and "twofold" at 4 on the whole word, which leaves the last word at
    // 12.
    QTest::newRow("both, option 6") << "Two twofold two"
                                    << "two" << 0 << false << 0 << (ww | mc) << 12;
    QTest::newRow("line break") << "a\n\nb"
                                << "\n"
                                << 0 << false << 0 << 0 << 1;
    QTest::newRow("the empty line next to it") << "a\n\nb"
                                               << "\n"
                                               << 2 << false << 0 << 0 << 2;
    // The end is exclusive and a match may reach right up to it: "ab" covers 3 to 5 and the end is
    // 5.
    QTest::newRow("within the selection") << "xx ab ab"
                                          << "ab" << 0 << true << 5 << 0 << 3;
    // From 4 on the next "ab" covers 6 to 8 and would pass the end at 7, so it does not count,
    // though it begins inside.
    QTest::newRow("match past the selection's end") << "xx ab ab"
                                                    << "ab" << 4 << true << 7 << 0 << -1;
    // An end of 0 in a limited range is a real limit and not a sign for the whole text; a run that
    // deletes all of its selection gets there.
    QTest::newRow("selection used up") << "ab ab"
                                       << "ab" << 0 << true << 0 << 0 << -1;
    QTest::newRow("empty search text") << "ab"
                                       << "" << 0 << false << 0 << 0 << -1;
    QTest::newRow("not there") << "ab"
                               << "c" << 0 << false << 0 << 0 << -1;
}

void TestSearchSteps::find_step_selects_the_match() {
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(int, start);
    QFETCH(bool, limited);
    QFETCH(int, end);
    QFETCH(int, options);
    QFETCH(int, found);
    a_->setText(text);
    // The caret waits at 1, so a failed search can be seen to leave it alone, and a hit shows that
    // the search goes by the start it is given and not by the caret.
    a_->setSelStart(1);
    QCOMPARE(find_step(*a_, search, start, SearchRange{limited, end}, options), found);
    if (found >= 0) {
        QCOMPARE(a_->SelStart(), found);
        QCOMPARE(a_->SelLength(), int(search.size()));
    } else {
        QCOMPARE(a_->SelStart(), 1);
        QCOMPARE(a_->SelLength(), 0);
    }
}

void TestSearchSteps::selection_matches_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("options");
    QTest::addColumn<bool>("matches");

    // The selection as a whole has to equal the search text; a match somewhere inside it is not
    // enough. That is why "Word " with its blank fails below.
    QTest::newRow("same text") << "a Word b" << 2 << 4 << "word" << 0 << true;
    // The cast is needed because QTest checks the type of each value against its column, here int.
    QTest::newRow("case now matters") << "a Word b" << 2 << 4 << "word" << int(kMatchCase) << false;
    // The selection reads "Word", but an "s" follows it in the text, so the characters around the
    // selection count as well.
    QTest::newRow("part of a word") << "a Words" << 2 << 4 << "word" << int(kWholeWord) << false;
    QTest::newRow("longer selection") << "a Word b" << 2 << 5 << "word" << 0 << false;
    QTest::newRow("other text") << "a Ward b" << 2 << 4 << "word" << 0 << false;
    QTest::newRow("a line break alone") << "a\nb" << 1 << 1 << "\n" << 0 << true;
    QTest::newRow("empty search text") << "ab" << 0 << 0 << "" << 0 << false;
}

void TestSearchSteps::selection_matches() {
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, search);
    QFETCH(int, options);
    QFETCH(bool, matches);
    a_->setText(text);
    a_->setSelStart(start);
    a_->setSelLength(length);
    // The namespace is spelled out because this test function has the same name and hides the free
    // function inside the class.
    QCOMPARE(kalvane::selection_matches(*a_, search, options), matches);
}

void TestSearchSteps::replacement_takes_the_format_before_data() {
    QTest::addColumn<int>("at");
    QTest::addColumn<bool>("bold");

    // "AB\nCD" with "B" and the line break bold, "C" plain.
    QTest::newRow("after a bold character") << 2 << true;
    // Position 4 is "D", and the "C" before it lies outside the bold stretch from 1 to 3.
    QTest::newRow("after a plain character") << 4 << false;
    QTest::newRow("after a bold line break") << 3 << true;
    // Nothing stands before position 0, so the new text takes the format of the plain "A" that it
    // replaces.
    QTest::newRow("at the very start, the character it replaces") << 0 << false;
}

void TestSearchSteps::replacement_takes_the_format_before() {
    QFETCH(int, at);
    QFETCH(bool, bold);
    a_->setText(QStringLiteral("AB\nCD"));
    a_->setSelStart(1);
    a_->setSelLength(2);
    a_->setSelBold(true);
    a_->setSelStart(at);
    a_->setSelLength(1);
    replace_selection(*a_, QStringLiteral("xy"));
    // The caret ends up behind the two new letters with nothing selected. The loop of Find and
    // replace needs this to go on after the replacement.
    QCOMPARE(a_->SelStart(), at + 2);
    QCOMPARE(a_->SelLength(), 0);
    a_->setSelStart(at);
    a_->setSelLength(2);
    QCOMPARE(a_->SelText(), QStringLiteral("xy"));
    // SelBold gives an optional, so a result without a value fails in the plain rows too and does
    // not pass for false.
    QCOMPARE(a_->SelBold(), std::optional<bool>(bold));
}

void TestSearchSteps::replace_all_as_the_loop_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("end");  // 0: to the end of the text
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("count");

    const int ww = kWholeWord;
    // Matches that touch are each replaced, as the next search starts right where the last
    // replacement ended.
    QTest::newRow("adjacent matches") << "aaaa" << 0 << "a"
                                      << "b" << 0 << 0 << "bbbb" << 4;
    QTest::newRow("replacement holds the search text") << "a a" << 0 << "a"
                                                       << "aa" << 0 << 0 << "aa aa" << 2;
    QTest::newRow("deleting") << "a-b-c" << 0 << "-"
                              << "" << 0 << 0 << "abc" << 2;
    // The caret at 1 stands inside the first "ab", which is therefore passed over; the search does
    // not wrap round to it.
    QTest::newRow("from the caret on") << "ab ab ab" << 1 << "ab"
                                       << "X" << 0 << 0 << "ab X X" << 2;
    QTest::newRow("line breaks both ways") << "a\n\nb\n"
                                           << 0 << "\n"
                                           << "<BR>\n"
                                           << 0 << 0 << "a<BR>\n<BR>\nb<BR>\n"
                                           << 3;
    QTest::newRow("ignoring case") << "Ab aB" << 0 << "ab"
                                   << "x" << 0 << 0 << "x x" << 2;
    QTest::newRow("nothing found") << "abc" << 0 << "d"
                                   << "x" << 0 << 0 << "abc" << 0;
    QTest::newRow("empty search text") << "abc" << 0 << ""
                                       << "x" << 0 << 0 << "abc" << 0;
    QTest::newRow("inside a selection, growing") << "ab ab | ab" << 0 << "ab"
                                                 << "abab" << 0 << 5 << "abab abab | ab" << 2;
    // The end shrinks from 5 to 3 to 1 as the two matches go, so the "ab" behind the bar stays out
    // of reach.
    QTest::newRow("inside a selection, shrinking") << "ab ab | ab" << 0 << "ab"
                                                   << "" << 0 << 5 << "  | ab" << 2;
    // Fifteen deletions bring the end from 15 down to 0. It must still act as a limit then, or the
    // last three letters would go too.
    QTest::newRow("a selection whose text all goes") << "aaaaaaaaaaaaaaa aaa" << 0 << "a"
                                                     << "" << 0 << 15 << " aaa" << 15;
    // The replacement now stands before the next match and decides whether it is a word.
    QTest::newRow("whole words after a replacement") << ".." << 0 << "."
                                                     << "a" << ww << 0 << "a." << 1;
    // At first the second ".a" follows a letter and is no whole word. Once "-" has taken the place
    // of the first one it is, so the count is 2; a test against the unchanged text would give 1.
    QTest::newRow("whole words after a replacement that ends a word")
        << ".a.a" << 0 << ".a"
        << "-" << ww << 0 << "--" << 2;
    // After the first deletion the second "+a" stands at the very start of the text, with no
    // letter before it any more.
    QTest::newRow("whole words after a deletion") << "+a+a" << 0 << "+a"
                                                  << "" << ww << 0 << "" << 2;
    // The letter before the second match is a surrogate pair.
    QTest::newRow("whole words after a replacement beyond 16 bits")
        << ".." << 0 << "." << QString::fromUtf8("\xF0\x9D\x90\x80") << ww << 0
        << QString::fromUtf8("\xF0\x9D\x90\x80.") << 1;
}

void TestSearchSteps::replace_all_as_the_loop() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(int, options);
    QFETCH(int, end);
    QFETCH(QString, result);
    QFETCH(int, count);
    // In these rows an end of 0 means no limit.
    const SearchRange range{end > 0, end};
    a_->setText(text);
    a_->setSelStart(caret);
    b_->setText(text);
    b_->setSelStart(caret);
    const Outcome want = reference_replace_all(*a_, search, replacement, options, range);
    const Outcome got = fast_replace_all(*b_, search, replacement, options, range);
    // The plain loop is held against the result written in the row as well, so a mistake that both
    // ways share does not go unnoticed.
    QCOMPARE(want.text, result);
    QCOMPARE(want.count, count);
    QCOMPARE(got.text, want.text);
    QCOMPARE(got.count, want.count);
    QCOMPARE(got.sel_start, want.sel_start);
    QCOMPARE(got.sel_length, want.sel_length);
}

void TestSearchSteps::replace_all_as_the_loop_on_random_texts() {
    // Few letters, so that matches touch each other, overlap and sit at word boundaries.
    const QString alphabet = QString::fromUtf8("aab_ .\nA\xC3\xA9");
    // The fixed seed gives the same rounds on every run, so the round number in a failure message
    // is enough to find the case again.
    QRandomGenerator rng(20261222);
    const auto random_text = [&](int max) {
        QString s;
        // bounded() leaves out its upper limit, so the + 1 makes max itself possible; 0 gives an
        // empty text.
        const int n = rng.bounded(max + 1);
        for (int i = 0; i < n; ++i) {
            s.append(alphabet[rng.bounded(int(alphabet.size()))]);
        }
        return s;
    };
    for (int round = 0; round < 400; ++round) {
        const QString text = random_text(40);
        QString search = random_text(3);
        // About one search text in four comes out empty. Odd rounds turn it into "a", even rounds
        // keep it, so the empty case is still tried but does not use up too many rounds.
        if (search.isEmpty() && round % 2) {
            search = QStringLiteral("a");
        }
        const QString replacement = random_text(3);
        const int options = find_options(rng.bounded(2), rng.bounded(2));
        const int caret = rng.bounded(int(text.size()) + 1);
        SearchRange range;
        if (rng.bounded(3) == 0) {
            // The end lies between the caret and the end of the text, both included, so empty
            // ranges and ranges over the whole rest come up as well.
            range = SearchRange{true, caret + rng.bounded(int(text.size()) - caret + 1)};
        }
        a_->setText(text);
        a_->setSelStart(caret);
        b_->setText(text);
        b_->setSelStart(caret);
        const Outcome want = reference_replace_all(*a_, search, replacement, options, range);
        const Outcome got = fast_replace_all(*b_, search, replacement, options, range);
        const QByteArray where = QStringLiteral("round %1: \"%2\" / \"%3\" -> \"%4\", options %5")
                                     .arg(round)
                                     .arg(text, search, replacement)
                                     .arg(options)
                                     .toUtf8();
        QVERIFY2(got.text == want.text, where.constData());
        QVERIFY2(got.count == want.count, where.constData());
        QVERIFY2(got.sel_start == want.sel_start && got.sel_length == want.sel_length,
                 where.constData());
    }
}

void TestSearchSteps::replace_all_keeps_formats_as_the_loop() {
    QRandomGenerator rng(7);
    const QString words[] = {QStringLiteral("ab"), QStringLiteral(" "), QStringLiteral("\n"),
                             QStringLiteral("cab"), QStringLiteral("b")};
    // Several pairs add, remove or move line breaks. Paragraphs are split and joined there, and it
    // has to come out right which one's alignment survives.
    const std::pair<QString, QString> pairs[] = {
        {QStringLiteral("ab"), QStringLiteral("XYZ")},
        {QStringLiteral("b"), QString()},
        {QStringLiteral("\n"), QStringLiteral("!\n")},
        {QStringLiteral("b\n"), QStringLiteral("q")},
        {QStringLiteral(" "), QStringLiteral("\n\n")},
        {QStringLiteral("\n"), QString()},
        {QStringLiteral("\n\n"), QStringLiteral("\n")},
        {QStringLiteral("b\n"), QStringLiteral("\nb")},
    };
    for (int round = 0; round < 240; ++round) {
        QString text;
        const int n = rng.bounded(4, 40);
        for (int i = 0; i < n; ++i) {
            text += words[rng.bounded(5)];
        }
        // 240 rounds give each of the 8 pairs 30 turns. As 8 and 3 share no factor, 10 of those
        // run with budget 0.
        const auto& [search, replacement] = pairs[round % 8];
        for (EditorBuffer* e : {a_, b_}) {
            e->setText(text);
            format_some(*e, quint32(round));
            // Formatting moves the selection about, so the caret has to go back to the start
            // before the run.
            e->setSelStart(0);
        }
        const QByteArray where = QStringLiteral("round %1").arg(round).toUtf8();
        const Outcome want = reference_replace_all(*a_, search, replacement, 0, {});
        // Every third round with budget 0, one stretch per edit.
        const Outcome got =
            fast_replace_all(*b_, search, replacement, 0, {}, round % 3 == 0 ? 0 : 1000);
        QVERIFY2(got.text == want.text, where.constData());
        QVERIFY2(got.sel_start == want.sel_start, where.constData());
        compare_formats(*b_->document(), *a_->document());
        // A failure inside compare_formats ends only that function. Without this check the rounds
        // would go on, and the text that led to it would not be printed.
        if (QTest::currentTestFailed()) {
            qWarning("%s: \"%s\"", where.constData(), qPrintable(text));
            return;
        }
    }
}

void TestSearchSteps::replace_all_in_many_slices() {
    // Matches close together, far apart and across lines, replaced one stretch per edit: the
    // buffer's plain text must keep up with the document after every edit.
    QString text;
    QRandomGenerator rng(3);
    // Gaps of 0 to 699 characters put matches both side by side and far apart. About one piece in
    // four adds three line breaks, which makes empty paragraphs.
    while (text.size() < 60'000) {
        text += QStringLiteral("<td>");
        text += QString(rng.bounded(0, 700), u'x');
        if (rng.bounded(4) == 0) {
            text += QStringLiteral("\n\n\n");
        }
    }
    a_->setText(text);
    b_->setText(text);
    // Both buffers get seed 11 on equal texts and so the same formats, which the comparison at the
    // end needs.
    format_some(*a_, 11);
    format_some(*b_, 11);
    a_->setSelStart(0);
    b_->setSelStart(0);
    const Outcome want =
        reference_replace_all(*a_, QStringLiteral("<TD>"), QStringLiteral("<td class=c>"), 0, {});
    // The search text is in capitals and matches "<td>" only because option 0 ignores case. The
    // last argument is the budget of 0.
    const Outcome got =
        fast_replace_all(*b_, QStringLiteral("<TD>"), QStringLiteral("<td class=c>"), 0, {}, 0);
    QCOMPARE(got.count, want.count);
    QVERIFY(got.text == want.text);
    QCOMPARE(got.sel_start, want.sel_start);
    // The text is read afresh from the document and held against what the buffer reports.
    // characterCount() includes the closing paragraph mark, which is not part of the text, hence
    // the - 1.
    QVERIFY(PlainTextMirror::read(*b_->document(), 0, b_->document()->characterCount() - 1) ==
            b_->Text());
    compare_formats(*b_->document(), *a_->document());
}

void TestSearchSteps::replace_all_on_a_large_page() {
    // Stretches larger than one edit takes: the text is as a plain replacement makes it.
    QString text;
    for (int i = 0; text.size() < 700'000; ++i) {
        text += QStringLiteral("<P>Line %1 with a word and another word.\n").arg(i);
    }
    QString want = text;
    // QString::replace can stand in for the loop here: "word" cannot overlap itself, nothing is
    // limited and whole words are not asked for.
    want.replace(QStringLiteral("word"), QStringLiteral("term"), Qt::CaseInsensitive);
    b_->setText(text);
    b_->setSelStart(0);
    const Outcome got =
        fast_replace_all(*b_, QStringLiteral("WORD"), QStringLiteral("term"), 0, {});
    // The text holds "word" in small letters only, twice in each line, so a count that minds case
    // finds the same matches as the search for "WORD".
    QCOMPARE(got.count, int(text.count(QStringLiteral("word"))));
    QVERIFY(got.text == want);
    // The caret must end up right behind the last replacement, 4 being the length of "term".
    QCOMPARE(got.sel_start, int(want.lastIndexOf(QStringLiteral("term")) + 4));
    QVERIFY(PlainTextMirror::read(*b_->document(), 0, b_->document()->characterCount() - 1) ==
            want);
}

// As the class is defined in a .cpp, its moc output has to be included below it.
QTEST_MAIN(TestSearchSteps)
#include "test_search_steps.moc"
