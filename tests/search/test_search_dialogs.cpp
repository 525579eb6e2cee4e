// The Find and Replace dialogs over a bare frame with real editors: the step rules, histories,
// options, messages, match_pending, Replace All with its progress window, Cancel and Close.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "editor/editor_buffer.h"
#include "fake_search_host.h"
#include "platform/progress_window.h"
#include "search/find_dialog.h"
#include "search/replace_dialog.h"
#include "search/search.h"
#include "search/search_steps.h"

using namespace kalvane;

namespace {

// Gives a test a fresh host with the given number of documents and a Search working on it, and
// shows the frame at once, because the tests need real windows for focus, modality and visibility.
// A test that needs a second document passes 2, and the one for an empty frame passes 0.
struct Fixture {
    explicit Fixture(int documents = 1) : host(documents), search(host) { host.window.show(); }
    // The desk is checked whenever a fixture goes out of scope. Queue an answer only for a click
    // that is expected to show a message.
    ~Fixture() { host.desk.verify_all_used(); }

    // Looks up the current editor at each call, so assigning host.editor switches what the rest of
    // a test reads and edits. The pointer is dereferenced unchecked; the test with no documents
    // therefore stays away from ed(), doc() and set().
    EditorBuffer& ed() { return *host.editor; }
    Document& doc() { return *host.current_document(); }
    Find_dialog& find() { return search.find_dialog(); }
    Replace_dialog& replace() { return search.replace_dialog(); }
    // The current document holds text, unchanged, with [start, start + length) selected.
    void set(const QString& text, int start = 0, int length = 0) {
        // The text goes in before the selection, which must lie within it. The changed mark is
        // cleared only afterwards, so that loading the text does not count as a change.
        ed().setText(text);
        ed().setSelStart(start);
        ed().setSelLength(length);
        doc().set_datachanged(false);
        // Zeroed last, so that later checks count only the edits made by the dialogs and not the
        // loading above.
        host.quiet_edits = host.loud_edits = 0;
    }
    // QAbstractButton::click() calls the button directly and returns once its handler is done, so
    // the results can be checked on the next line. It also gets past a modal window; use
    // system_click() where that matters.
    void click(SearchDialog& d, const char* name) { d.button(QString::fromLatin1(name))->click(); }

    // The order of these two members matters: search is built on host, so host must be constructed
    // first and destroyed last.
    FakeSearchHost host;
    Search search;
};

// Switches as flags: 1 whole word, 2 match case, 4 search entire document.
void set_switches(SearchDialog& d, int switches) {
    // Writes the fields and not the check boxes, so callers do this before do_find(), which brings
    // the boxes into line. The value 3 means whole word with match case, and 0 clears all three.
    d.whole_word = switches & 1 ? 1 : 0;
    d.match_case = switches & 2 ? 1 : 0;
    d.search_all = switches & 4 ? 1 : 0;
}

const char* const kTyped = "";

// A click as the window system delivers it, which a modal window holds back (a button's
// click() would not be).
void system_click(QWidget* w) {
    // The event goes to the top-level window's QWindow at the widget's centre, mapped to that
    // window's coordinates, so Qt applies its modal blocking before it picks the widget. The
    // window must have been shown already, since windowHandle() is null before the native window
    // exists.
    QWidget* top = w->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      w->mapTo(top, w->rect().center()));
}

}  // namespace

// Qt Test runs the private slots in the order declared here and calls a test once for each row of
// the slot with the same name plus _data. Each test builds its own Fixture, so no text, history or
// snapshot carries over from one to the next.
class TestSearchDialogs : public QObject {
    Q_OBJECT
  private slots:
    void find_next_walks_the_matches_data();
    void find_next_walks_the_matches();
    void history_adds_a_new_text_at_the_top_data();
    void history_adds_a_new_text_at_the_top();
    void close_keeps_the_typed_text_out_of_the_history();
    void switches_shown_and_toggled();
    void replace_finds_then_replaces();
    void replace_only_the_match_still_selected_data();
    void replace_only_the_match_still_selected();
    void replace_all_data();
    void replace_all();
    void replace_all_then_replace_searches_first();
    void one_undo_snapshot_per_document();
    void cancel_stops_replace_all();
    void close_stops_replace_all();
    void only_close_is_let_through_while_replace_all_runs();
    void nothing_without_a_document();
    void palettes_hidden_while_in_use();
    void help_enter_and_switching();
    void tab_order_follows_the_controls();
};

void TestSearchDialogs::find_next_walks_the_matches_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sel_start");
    QTest::addColumn<int>("sel_length");
    QTest::addColumn<QString>("typed");  // not typed: the search text comes from the selection
    QTest::addColumn<int>("switches");
    QTest::addColumn<QString>("search_box");
    QTest::addColumn<QList<int>>("found");  // per click; -1: "Finished Searching Selection"

    // The caret is left at 4 when the dialog opens and the search starts one past it, so the "dog"
    // at 4 is skipped and the one at 12 is found. From 13 on there is no other.
    QTest::newRow("short selection becomes the search text")
        << "cat dog cat dog cat" << 4 << 3 << kTyped << 0 << "dog" << QList<int>{12, -1};
    QTest::newRow("a line break selected alone") << "a\nb\nc" << 1 << 1 << kTyped << 0 << "\n"
                                                 << QList<int>{3, -1};
    QTest::newRow("14 characters still do") << "abcdefghijklmn abcdefghijklmn" << 0 << 14 << kTyped
                                            << 0 << "abcdefghijklmn" << QList<int>{15, -1};
    // The selection covers 0 to 17 and the match at 15 ends exactly there, so it still counts.
    // Those at 18 and 21 lie outside and are not reached.
    QTest::newRow("15 characters limit the search") << "ab ab ab ab ab ab ab ab" << 0 << 17 << "ab"
                                                    << 0 << "ab" << QList<int>{3, 6, 9, 12, 15, -1};
    // With this switch each click searches from the top again, so the second click finds the match
    // at 0 once more instead of moving on to 5.
    QTest::newRow("search entire document stays on the first match, at 0 too")
        << "ab x ab" << 5 << 0 << "ab" << 4 << "ab" << QList<int>{0, 0};
    QTest::newRow("line breaks, the empty line included")
        << "a\n\nb\n"
        << 0 << 0 << "^p" << 0 << "^p" << QList<int>{1, 2, 4, -1};
    QTest::newRow("tab escape") << "a\tb\nc" << 0 << 0 << "^t" << 0 << "^t" << QList<int>{1, -1};
    // Of the later words, "cats" at 8 fails as a whole word and "CAT" at 13 fails on case, which
    // leaves 4 and 17.
    QTest::newRow("match case and whole word")
        << "Cat cat cats CAT cat" << 0 << 0 << "cat" << 3 << "cat" << QList<int>{4, 17, -1};
    QTest::newRow("empty search text") << "abc" << 0 << 0 << "" << 0 << "" << QList<int>{-1};
    QTest::newRow("not there") << "abc" << 0 << 0 << "x" << 0 << "x" << QList<int>{-1};
}

// Runs each row twice, once per dialog, with a new fixture each time. It opens the dialog, checks
// what opening did to the search box and the selection, then clicks Find Next once per entry of
// found.
void TestSearchDialogs::find_next_walks_the_matches() {
    QFETCH(QString, text);
    QFETCH(int, sel_start);
    QFETCH(int, sel_length);
    QFETCH(QString, typed);
    QFETCH(int, switches);
    QFETCH(QString, search_box);
    QFETCH(QList<int>, found);
    // The same rules in both dialogs; only the message's title differs.
    for (const bool in_replace : {false, true}) {
        Fixture f;
        SearchDialog& d = in_replace ? static_cast<SearchDialog&>(f.replace()) : f.find();
        // Selection and switches must be in place before do_find(), because opening the dialog
        // takes the search text from a short selection and shows the switches in the boxes.
        f.set(text, sel_start, sel_length);
        set_switches(d, switches);
        f.search.do_find(in_replace);
        QVERIFY(d.isVisible());
        // The box is left alone only for rows that expect it to be filled from the selection. A
        // row that expects an empty box sets it explicitly.
        if (!typed.isEmpty() || search_box.isEmpty()) {
            d.combo1()->setEditText(typed);
        }
        QCOMPARE(d.combo1()->currentText(), search_box);
        // A selection shorter than kShortSelection is used up by opening: it collapses to a caret
        // at its start. A longer one stands for the range to search and is not checked here.
        if (sel_length < kShortSelection) {
            QCOMPARE(f.ed().SelStart(), sel_start);
            QCOMPARE(f.ed().SelLength(), 0);
        }
        for (int expected : found) {
            // Remembered before the click, to show below that a search without a result leaves the
            // selection as it was.
            const int before_start = f.ed().SelStart();
            const int before_length = f.ed().SelLength();
            if (expected < 0) {
                // The answer has to be queued before the click, because the message appears and is
                // answered inside click().
                f.host.desk.answer_message(kOk);
            }
            f.click(d, "FindNext");
            if (expected < 0) {
                // One message in total is enough to ask for, since -1 occurs only as the last
                // entry of a row.
                QCOMPARE(f.host.desk.messages.size(), std::size_t(1));
                const Message& m = f.host.desk.messages.back();
                QCOMPARE(m.text, QStringLiteral("Finished Searching Selection"));
                QCOMPARE(m.title, in_replace ? QStringLiteral("Replace") : QStringLiteral("Find"));
                QCOMPARE(m.icon, Icon::Information);
                QCOMPARE(m.buttons, Buttons::Ok);
                // When nothing more is found, the last match stays selected. In the first row that
                // is the "dog" at 12. The check is left out for a search of the entire document.
                if (!(switches & 4)) {
                    QCOMPARE(f.ed().SelStart(), before_start);
                    QCOMPARE(f.ed().SelLength(), before_length);
                }
            } else {
                QCOMPARE(f.ed().SelStart(), expected);
                // The selected length is that of the translated text: "^p" is two characters in
                // the box but selects the single line break it stands for.
                QCOMPARE(f.ed().SelLength(), int(Translate_Specials(search_box).size()));
            }
        }
        if (in_replace) {
            // match_pending follows the last click: set after a match, clear after a search that
            // found nothing. Only the entire-document row ends on a match.
            QCOMPARE(f.replace().match_pending != 0, found.back() >= 0);
        }
    }
}

void TestSearchDialogs::history_adds_a_new_text_at_the_top_data() {
    QTest::addColumn<QStringList>("searches");
    QTest::addColumn<QStringList>("history");

    QTest::newRow("twice in a row, once") << QStringList{"a", "a"} << QStringList{"a"};
    // A new text is compared with the previous search only and not with the whole list, so "a"
    // returns to the top although an older "a" is still further down.
    QTest::newRow("the first again, again at the top")
        << QStringList{"a", "b", "a"} << QStringList{"a", "b", "a"};
    QTest::newRow("case counts") << QStringList{"a", "A"} << QStringList{"A", "a"};
}

// Searches for each text in turn through the Replace dialog and then reads both lists from the
// top. The replacement is the search text plus "!", so the second list must grow in step with the
// first.
void TestSearchDialogs::history_adds_a_new_text_at_the_top() {
    QFETCH(QStringList, searches);
    QFETCH(QStringList, history);
    Fixture f;
    // This text contains none of the searched letters, so each Find Next ends with one message and
    // needs one answer.
    f.set(QStringLiteral("xyz"));
    f.search.do_find(true);
    for (const QString& s : searches) {
        f.replace().combo1()->setEditText(s);
        f.replace().combo2()->setEditText(s + QStringLiteral("!"));
        f.host.desk.answer_message(kOk);
        f.click(f.replace(), "FindNext");
        // Adding an entry to the list must not disturb what stands in the edit field.
        QCOMPARE(f.replace().combo1()->currentText(), s);
    }
    QStringList got;
    QStringList got2;
    for (int i = 0; i < f.replace().combo1()->count(); ++i) {
        got << f.replace().combo1()->itemText(i);
    }
    for (int i = 0; i < f.replace().combo2()->count(); ++i) {
        got2 << f.replace().combo2()->itemText(i);
    }
    QCOMPARE(got, history);
    QStringList history2;
    for (const QString& h : history) {
        history2 << h + QStringLiteral("!");
    }
    QCOMPARE(got2, history2);
}

// Closing stores the typed text in last_search without listing it. The Find Next after reopening
// therefore sees nothing new and the list stays empty, while "other" differs and becomes the first
// entry.
void TestSearchDialogs::close_keeps_the_typed_text_out_of_the_history() {
    Fixture f;
    f.set(QStringLiteral("no matches"));
    f.search.do_find(false);
    f.find().combo1()->setEditText(QStringLiteral("typed"));
    f.click(f.find(), "Cancel");
    QVERIFY(!f.find().isVisible());
    QCOMPARE(f.find().last_search, QStringLiteral("typed"));
    f.search.do_find(false);
    f.host.desk.answer_message(kOk);
    f.click(f.find(), "FindNext");
    QCOMPARE(f.find().combo1()->count(), 0);
    f.find().combo1()->setEditText(QStringLiteral("other"));
    f.host.desk.answer_message(kOk);
    f.click(f.find(), "FindNext");
    QCOMPARE(f.find().combo1()->count(), 1);
}

void TestSearchDialogs::switches_shown_and_toggled() {
    Fixture f;
    f.set(QStringLiteral("Word word"));
    // Set as a field before opening, so that the checks below show the box taking its state from
    // the field.
    f.find().match_case = 1;
    f.search.do_find(false);
    QVERIFY(f.find().match_case_box()->isChecked());
    QVERIFY(!f.find().whole_word_box()->isChecked());
    // Clicking works the other way round, from box to field: match case goes from 1 to 0 and whole
    // word from 0 to 1.
    f.find().match_case_box()->click();
    f.find().whole_word_box()->click();
    QCOMPARE(f.find().match_case, 0);
    QCOMPARE(f.find().whole_word, 1);
    QVERIFY(!f.find().match_case_box()->isChecked());
    QVERIFY(f.find().whole_word_box()->isChecked());
    // Each dialog keeps switches of its own.
    QCOMPARE(f.replace().whole_word, 0);
    // Opening again shows what the switches hold, whatever the boxes were set to meanwhile.
    f.find().search_all_box()->setChecked(true);
    f.search.do_find(false);
    QVERIFY(!f.find().search_all_box()->isChecked());
    QVERIFY(f.find().whole_word_box()->isChecked());
}

// Walks through the two-step rule of the Replace button: a click without a pending match only
// searches, and the next click replaces what was found. The text has "one" at 0, 8 and 16, and
// "ONE" finds them because match case is off.
void TestSearchDialogs::replace_finds_then_replaces() {
    Fixture f;
    f.set(QStringLiteral("one two one two one"));
    f.search.do_find(true);
    f.replace().combo1()->setEditText(QStringLiteral("ONE"));
    f.replace().combo2()->setEditText(QStringLiteral("1^p"));
    // The search starts one past the caret, so the "one" at 0 is passed over.
    f.click(f.replace(), "Replace");
    QCOMPARE(f.ed().SelStart(), 8);
    QCOMPARE(f.ed().SelLength(), 3);
    QVERIFY(f.replace().match_pending);
    QCOMPARE(f.ed().Text(), QStringLiteral("one two one two one"));
    f.click(f.replace(), "Replace");
    // "1^p" becomes the two characters "1" and a line break, so the caret lands at 8 + 2 = 10 and
    // the last "one" moves from 16 to 15.
    QCOMPARE(f.ed().Text(), QStringLiteral("one two 1\n two one"));
    QCOMPARE(f.ed().SelStart(), 10);
    QCOMPARE(f.ed().SelLength(), 0);
    QVERIFY(!f.replace().match_pending);
    f.click(f.replace(), "Replace");
    QCOMPARE(f.ed().SelStart(), 15);
    f.click(f.replace(), "Replace");
    QCOMPARE(f.ed().Text(), QStringLiteral("one two 1\n two 1\n"));
    f.host.desk.answer_message(kOk);
    // The search does not wrap round: the "one" at 0 is still there, yet the click reports the end
    // and changes nothing.
    f.click(f.replace(), "Replace");
    QCOMPARE(f.host.desk.messages.back().text, QStringLiteral("Finished Searching Selection"));
    QCOMPARE(f.host.desk.messages.back().title, QStringLiteral("Replace"));
    QCOMPARE(f.ed().Text(), QStringLiteral("one two 1\n two 1\n"));
}

void TestSearchDialogs::replace_only_the_match_still_selected_data() {
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sel_start");

    // "x Ab ab Ab", "ab" found at 2, then:
    QTest::newRow("still the match: replaced") << 0 << "x R ab Ab" << 3;
    // In each row from here on, the click must search instead of replacing. The next match after
    // the disturbed one at 2 is the "ab" at 5, so the caret tells searching (5) from replacing (3,
    // just after the "R").
    QTest::newRow("caret moved: searches") << 1 << "x Ab ab Ab" << 5;
    QTest::newRow("selection shorter: searches") << 2 << "x Ab ab Ab" << 5;
    QTest::newRow("match case now on: searches") << 3 << "x Ab ab Ab" << 5;
    QTest::newRow("text under it changed: searches") << 4 << "x Ax ab Ab" << 5;
    QTest::newRow("another document: searches there") << 5 << "x Ab ab Ab" << 5;
}

// Finds a match, disturbs one condition and clicks Replace. A pending match may be replaced only
// while document, position, length, text and switches still agree with it; otherwise text the user
// did not see found would be overwritten.
void TestSearchDialogs::replace_only_the_match_still_selected() {
    QFETCH(int, change);
    QFETCH(QString, text);
    QFETCH(int, sel_start);
    Fixture f(2);
    // Both documents hold the same text, so in case 5 only the document itself differs from the
    // one searched.
    f.host.editors[1]->setText(QStringLiteral("x Ab ab Ab"));
    f.set(QStringLiteral("x Ab ab Ab"));
    f.search.do_find(true);
    f.replace().combo1()->setEditText(QStringLiteral("ab"));
    f.replace().combo2()->setEditText(QStringLiteral("R"));
    f.click(f.replace(), "FindNext");
    QCOMPARE(f.ed().SelStart(), 2);
    switch (change) {
        case 1:
            f.ed().setSelStart(3);
            break;
        case 2:
            f.ed().setSelLength(1);
            break;
        case 3:
            // Clicked and not merely checked, so that the match_case field changes too. The
            // selected "Ab" then no longer matches "ab".
            f.replace().match_case_box()->click();
            break;
        case 4:
            // Turns "Ab" into "Ax" and selects the same two characters again, so position and
            // length agree and only the text gives the change away.
            f.ed().setSelStart(3);
            f.ed().setSelLength(1);
            f.ed().setSelText(QStringLiteral("x"));
            f.ed().setSelStart(2);
            f.ed().setSelLength(2);
            break;
        case 5:
            f.host.editor = f.host.editors[1];
            f.ed().setSelStart(2);
            f.ed().setSelLength(2);
            break;
        default:
            break;
    }
    f.click(f.replace(), "Replace");
    QCOMPARE(f.ed().Text(), text);
    QCOMPARE(f.ed().SelStart(), sel_start);
    // Replacing uses the pending match up, while searching finds a new one and sets it again.
    QCOMPARE(f.replace().match_pending != 0, change != 0);
    // A snapshot is taken when text is replaced; a search alone takes none.
    QCOMPARE(f.host.snapshots.size(), std::size_t(change == 0 ? 1 : 0));
}

void TestSearchDialogs::replace_all_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sel_start");
    QTest::addColumn<int>("sel_length");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<int>("switches");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("message");

    const QString none = QStringLiteral("Search String Not Found");
    // Unlike Find Next, Replace All starts at the caret itself, so the match at 0 is included and
    // all four are replaced.
    QTest::newRow("adjacent matches all replaced")
        << "aaaa" << 0 << 0 << "a"
        << "b" << 0 << "bbbb" << 4 << "Replaced 4 occurrence(s).";
    QTest::newRow("three apart") << "<b>x</b> <B>y</B> <b>" << 0 << 0 << "<b>"
                                 << "<strong>" << 0 << "<strong>x</b> <strong>y</B> <strong>" << 36
                                 << "Replaced 3 occurrence(s).";
    // The caret at 4 stands inside the second "ab", which begins at 3, so only the one at 6 lies
    // ahead. The caret ends after the last replacement, at 6 + 1 = 7.
    QTest::newRow("from the caret on") << "ab ab ab" << 4 << 0 << "ab"
                                       << "c" << 0 << "ab ab c" << 7 << "Replaced 1 occurrence(s).";
    QTest::newRow("search entire document from the top")
        << "ab ab ab" << 4 << 0 << "ab"
        << "c" << 4 << "c c c" << 5 << "Replaced 3 occurrence(s).";
    QTest::newRow("line breaks to tabs")
        << "a\nb\n\nc" << 0 << 0 << "^p"
        << "^t" << 0 << "a\tb\t\tc" << 5 << "Replaced 3 occurrence(s).";
    QTest::newRow("whole words, match case")
        << "Cat cat cats cat" << 0 << 0 << "cat"
        << "dog" << 3 << "Cat dog cats dog" << 16 << "Replaced 2 occurrence(s).";
    // The end of the range has to move with the text: six replacements, each two characters
    // longer, take it from 17 to 29. With the end fixed at 17 the run would stop after four. The
    // inserted "xaxa" is not searched again, or the run would not end.
    QTest::newRow("inside a long selection, growing")
        << "xa xa xa xa xa xa | xa" << 0 << 17 << "xa"
        << "xaxa" << 0 << "xaxa xaxa xaxa xaxa xaxa xaxa | xa" << 29 << "Replaced 6 occurrence(s).";
    // Here the range shrinks from 19 to 7. With the old end kept, the "xa" behind the second bar,
    // by then at 10, would fall inside the range and be removed as well.
    QTest::newRow("inside a long selection, shrinking")
        << "| xa xa xa xa xa xa | xa" << 1 << 18 << "xa"
        << "" << 0 << "|       | xa" << 7 << "Replaced 6 occurrence(s).";
    QTest::newRow("not there") << "abc" << 1 << 0 << "x"
                               << "y" << 0 << "abc" << 1 << none;
    QTest::newRow("empty search text") << "abc" << 1 << 0 << ""
                                       << "y" << 0 << "abc" << 1 << none;
}

// Runs Replace All to its end for each row and checks the text, caret and message, then that
// everything the run changed for its duration is back as before.
void TestSearchDialogs::replace_all() {
    QFETCH(QString, text);
    QFETCH(int, sel_start);
    QFETCH(int, sel_length);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(int, switches);
    QFETCH(QString, result);
    QFETCH(int, caret);
    QFETCH(QString, message);
    Fixture f;
    f.set(text, sel_start, sel_length);
    set_switches(f.replace(), switches);
    f.search.do_find(true);
    QVERIFY(f.host.snapshots.empty());  // opening takes no snapshot
    f.replace().combo1()->setEditText(search);
    f.replace().combo2()->setEditText(replacement);
    f.host.desk.answer_message(kOk);
    f.click(f.replace(), "ReplaceAll");
    QCOMPARE(f.ed().Text(), result);
    QCOMPARE(f.ed().SelStart(), caret);
    QCOMPARE(f.ed().SelLength(), 0);
    QCOMPARE(f.host.desk.messages.size(), std::size_t(1));
    QCOMPARE(f.host.desk.messages[0].text, message);
    QCOMPARE(f.host.desk.messages[0].title, QStringLiteral("Replace"));
    QCOMPARE(f.host.desk.messages[0].icon, Icon::Information);
    // Works as a test for "something was replaced" because no row replaces a text by itself.
    const bool replaced = result != text;
    // Marked changed once, at the end: no replacement of the run marked it.
    QCOMPARE(f.doc().datachanged(), replaced);
    QCOMPARE(f.host.quiet_edits > 0, replaced);
    QCOMPARE(f.host.loud_edits, 0);
    QVERIFY(!f.doc().suppress_changes());
    QCOMPARE(f.host.snapshots.size(), std::size_t(replaced ? 1 : 0));
    if (replaced) {
        // The snapshot holds the text from before the first replacement, so one undo step can
        // bring back the whole run.
        QCOMPARE(f.host.snapshots[0].text, text);
    }
    // The editor is hidden while the run is going on and must be shown again afterwards, also when
    // nothing was found.
    QVERIFY(f.ed().isVisible());
    QVERIFY(!f.replace().match_pending);
    QVERIFY(f.host.progress.window() == nullptr);
    QVERIFY(!f.host.progress.busy());
}

// Leaves a match pending at 3 and then lets Replace All change the text under it. If the run did
// not clear match_pending, the next Replace could act on a match that is gone.
void TestSearchDialogs::replace_all_then_replace_searches_first() {
    Fixture f;
    f.set(QStringLiteral("ab ab xy"));
    f.search.do_find(true);
    f.replace().combo1()->setEditText(QStringLiteral("ab"));
    f.replace().combo2()->setEditText(QStringLiteral("Q"));
    f.click(f.replace(), "FindNext");
    QVERIFY(f.replace().match_pending);
    f.ed().setSelStart(0);
    f.host.desk.answer_message(kOk);
    f.click(f.replace(), "ReplaceAll");
    QCOMPARE(f.ed().Text(), QStringLiteral("Q Q xy"));
    QVERIFY(!f.replace().match_pending);
    // Nothing is inserted at the caret: the click searches and finds nothing more.
    f.host.desk.answer_message(kOk);
    f.click(f.replace(), "Replace");
    QCOMPARE(f.ed().Text(), QStringLiteral("Q Q xy"));
    QCOMPARE(f.host.desk.messages.back().text, QStringLiteral("Finished Searching Selection"));
}

// The first replacement in a document takes its snapshot, and later ones add none until the dialog
// is opened again. The first document goes from "a a a" through "c c c" to "d d d" with only "a a
// a" kept.
void TestSearchDialogs::one_undo_snapshot_per_document() {
    Fixture f(2);
    EditorBuffer* first = f.host.editors[0];
    EditorBuffer* second = f.host.editors[1];
    f.set(QStringLiteral("a a a"));
    second->setText(QStringLiteral("b b"));
    f.search.do_find(true);
    f.replace().combo1()->setEditText(QStringLiteral("a"));
    f.replace().combo2()->setEditText(QStringLiteral("c"));
    f.host.desk.answer_message(kOk);
    f.click(f.replace(), "ReplaceAll");
    // Replace All leaves the caret after the last replacement, so it has to go back to the top for
    // the next run to find anything.
    f.ed().setSelStart(0);
    f.replace().combo1()->setEditText(QStringLiteral("c"));
    f.replace().combo2()->setEditText(QStringLiteral("d"));
    f.host.desk.answer_message(kOk);
    f.click(f.replace(), "ReplaceAll");
    QCOMPARE(first->Text(), QStringLiteral("d d d"));
    QCOMPARE(f.host.snapshots.size(), std::size_t(1));
    QCOMPARE(f.host.snapshots[0].text, QStringLiteral("a a a"));

    f.host.editor = second;
    second->setSelStart(0);
    f.replace().combo1()->setEditText(QStringLiteral("b"));
    f.click(f.replace(), "Replace");  // finds the second "b"
    f.click(f.replace(), "Replace");
    QCOMPARE(second->Text(), QStringLiteral("b d"));
    // The second document gets a snapshot of its own although the dialog stayed open: the rule is
    // kept per document.
    QCOMPARE(f.host.snapshots.size(), std::size_t(2));
    QCOMPARE(f.host.snapshots[1].editor, second);
    QCOMPARE(f.host.snapshots[1].text, QStringLiteral("b b"));

    // Opening the dialog again starts afresh.
    f.host.editor = first;
    first->setSelStart(0);
    f.search.do_find(true);
    f.replace().combo1()->setEditText(QStringLiteral("d"));
    f.replace().combo2()->setEditText(QStringLiteral("e"));
    f.host.desk.answer_message(kOk);
    f.click(f.replace(), "ReplaceAll");
    QCOMPARE(f.host.snapshots.size(), std::size_t(3));
    QCOMPARE(f.host.snapshots[2].text, QStringLiteral("d d d"));
}

namespace {

// Matches far apart, so that each slice of Replace All takes one.
QString sparse_page(int matches) {
    QString text;
    for (int i = 0; i < matches; ++i) {
        // Each line is 500 + 1 + 7 + 1 = 509 characters long, so the matches stand at 501, 1010
        // and so on. The space and line break around the term let tests count replacements as "
        // new" plus a line break.
        text += QString(500, u'x') + QStringLiteral(" oldterm\n");
    }
    return text;
}

}  // namespace

// Cancels a run part of the way through and checks that it stops cleanly: the replacements made so
// far stay, no message appears, and a second run can do the rest.
void TestSearchDialogs::cancel_stops_replace_all() {
    Fixture f;
    const QString text = sparse_page(300);
    f.set(text);
    f.search.do_find(true);
    // The shortest possible slice makes the run return to the event loop early, so the timer below
    // fires long before all 300 matches are done.
    f.replace().slice_ms = 0;
    f.replace().combo1()->setEditText(QStringLiteral("oldterm"));
    f.replace().combo2()->setEditText(QStringLiteral("new"));
    // After a Find Next the match is selected; the bar still runs to the end of the text.
    f.click(f.replace(), "FindNext");
    const int found = f.ed().SelStart();
    QCOMPARE(found, 501);
    bool saw_window = false;
    bool edited_during = false;
    // The flags start with the values that would fail the checks below, so the test also fails if
    // the timer does not fire during the run.
    bool marked_during = true;
    // Armed before the click, because click() returns only when the run is over; the lambda runs
    // from the event loop while Replace All is at work.
    QTimer::singleShot(0, &f.host.window, [&] {
        ProgressWindow* w = f.host.progress.window();
        // The bar starts at the caret, 501, and ends at the text's present length. Each
        // replacement has shortened the text by four, so the maximum has to follow it.
        saw_window = w && w->isVisible() && w->windowTitle() == QStringLiteral("Replacing") &&
                     w->bar()->minimum() == found && w->bar()->maximum() == f.ed().length();
        // A failing QVERIFY returns from the lambda only and not from the test, so what the test
        // depends on is stored in flags and checked after the click.
        QVERIFY(f.host.progress.busy());
        QVERIFY(!f.ed().isVisible());
        edited_during = f.ed().Text() != text;
        marked_during = f.doc().datachanged();
        if (w) {
            w->cancel_button()->click();
        }
    });
    f.click(f.replace(), "ReplaceAll");
    QVERIFY(saw_window);
    // The replacements made so far did not mark the document changed: the run does, once.
    QVERIFY(edited_during);
    QVERIFY(!marked_during);
    QVERIFY(f.host.desk.messages.empty());
    const QString now = f.ed().Text();
    const int replaced = int(now.count(QStringLiteral(" new\n")));
    QVERIFY(replaced > 0);
    QVERIFY(replaced < 300);
    // Replaced and remaining terms add up to 300, so stopping neither lost a match nor left one
    // half replaced.
    QCOMPARE(int(now.count(QStringLiteral("oldterm"))), 300 - replaced);
    // The caret stands right after the last replacement.
    QVERIFY(now.left(f.ed().SelStart()).endsWith(QStringLiteral(" new")));
    QVERIFY(!now.left(f.ed().SelStart()).contains(QStringLiteral("oldterm")));
    QVERIFY(!f.replace().match_pending);
    QVERIFY(f.doc().datachanged());
    QCOMPARE(f.host.loud_edits, 0);
    QVERIFY(f.ed().isVisible());
    QVERIFY(!f.doc().suppress_changes());
    QVERIFY(f.host.progress.window() == nullptr);
    QVERIFY(f.replace().isVisible());
    // The next Replace All starts with Cancel cleared and finishes the rest.
    f.host.desk.answer_message(kOk);
    f.click(f.replace(), "ReplaceAll");
    QCOMPARE(f.host.desk.messages.back().text,
             QStringLiteral("Replaced %1 occurrence(s).").arg(300 - replaced));
    // Still one snapshot: the second run continues in the same opening of the dialog, so one undo
    // covers both.
    QCOMPARE(f.host.snapshots.size(), std::size_t(1));
}

// Closes the Replace dialog in the middle of a run. The click goes through the window system,
// which shows that the progress window does not hold this button back. The run must then end
// silently and leave the dialog hidden and out of use.
void TestSearchDialogs::close_stops_replace_all() {
    Fixture f;
    f.set(sparse_page(300));
    f.search.do_find(true);
    f.replace().slice_ms = 0;
    f.replace().combo1()->setEditText(QStringLiteral("oldterm"));
    f.replace().combo2()->setEditText(QStringLiteral("new"));
    QTimer::singleShot(0, &f.host.window,
                       [&] { system_click(f.replace().button(QStringLiteral("Cancel"))); });
    f.click(f.replace(), "ReplaceAll");
    QVERIFY(f.host.desk.messages.empty());
    const int left = int(f.ed().Text().count(QStringLiteral("oldterm")));
    QVERIFY(left > 0 && left < 300);
    QVERIFY(f.replace().stop_requested);
    QVERIFY(!f.replace().hello);
    QVERIFY(!f.replace().isVisible());
    QVERIFY(!f.replace().match_pending);
    QCOMPARE(f.host.palettes_floated, 1);
    QVERIFY(f.host.progress.window() == nullptr);
    // Opening again clears the request.
    f.search.do_find(true);
    QVERIFY(!f.replace().stop_requested);
}

// Sends input to everything else while a run is going on and checks that none of it arrives. The
// run is then ended through the progress window, which must leave the dialog open and
// stop_requested unset.
void TestSearchDialogs::only_close_is_let_through_while_replace_all_runs() {
    Fixture f(2);
    f.set(sparse_page(300));
    EditorBuffer& other = *f.host.editors[1];
    other.setText(QStringLiteral("other"));
    f.search.do_find(true);
    f.replace().slice_ms = 0;
    f.replace().combo1()->setEditText(QStringLiteral("oldterm"));
    f.replace().combo2()->setEditText(QStringLiteral("new"));
    bool let_through = false;
    QTimer::singleShot(0, &f.host.window, [&] {
        // The other buttons, the text boxes, the other document and the frame take nothing.
        system_click(f.replace().button(QStringLiteral("Help")));
        system_click(f.replace().combo2());
        QTest::keyClick(f.replace().windowHandle(), Qt::Key_X);
        QTest::keyClick(f.replace().windowHandle(), Qt::Key_Escape);
        system_click(other.widget());
        QTest::keyClick(f.host.window.windowHandle(), Qt::Key_Y);
        // True when the dialog is still open and the run still going after all that input; an
        // Escape that arrived would have closed the dialog.
        let_through = f.replace().isVisible() && f.host.progress.busy();
        // The progress window's own Cancel still works.
        ProgressWindow* w = f.host.progress.window();
        QVERIFY(w);
        system_click(w->cancel_button());
    });
    f.click(f.replace(), "ReplaceAll");
    QVERIFY(let_through);
    QVERIFY(f.host.help_topics.empty());
    // The typed X would show up in one of these two boxes, and the Y in the other document below.
    QCOMPARE(f.replace().combo1()->currentText(), QStringLiteral("oldterm"));
    QCOMPARE(f.replace().combo2()->currentText(), QStringLiteral("new"));
    QCOMPARE(other.Text(), QStringLiteral("other"));
    QVERIFY(f.replace().isVisible());
    QVERIFY(!f.replace().stop_requested);
    const int left = int(f.ed().Text().count(QStringLiteral("oldterm")));
    QVERIFY(left > 0 && left < 300);
    // Afterwards everything takes input again, and the next progress window, a conversion's
    // say, is application-modal.
    system_click(f.replace().button(QStringLiteral("Help")));
    QCOMPARE(f.host.help_topics, std::vector<int>{112});
    f.host.progress.pbar_setup(0, 10, QStringLiteral("Converting"));
    QCOMPARE(QApplication::activeModalWidget(), f.host.progress.window());
    // This window is modal for the whole application, so the same Help click that worked a moment
    // ago is now held back and the list keeps its one entry.
    system_click(f.replace().button(QStringLiteral("Help")));
    QCOMPARE(f.host.help_topics, std::vector<int>{112});
    f.host.progress.unload();
}

// With no document, the buttons must return without a message or a progress window. No answer is
// queued here, since none should be asked for.
void TestSearchDialogs::nothing_without_a_document() {
    Fixture f(0);
    f.search.do_find(true);
    f.replace().combo1()->setEditText(QStringLiteral("a"));
    f.click(f.replace(), "FindNext");
    f.click(f.replace(), "Replace");
    f.click(f.replace(), "ReplaceAll");
    f.search.do_find(false);
    f.find().combo1()->setEditText(QStringLiteral("a"));
    f.click(f.find(), "FindNext");
    QVERIFY(f.host.desk.messages.empty());
    QVERIFY(f.host.progress.window() == nullptr);
}

// Follows hello through the use of each dialog: -1 while it is in use, 0 once closed. Both dialogs
// share one fixture, so the counters start from zero in each round.
void TestSearchDialogs::palettes_hidden_while_in_use() {
    Fixture f;
    f.set(QStringLiteral("abc"));
    for (SearchDialog* d :
         {static_cast<SearchDialog*>(&f.find()), static_cast<SearchDialog*>(&f.replace())}) {
        f.host.palettes_hidden = 0;
        f.host.palettes_floated = 0;
        f.host.refocuses = 0;
        f.search.do_find(d == &f.replace());
        QApplication::setActiveWindow(d);
        QVERIFY(f.host.palettes_hidden > 0);
        QCOMPARE(d->hello, -1);
        f.click(*d, "Cancel");
        QVERIFY(!d->isVisible());
        QCOMPARE(d->hello, 0);
        QCOMPARE(f.host.palettes_floated, 1);
        QCOMPARE(f.host.refocuses, 1);
        // Not in use: a dialog that comes to the front hides itself again.
        f.host.palettes_hidden = 0;
        // Shown without do_find(), so hello is still 0 and activating the dialog makes it hide
        // itself without touching the palettes.
        d->show();
        QApplication::setActiveWindow(d);
        QVERIFY(!d->isVisible());
        QCOMPARE(f.host.palettes_hidden, 0);
        // Escape closes as Close does.
        f.search.do_find(d == &f.replace());
        QTest::keyClick(d, Qt::Key_Escape);
        QVERIFY(!d->isVisible());
        QCOMPARE(d->hello, 0);
        // One from the Cancel button and one from Escape; the dialog that hid itself in between
        // added none.
        QCOMPARE(f.host.palettes_floated, 2);
    }
}

void TestSearchDialogs::help_enter_and_switching() {
    Fixture f;
    f.set(QStringLiteral("ab ab ab"));
    f.search.do_find(false);
    f.click(f.find(), "Help");
    f.search.do_find(true);
    f.click(f.replace(), "Help");
    QCOMPARE(f.host.help_topics, (std::vector<int>{112, 112}));
    QCOMPARE(f.find().property("HelpContextID").toInt(), 112);

    // Enter in a text box is one Find Next.
    f.replace().combo1()->setEditText(QStringLiteral("ab"));
    QTest::keyClick(f.replace().combo1()->lineEdit(), Qt::Key_Return);
    // The caret moves from 0 to 3. Were Enter handled twice, by the box and by a default button,
    // it would already be at 6.
    QCOMPARE(f.ed().SelStart(), 3);
    QTest::keyClick(f.replace().combo2()->lineEdit(), Qt::Key_Return);
    QCOMPARE(f.ed().SelStart(), 6);
    // Enter in the replacement box also only searches, even with a match pending.
    QCOMPARE(f.ed().Text(), QStringLiteral("ab ab ab"));

    f.search.do_find(false);
    f.ed().setSelStart(0);
    f.find().combo1()->setEditText(QStringLiteral("ab"));
    QTest::keyClick(f.find().combo1()->lineEdit(), Qt::Key_Enter);
    QCOMPARE(f.ed().SelStart(), 3);

    // The Find dialog's Replace button switches to the Replace dialog.
    f.replace().hello = 0;
    // The Replace dialog is still open from above, so it is taken out of use by hand; otherwise
    // the checks after the click would pass without the switch having opened it.
    f.replace().hide();
    f.click(f.find(), "Command1");
    QVERIFY(!f.find().isVisible());
    QVERIFY(f.replace().isVisible());
    QCOMPARE(f.replace().hello, -1);

    // Names and captions for screen readers and scripts.
    QCOMPARE(f.replace().objectName(), QStringLiteral("Replace_dialog"));
    QCOMPARE(f.replace().windowTitle(), QStringLiteral("Replace"));
    QCOMPARE(f.replace().accessibleName(), QStringLiteral("Replace"));
    QCOMPARE(f.replace().button(QStringLiteral("ReplaceAll"))->text(),
             QStringLiteral("Replace &All"));
    QCOMPARE(f.replace().button(QStringLiteral("ReplaceAll"))->accessibleName(),
             QStringLiteral("Replace All"));
    QCOMPARE(f.find().button(QStringLiteral("Cancel"))->text(), QStringLiteral("Close"));
    QVERIFY(f.replace().findChild<QComboBox*>(QStringLiteral("Combo2")));
    QCOMPARE(f.replace().findChild<QLabel*>(QStringLiteral("Label1(1)"))->text(),
             QStringLiteral("Replace With:"));
    QCOMPARE(f.find().findChild<QLabel*>(QStringLiteral("Label2"))->text(),
             QStringLiteral("Note: ^p or ^j = Paragraph, ^t = Tab"));
}

// Presses Tab once per expected entry and compares the names of the controls that had the focus.
// Each list ends with Combo1 again, to show that the order closes into a ring.
void TestSearchDialogs::tab_order_follows_the_controls() {
    Fixture f;
    f.set(QStringLiteral("abc"));
    const QStringList controls{"Combo1", "WholeWord", "MatchCase", "SearchAll"};
    const struct {
        bool replace;
        QStringList order;
    } dialogs[] = {
        {false, controls + QStringList{"FindNext", "Command1", "Help", "Cancel", "Combo1"}},
        {true, QStringList{"Combo1", "Combo2"} + controls.mid(1) +
                   QStringList{"FindNext", "Replace", "ReplaceAll", "Help", "Cancel", "Combo1"}},
    };
    for (const auto& d : dialogs) {
        f.search.do_find(d.replace);
        SearchDialog& dialog = d.replace ? static_cast<SearchDialog&>(f.replace())
                                         : static_cast<SearchDialog&>(f.find());
        // Without an active window there is no focus widget to read or to send Tab to.
        QApplication::setActiveWindow(&dialog);
        QStringList seen;
        for (int i = 0; i < d.order.size(); ++i) {
            // The focus may sit in a part of a control (a combo box's line edit).
            QWidget* w = QApplication::focusWidget();
            // Climbs until the parent is the dialog, so this expects the controls to be direct
            // children of it. If the focus lies outside the dialog, the climb ends at null and an
            // empty name is recorded, which fails the comparison.
            while (w && w->parentWidget() != &dialog) {
                w = w->parentWidget();
            }
            seen << (w ? w->objectName() : QString());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(seen, d.order);
        f.click(dialog, "Cancel");
    }
}

// Supplies main() with a QApplication, which the widgets need. The .moc file has to be included
// after the class, because a Q_OBJECT class defined in a .cpp file gets its meta-object code that
// way.
QTEST_MAIN(TestSearchDialogs)
#include "test_search_dialogs.moc"
