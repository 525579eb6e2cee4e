/*
 * Checks two searches, find_text and find_text_simple, against shared expectations. A table of
 * hand-written cases fixes what range, case and whole words mean. Random texts are then compared
 * with brute_force, a slow search kept here as the reference. Last, a text of 4096 characters puts
 * a single match at chosen offsets, for find_text alone. Throughout, a match starts at from or
 * later and ends at to or earlier, and -1 means there is none.
 */
#include <QtTest>

#include "editor/text_search.h"

using namespace kalvane;

namespace {

TextSearch how(bool match_case, bool whole_word) {
    TextSearch h;
    h.match_case = match_case;
    h.whole_word = whole_word;
    return h;
}

// Every starting place compared one by one: the meaning both searches must share.
qsizetype brute_force(QStringView text, QStringView needle, qsizetype from, qsizetype to,
                      TextSearch h) {
    const auto word = [](char32_t c) { return c == '_' || QChar::isLetterOrNumber(c); };
    // A negative from starts at 0 and a to past the end is cut to the text's size, so sliced stays
    // in bounds. The whole match must fit before to: for "abc" in "abcabc" with from 1 and to 5, k
    // tries 1 and 2 and stops at 3, since 3 + 3 is over 5, giving -1.
    for (qsizetype k = std::max<qsizetype>(from, 0); k + needle.size() <= std::min(to, text.size());
         ++k) {
        // An empty needle would equal the empty slice at the first k, so it is turned away here
        // and counts as not found.
        if (needle.isEmpty()) {
            return -1;
        }
        const QStringView here = text.sliced(k, needle.size());
        if (here.compare(needle, h.match_case ? Qt::CaseSensitive : Qt::CaseInsensitive) != 0) {
            continue;
        }
        if (h.whole_word) {
            // Neighbours are read from the whole text, not just the range, so a letter right
            // before from still spoils the match. The ends of the text count as word edges.
            if (k > 0 && word(text[k - 1].unicode())) {
                continue;
            }
            const qsizetype end = k + needle.size();
            if (end < text.size() && word(text[end].unicode())) {
                continue;
            }
        }
        return k;
    }
    return -1;
}

}  // namespace

// Qt Test pairs the slots by name: a _data slot fills a table, and the slot without that ending
// runs once per row.
class TestTextSearch : public QObject {
    Q_OBJECT
  private slots:
    void finds_data();
    void finds();
    void agrees_with_brute_force_data();
    void agrees_with_brute_force();
    void long_text_edges_data();
    void long_text_edges();
};

void TestTextSearch::finds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("match_case");
    QTest::addColumn<bool>("whole_word");
    QTest::addColumn<int>("expected");

    QTest::newRow("case ignored") << "Hello World"
                                  << "WORLD" << 0 << 11 << false << false << 6;
    QTest::newRow("case kept misses") << "Hello World"
                                      << "world" << 0 << 11 << true << false << -1;
    QTest::newRow("case kept hits the right one") << "world World"
                                                  << "World" << 0 << 11 << true << false << 6;
    QTest::newRow("from skips a match") << "abcabc"
                                        << "abc" << 1 << 6 << false << false << 3;
    QTest::newRow("match must end by to") << "abcabc"
                                          << "abc" << 1 << 5 << false << false << -1;
    QTest::newRow("match ending at to") << "abcabc"
                                        << "abc" << 3 << 6 << false << false << 3;
    QTest::newRow("to beyond the text") << "abc"
                                        << "c" << 0 << 99 << false << false << 2;
    QTest::newRow("negative from") << "abc"
                                   << "a" << -4 << 3 << false << false << 0;
    QTest::newRow("empty needle") << "abc"
                                  << "" << 0 << 3 << false << false << -1;
    QTest::newRow("needle longer than text") << "ab"
                                             << "abc" << 0 << 2 << false << false << -1;
    // The cat at 3 follows the n of concat, so the search must go on after a failed word check
    // instead of giving up.
    QTest::newRow("whole word skips part of a word") << "concat cat"
                                                     << "cat" << 0 << 10 << false << true << 7;
    QTest::newRow("underscore joins words") << "a_cat cat"
                                            << "cat" << 0 << 9 << false << true << 6;
    QTest::newRow("digit joins words") << "9cat cat"
                                       << "cat" << 0 << 8 << false << true << 5;
    QTest::newRow("punctuation separates words") << "<cat>"
                                                 << "cat" << 0 << 5 << false << true << 1;
    QTest::newRow("word context outside the range") << "xcat cat"
                                                    << "cat" << 1 << 8 << false << true << 5;
    // ß has to count as the one unit it is: the first word and the space fill 0 to 6, so Ä is at
    // 7. Folding ß to ss would move it to 8.
    QTest::newRow("accented letters fold")
        << QString::fromUtf8("Straße ÄPFEL") << QString::fromUtf8("äpfel") << 0 << 12 << false
        << false << 7;
    QTest::newRow("accented letter joins words")
        << QString::fromUtf8("écat cat") << "cat" << 0 << 8 << false << true << 5;
    // U+212A folds to plain k, so a search that tried only k and K as the first letter would miss
    // this match.
    QTest::newRow("kelvin sign folds to k")
        << QString::fromUtf8("\u212Aelvin") << "kelvin" << 0 << 6 << false << false << 0;
    QTest::newRow("long s folds to s")
        << QString::fromUtf8("pa\u017F") << "PAS" << 0 << 3 << false << false << 0;
    QTest::newRow("final sigma") << QString::fromUtf8("ΛΟΓΟΣ") << QString::fromUtf8("λογος") << 0
                                 << 5 << false << false << 0;
    // U+10400 takes two UTF-16 units, so the text has 4 units and the needle 3. Folding has to
    // treat the surrogate pair as one character.
    QTest::newRow("outside the basic plane")
        << QString::fromUtf8("x\U00010400y") << QString::fromUtf8("\U00010428y") << 0 << 4 << false
        << false << 1;
    QTest::newRow("no-break space is not a space")
        << QString::fromUtf8("a\u00A0b a b") << "a b" << 0 << 7 << false << false << 4;
    QTest::newRow("line break") << "ab\ncd"
                                << "\n"
                                << 0 << 5 << false << false << 2;
}

void TestTextSearch::finds() {
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, match_case);
    QFETCH(bool, whole_word);
    QFETCH(int, expected);
    QCOMPARE(find_text(text, needle, from, to, how(match_case, whole_word)), qsizetype(expected));
    QCOMPARE(find_text_simple(text, needle, from, to, how(match_case, whole_word)),
             qsizetype(expected));
}

void TestTextSearch::agrees_with_brute_force_data() {
    QTest::addColumn<bool>("match_case");
    QTest::addColumn<bool>("whole_word");
    QTest::newRow("ignore case") << false << false;
    QTest::newRow("match case") << true << false;
    QTest::newRow("whole words") << false << true;
    QTest::newRow("whole words, match case") << true << true;
}

void TestTextSearch::agrees_with_brute_force() {
    QFETCH(bool, match_case);
    QFETCH(bool, whole_word);
    // A small alphabet with case pairs, word and non-word characters keeps matches frequent.
    const QString alphabet = QString::fromUtf8("aAbB kK\u212A_<>\n\u00E9\u00C9");
    // The seed is fixed and no draw depends on the two flags, so the four rows see the same 3000
    // cases and a failure comes back on the next run.
    QRandomGenerator rng(20240517);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int n = rng.bounded(80);
        for (int i = 0; i < n; ++i) {
            text += alphabet[rng.bounded(int(alphabet.size()))];
        }
        QString needle;
        // About half the needles are cut from the text so that matches do occur. mid stops at the
        // end of the text, but at is below n, so at least one character is left. The n > 0 test
        // comes first because an empty text has no place to draw.
        if (n > 0 && rng.bounded(2) == 0) {
            const int at = rng.bounded(n);
            needle = text.mid(at, 1 + rng.bounded(5));
        } else {
            for (int i = 0, m = 1 + rng.bounded(4); i < m; ++i) {
                needle += alphabet[rng.bounded(int(alphabet.size()))];
            }
        }
        // from lies between -2 and n - 2, and to between n - n / 3 and n, so negative starts,
        // shortened ends and empty ranges can all occur.
        const int from = rng.bounded(n + 1) - 2;
        const int to = n - rng.bounded(n + 1) / 3;
        const TextSearch h = how(match_case, whole_word);
        const qsizetype expected = brute_force(text, needle, from, to, h);
        QCOMPARE(find_text(text, needle, from, to, h), expected);
        QCOMPARE(find_text_simple(text, needle, from, to, h), expected);
    }
}

void TestTextSearch::long_text_edges_data() {
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("needle");
    // Places around the widths of the vector steps and the end of the text.
    for (int at : {0, 1, 7, 8, 15, 16, 17, 31, 1000, 4087, 4088, 4090}) {
        QTest::addRow("needle of 6 at %d", at) << at << "Needle";
        QTest::addRow("needle of 1 at %d", at) << at << "Q";
    }
}

void TestTextSearch::long_text_edges() {
    QFETCH(int, at);
    QFETCH(QString, needle);
    // No needle in the table contains an x, so the text holds exactly one match.
    QString text(4096, u'x');
    // Keeps the needle inside the text: six characters fit last at 4096 - 6 = 4090.
    const int place = std::min<int>(at, int(text.size() - needle.size()));
    text.replace(place, needle.size(), needle);
    QCOMPARE(find_text(text, needle.toLower(), 0, text.size(), how(false, false)),
             qsizetype(place));
    QCOMPARE(find_text(text, needle, 0, text.size(), how(true, false)), qsizetype(place));
    // Both needles in the table have a capital, so their lower-case form must be missed here; the
    // other branch serves a needle without capitals.
    QCOMPARE(find_text(text, needle.toLower(), 0, text.size(), how(true, false)),
             needle == needle.toLower() ? qsizetype(place) : qsizetype(-1));
    // A range that stops one short of the match's end misses it.
    QCOMPARE(find_text(text, needle, 0, place + needle.size() - 1, how(true, false)),
             qsizetype(-1));
    QCOMPARE(find_text(text, needle, place + 1, text.size(), how(true, false)), qsizetype(-1));
}

QTEST_APPLESS_MAIN(TestTextSearch)
#include "test_text_search.moc"
