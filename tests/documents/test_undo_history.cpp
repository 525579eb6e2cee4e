/*
 * Checks that UndoHistory gives back the texts and selections pushed into it exactly, newest
 * first, while it keeps at most 32 entries and stores far less than 32 full copies. Each test
 * pushes UndoEntry snapshots, then pops them or measures what is stored. Equal, empty and
 * repeating texts get a test of their own, because there the common start and end of two
 * neighbours can overlap.
 */
#include <QRandomGenerator>
#include <QTest>
#include <vector>

#include "documents/undo_history.h"

using namespace kalvane;

class UndoHistoryTest : public QObject {
    Q_OBJECT
  private slots:
    void snapshots_come_back_exactly_newest_first() {
        // A fixed seed gives the same edits in each run, so a failure can be repeated.
        QRandomGenerator rng(7);
        QString text = QStringLiteral("<html><body>start</body></html>");
        std::vector<UndoEntry> pushed;
        UndoHistory h;
        for (int step = 0; step < 32; ++step) {
            const int at = rng.bounded(static_cast<int>(text.size()) + 1);
            // At most 5 characters are cut, and none past the end; bounded() leaves out its upper
            // limit, hence the + 1.
            const int cut = rng.bounded(std::min<int>(5, static_cast<int>(text.size()) - at) + 1);
            // Edits of every shape: growth, shrinking, repeats that confuse the common ends.
            text.replace(at, cut,
                         step % 3 == 0 ? QString() : QStringLiteral("<b>x</b>").repeated(step % 4));
            pushed.push_back(UndoEntry{text, at, step});
            h.push(pushed.back());
        }
        QCOMPARE(h.count(), 32);
        for (int i = 31; i >= 0; --i) {
            const UndoEntry e = h.pop();
            QCOMPARE(e.text, pushed[i].text);
            QCOMPARE(e.sel_start, pushed[i].sel_start);
            QCOMPARE(e.sel_length, pushed[i].sel_length);
        }
        QCOMPARE(h.count(), 0);
    }

    void the_oldest_drops_out_after_32() {
        UndoHistory h;
        for (int i = 0; i < 33; ++i) {
            h.push(UndoEntry{QString::number(i), i, 0});
        }
        QCOMPARE(h.count(), 32);
        UndoEntry last;
        while (h.count() > 0) {
            last = h.pop();
        }
        // Of the 33 pushes, 0 to 32, the first has dropped out, so the last entry popped is 1.
        QCOMPARE(last.text, QStringLiteral("1"));
    }

    void identical_and_repeating_texts() {
        UndoHistory h;
        h.push(UndoEntry{QStringLiteral("aaaa"), 0, 0});
        h.push(UndoEntry{QStringLiteral("aaaa"), 1, 0});
        h.push(UndoEntry{QStringLiteral("aa"), 2, 0});
        h.push(UndoEntry{QStringLiteral("aaaaaa"), 3, 0});
        h.push(UndoEntry{QString(), 4, 0});
        QCOMPARE(h.pop().text, QString());
        QCOMPARE(h.pop().text, QStringLiteral("aaaaaa"));
        QCOMPARE(h.pop().text, QStringLiteral("aa"));
        QCOMPARE(h.pop().text, QStringLiteral("aaaa"));
        QCOMPARE(h.pop().text, QStringLiteral("aaaa"));
    }

    void a_large_page_is_held_about_once() {
        const QString page = QStringLiteral("<p>some text of a long page</p>\n").repeated(100000);
        UndoHistory h;
        QString text = page;
        for (int i = 0; i < 32; ++i) {
            text.insert(i * 1000, QStringLiteral("<B></B>"));
            h.push(UndoEntry{text, 0, 0});
        }
        // The page has 3,200,000 characters, so 32 whole copies would need over 100 million; the
        // bound allows one copy and 2000 characters for each entry.
        QVERIFY(h.stored_chars() < text.size() + 32 * 2000);
    }
};

QTEST_APPLESS_MAIN(UndoHistoryTest)
#include "test_undo_history.moc"
