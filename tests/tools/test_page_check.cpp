// The page check: findings of small pages with known faults, their places in editor terms, and
// the docked list in the real frame with its jump to the place.

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include "app/main_window.h"
#include "documents/child.h"
#include "editor/editor_buffer.h"
#include "support/main_fixture.h"
#include "tools/page_check.h"
#include "tools/page_check_helper.h"
#include "tools/page_check_window.h"

using namespace kalvane;

namespace {

const QString kHead =
    QStringLiteral("<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n");
const QString kTail = QStringLiteral("\n</body></html>\n");

// Writes each finding as "line:column severity message", joined by bars; a page without findings
// gives an empty string.
QString findings_text(const std::vector<PageFinding>& findings) {
    QStringList out;
    for (const PageFinding& f : findings) {
        // Severity and message go in through one arg call, which replaces both markers in a single
        // pass, so a percent sign in the severity cannot be taken for a marker.
        out << QStringLiteral("%1:%2 %3 %4").arg(f.line).arg(f.column).arg(f.severity, f.message);
    }
    return out.join(u'|');
}

// A stand-in for the helper: a shell script of body, made executable in dir.
QString helper_script(const MainFixture& f, const QByteArray& body) {
    const QString path = f.path(QStringLiteral("helper.sh"));
    f.write(QStringLiteral("helper.sh"), "#!/bin/sh\n" + body + "\n");
    // The script is started as a program of its own, so it needs the execute right besides its #!
    // line.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Joins the four cells with blanks. A row that carries just a message has three empty cells before
// it, hence the three leading blanks in texts such as "   Checking ...".
QString row_text(QTreeWidget* list, int row) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    // A missing row gives a text that matches no expected row, so the comparison fails instead of
    // the test crashing.
    if (item == nullptr) {
        return QStringLiteral("(none)");
    }
    return QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join(u' ');
}

// The messages of the list's rows, top to bottom.
QStringList messages_of(QTreeWidget* list) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        out << list->topLevelItem(i)->text(kMessageColumn);
    }
    return out;
}

// A click on the header of the list's column, as the user sorts.
void click_header(QTreeWidget* list, int column) {
    QHeaderView* h = list->header();
    // Aims at the middle of the section, away from the edges where a press would start a resize.
    // The position is relative to the viewport, which is also the widget that gets the click.
    const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2,
                    h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace

class PageCheckTest : public QObject {
    Q_OBJECT
  private slots:
    void findings_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("findings");
        // Encodings travel through the table as plain ints and are turned back into Encoding in
        // findings().
        const int utf8 = int(Encoding::Utf8);
        const int cp1252 = int(Encoding::Windows1252);
        QTest::newRow("clean page") << kHead + "<p>a</p>" + kTail << utf8 << "";
        QTest::newRow("missing doctype")
            << "<html><head><title>t</title></head><body><p>x</p></body></html>\n"
            << utf8 << "1:1 Warning missing <!DOCTYPE> declaration";
        QTest::newRow("unclosed element")
            << kHead + "<p><b>bold\n</p>" + kTail << utf8 << "3:4 Warning missing </b> before </p>";
        QTest::newRow("unknown attribute") << kHead + "<p foo=\"x\">a</p>" + kTail << utf8
                                           << "3:1 Warning <p> proprietary attribute \"foo\"";
        // One unknown element gives three findings. In "<p>a<blink2>b</blink2></p>" the opening
        // tag starts at column 5, and with its 8 characters and the "b" the closing tag starts at
        // column 14.
        QTest::newRow("unknown element is an error")
            << kHead + "<p>a<blink2>b</blink2></p>" + kTail << utf8
            << "3:5 Error <blink2> is not recognized!|3:5 Warning discarding unexpected "
               "<blink2>|3:14 Warning discarding unexpected </blink2>";
        QTest::newRow("a tab is one column") << kHead + "\t\t<p foo=1>a</p>" + kTail << utf8
                                             << "3:3 Warning <p> proprietary attribute \"foo\"";
        // "café " is five characters, so the tag stands at column 6. This and the next two rows
        // expect the same column although "é" is one byte in Windows-1252 and two in UTF-8 or
        // UTF-16: columns count characters, not bytes.
        QTest::newRow("accents in Windows-1252")
            << kHead + QStringLiteral("caf\u00e9 <p foo=1>a</p>") + kTail << cp1252
            << "3:6 Warning <p> proprietary attribute \"foo\"";
        QTest::newRow("accents in UTF-8")
            << kHead + QStringLiteral("caf\u00e9 <p foo=1>a</p>") + kTail << utf8
            << "3:6 Warning <p> proprietary attribute \"foo\"";
        QTest::newRow("accents in UTF-16")
            << kHead + QStringLiteral("caf\u00e9 <p foo=1>a</p>") + kTail << int(Encoding::Utf16Le)
            << "3:6 Warning <p> proprietary attribute \"foo\"";
        QTest::newRow("a character beyond 16 bits in UTF-32")
            << kHead + QStringLiteral("\U0001F600<p foo=1>a</p>") + kTail << int(Encoding::Utf32Be)
            << "3:2 Warning <p> proprietary attribute \"foo\"";
        // Windows-1252 has no such character, yet the column must come out as in the row above.
        // The character fills two QChars but counts as one column, so the tag is at column 2.
        QTest::newRow("a character beyond 16 bits is one column")
            << kHead + QStringLiteral("\U0001F600<p foo=1>a</p>") + kTail << cp1252
            << "3:2 Warning <p> proprietary attribute \"foo\"";
    }
    void findings() {
        QFETCH(QString, page);
        QFETCH(int, encoding);
        QFETCH(QString, findings);
        QCOMPARE(findings_text(check_page(page, Encoding(encoding))), findings);
    }

    void places_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("offset");
        // Lines and columns count from 1, the offset from 0.
        QTest::newRow("start") << "ab\ncd" << 1 << 1 << 0;
        // The second line begins at offset 3, after "ab" and the line break, and column 2 adds
        // one.
        QTest::newRow("second line") << "ab\ncd" << 2 << 2 << 4;
        // A column too far right stops at the end of its own line, before the line break, and does
        // not run on into the next line.
        QTest::newRow("column past the line end") << "ab\ncd" << 1 << 9 << 2;
        // A line that does not exist leads to the end of the text, offset 5.
        QTest::newRow("line past the end") << "ab\ncd" << 7 << 1 << 5;
        // Columns count characters but offsets count QChars: column 2 lies behind a pair, so its
        // offset is 2.
        QTest::newRow("surrogate pair") << QStringLiteral("\U0001F600x") << 1 << 2 << 2;
    }
    void places() {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(int, offset);
        QCOMPARE(offset_of(text, line, column), offset);
    }

    // Findings as the checker gives them (lines 1, 5, 6, 3, 6, 3 and one without a place);
    // each order is given as the checker's indices of the rows, top to bottom.
    void list_sorts_by_each_column_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<QList<int>>("rows");
        const int up = Qt::AscendingOrder;
        const int down = Qt::DescendingOrder;
        // Findings 2 and 4 have the same place, 6:1, so they stay in the checker's order. They do
        // so in the descending row as well, where a plain reversal would swap them.
        QTest::newRow("line, then column")
            << int(kLineColumn) << up << QList<int>{6, 0, 5, 3, 1, 2, 4};
        QTest::newRow("line, down") << int(kLineColumn) << down << QList<int>{2, 4, 1, 3, 5, 0, 6};
        QTest::newRow("column") << int(kColumnColumn) << up << QList<int>{6, 0, 2, 4, 5, 3, 1};
        QTest::newRow("column, down")
            << int(kColumnColumn) << down << QList<int>{1, 3, 0, 2, 4, 5, 6};
        QTest::newRow("severity") << int(kSeverityColumn) << up << QList<int>{2, 0, 1, 3, 4, 5, 6};
        QTest::newRow("severity, down")
            << int(kSeverityColumn) << down << QList<int>{0, 1, 3, 4, 5, 6, 2};
        // By character code the capital "Z" would come before "a"; with letter case aside it is
        // last.
        QTest::newRow("message, letter case aside")
            << int(kMessageColumn) << up << QList<int>{4, 5, 1, 3, 0, 2, 6};
        QTest::newRow("message, down")
            << int(kMessageColumn) << down << QList<int>{6, 2, 0, 3, 1, 5, 4};
    }
    void list_sorts_by_each_column() {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(QList<int>, rows);
        const std::vector<PageFinding> findings{{1, 1, "Warning", "missing doctype"},
                                                {5, 12, "Warning", "inserting implicit <b>"},
                                                {6, 1, "Error", "x"},
                                                {3, 4, "Warning", "missing </b>"},
                                                {6, 1, "Warning", "a"},
                                                {3, 1, "Warning", "b"},
                                                {0, 0, "Warning", "Z"}};
        // The list is made without a parent, so nothing else deletes it and the test has to own
        // it.
        std::unique_ptr<QTreeWidget> list(make_findings_list(nullptr));
        // Sorted some other way first, so that ties cannot keep an order by chance.
        list->sortByColumn(kMessageColumn, Qt::DescendingOrder);
        fill_findings_list(list.get(), findings);
        list->sortByColumn(kSeverityColumn, Qt::AscendingOrder);
        list->sortByColumn(column, Qt::SortOrder(order));
        QStringList expected;
        for (int i : rows) {
            expected << findings[std::size_t(i)].message;
        }
        QCOMPARE(messages_of(list.get()), expected);
        // A new list of findings goes in in the order chosen.
        fill_findings_list(list.get(), findings);
        QCOMPARE(messages_of(list.get()), expected);
    }

    void list_and_jump() {
        MainFixture f;
        f.write("a.htm", (kHead + "<p><b>bold\n</p>\n<p foo=\"x\">a</p>" + kTail).toUtf8());
        f.write("clean.htm", (kHead + "<p>a</p>" + kTail).toUtf8());
        Main& m = f.start();
        QAction* item = f.action("CheckPage");
        QCOMPARE(item->text(), QStringLiteral("Check &Page"));
        QCOMPARE(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+K")));
        auto* tools = m.findChild<QMenu*>(QStringLiteral("tags_tools(0)"));
        QVERIFY(tools != nullptr);
        QCOMPARE(tools->actions().last(), item);
        // With the document from the start closed there is nothing to check, and the command must
        // be disabled until a document is opened.
        f.trigger("Close");
        QVERIFY(!item->isEnabled());

        m.open_document(f.path("a.htm"));
        QVERIFY(item->isEnabled());
        Child* a = f.current();
        // Kept both to show that a check leaves the text alone and to work out the caret positions
        // expected below.
        const QString before = a->editor().Text();
        PageCheck& check = m.page_check();
        // The spy has to exist before the command runs, or an early finished signal could be
        // missed.
        QSignalSpy done(&check, &PageCheck::finished);
        f.trigger("CheckPage");
        // The check runs off the window thread: the command returns at once.
        QVERIFY(check.checking());
        QCOMPARE(row_text(check.list(), 0), QStringLiteral("   Checking ..."));
        // Asks whether the list would show along with the main window, which does not depend on
        // the main window itself being on screen.
        QVERIFY(check.window()->isVisibleTo(&m));
        QCOMPARE(check.window()->accessibleName(), QStringLiteral("Page Check"));
        QVERIFY(done.wait(10000));
        QTreeWidget* list = check.list();
        // By line, then column, not in the checker's order (3:4, 5:12, 5:1).
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(row_text(list, 0), QStringLiteral("3 4 Warning missing </b> before </p>"));
        QCOMPARE(row_text(list, 1),
                 QStringLiteral("5 1 Warning <p> proprietary attribute \"foo\""));
        QCOMPARE(row_text(list, 2), QStringLiteral("5 12 Warning inserting implicit <b>"));
        QCOMPARE(a->editor().Text(), before);
        QVERIFY(!a->datachanged);

        // Activating an entry puts the caret there and the focus in the document, also when
        // another document came to the front meanwhile.
        m.open_document(f.path("clean.htm"));
        QVERIFY(f.current() != a);
        QVERIFY(check.activate(1));
        QCOMPARE(m.current_form(), a);
        // Focus may arrive through later events, so this polls for it instead of testing once.
        QTRY_VERIFY(a->editor().widget()->hasFocus());
        QCOMPARE(a->editor().SelStart(), int(before.indexOf(QStringLiteral("<p foo"))));
        QVERIFY(check.activate(0));
        QCOMPARE(a->editor().SelStart(), int(before.indexOf(QStringLiteral("<b>"))));

        // A click on a column's header sorts by it, a second the other way; an entry still
        // leads to its own place.
        click_header(list, kMessageColumn);
        QCOMPARE(messages_of(list),
                 (QStringList{"<p> proprietary attribute \"foo\"", "inserting implicit <b>",
                              "missing </b> before </p>"}));
        click_header(list, kMessageColumn);
        QCOMPARE(messages_of(list).first(), QStringLiteral("missing </b> before </p>"));
        // Row 2 is now the "foo" finding, which was row 1 in line order. activate takes the row as
        // shown, so the jump must follow the sorted list.
        QVERIFY(check.activate(2));
        QCOMPARE(a->editor().SelStart(), int(before.indexOf(QStringLiteral("<p foo"))));
        click_header(list, kLineColumn);
        QCOMPARE(row_text(list, 2), QStringLiteral("5 12 Warning inserting implicit <b>"));

        // Re-running on the clean page replaces the list.
        m.set_current_form(m.documents().back());
        f.trigger("CheckPage");
        QVERIFY(done.wait(10000));
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(row_text(list, 0), QStringLiteral("   No errors or warnings found."));
        // The row that says nothing was found has no place to go to, and activate reports that
        // with false.
        QVERIFY(!check.activate(0));

        // Closing the checked document clears its entries.
        f.trigger("Close");
        QCOMPARE(list->topLevelItemCount(), 0);
    }

    void edited_text_is_checked_not_the_file() {
        MainFixture f;
        f.write("a.htm", (kHead + "<p>a</p>" + kTail).toUtf8());
        Main& m = f.start();
        m.open_document(f.path("a.htm"));
        EditorBuffer& e = f.current()->editor();
        // Two characters past the start of "<p>" is the spot before ">", so the insertion makes
        // "<p foo=1>". The file on disk still has the plain "<p>", which would give no finding.
        e.setSelStart(int(e.Text().indexOf(QStringLiteral("<p>"))) + 2);
        e.setSelText(QStringLiteral(" foo=1"));
        QSignalSpy done(&m.page_check(), &PageCheck::finished);
        f.trigger("CheckPage");
        QVERIFY(done.wait(10000));
        QCOMPARE(row_text(m.page_check().list(), 0),
                 QStringLiteral("3 1 Warning <p> proprietary attribute \"foo\""));
        // A document closed while its check runs gets no list.
        f.trigger("CheckPage");
        // The text was edited above; clearing the mark makes the document count as unchanged when
        // it is closed.
        f.current()->datachanged = false;
        f.trigger("Close");
        // Leaves time for a late answer, which must not put rows into the list of a document that
        // is gone.
        QTest::qWait(200);
        QCOMPARE(m.page_check().list()->topLevelItemCount(), 0);
    }

    // A page nested far deeper than a thread's usual stack takes (the checker inserts a row
    // into each of these tables: some 100,000 elements in all) is checked in the helper, on a
    // stack made for it, and the editor is none the worse.
    void deeply_nested_page() {
        MainFixture f;
        f.write("deep.htm",
                (kHead + QStringLiteral("<table><td>").repeated(35'000) + "x" + kTail).toUtf8());
        Main& m = f.start();
        m.open_document(f.path("deep.htm"));
        QSignalSpy done(&m.page_check(), &PageCheck::finished);
        f.trigger("CheckPage");
        // The limit is five minutes, far above that of the other tests, because of the size of
        // this page.
        QVERIFY(done.wait(300'000));
        QTreeWidget* list = m.page_check().list();
        QVERIFY(list->topLevelItemCount() > 1);
        // The list is in line order, so the checker's first finding need not be on top.
        bool missing_row = false;
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            // Cuts off the line and column, the first two fields, so the finding is recognised
            // wherever it was placed.
            missing_row = missing_row || row_text(list, row).section(u' ', 2) ==
                                             QStringLiteral("Warning missing <tr>");
        }
        QVERIFY(missing_row);
        // The page was checked by a single run of the helper, with the arguments for its encoding;
        // nothing was tried a second time.
        QCOMPARE(f.desktop.helper_runs.size(), size_t(1));
        QCOMPARE(f.desktop.helper_runs[0], page_check_helper_arguments(Encoding::Utf8));
    }

    // Whatever becomes of the helper, the editor goes on and the list says what happened.
    void helper_outcomes_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("shown");
        // $$ is the shell's own process number, so the helper itself dies from the signal. Here it
        // has read the whole page first; in the next row it dies with its input unread.
        QTest::newRow("crash") << QByteArray("cat >/dev/null; kill -SEGV $$")
                               << QString::fromLatin1(kCheckerStopped);
        QTest::newRow("crash before reading")
            << QByteArray("kill -SEGV $$") << QString::fromLatin1(kCheckerStopped);
        // A finding has been written, but the exit code says failure, so the finding must not be
        // shown.
        QTest::newRow("failure") << QByteArray("cat >/dev/null; echo 'finding 1 1 W a'; exit 1")
                                 << QString::fromLatin1(kCheckerStopped);
        // The exit code is 0, but the closing "end" line is missing. Without it an answer counts
        // as incomplete, and its finding is dropped.
        QTest::newRow("answer cut short") << QByteArray("cat >/dev/null; echo 'finding 1 1 W a'")
                                          << QString::fromLatin1(kCheckerStopped);
        // A complete answer, closed by "end", that carries a depth instead of findings; the number
        // reappears in the message. The doubled backslashes leave the \n for the shell's printf.
        QTest::newRow("too deep") << QByteArray(
                                         "cat >/dev/null; printf 'too-deep 2500123\\nend\\n'")
                                  << "The page is nested too deeply to check (2500123 levels).";
    }
    void helper_outcomes() {
        QFETCH(QByteArray, script);
        QFETCH(QString, shown);
        MainFixture f;
        f.write("a.htm", (kHead + "<p>a</p>" + kTail).toUtf8());
        Main& m = f.start();
        m.open_document(f.path("a.htm"));
        // Replaced after the start but before the command, so this check already runs the script.
        f.desktop.helper_program = helper_script(f, script);
        QSignalSpy done(&m.page_check(), &PageCheck::finished);
        f.trigger("CheckPage");
        QVERIFY(done.wait(20'000));
        QCOMPARE(m.page_check().list()->topLevelItemCount(), 1);
        QCOMPARE(row_text(m.page_check().list(), 0), QStringLiteral("   ") + shown);
        QVERIFY(!m.page_check().activate(0));
        QVERIFY(!m.page_check().checking());

        // The editor goes on, and so does the check with the real helper.
        EditorBuffer& e = f.current()->editor();
        e.setSelStart(int(e.Text().indexOf(QStringLiteral("<p>"))) + 2);
        e.setSelText(QStringLiteral(" foo=1"));
        f.desktop.helper_program = QStringLiteral(KALVANE_PROGRAM);
        f.trigger("CheckPage");
        QVERIFY(done.wait(20'000));
        QCOMPARE(row_text(m.page_check().list(), 0),
                 QStringLiteral("3 1 Warning <p> proprietary attribute \"foo\""));
    }

    void helper_that_cannot_start() {
        MainFixture f;
        f.write("a.htm", (kHead + "<p>a</p>" + kTail).toUtf8());
        Main& m = f.start();
        m.open_document(f.path("a.htm"));
        f.desktop.helper_program = f.path(QStringLiteral("no such program"));
        QSignalSpy done(&m.page_check(), &PageCheck::finished);
        f.trigger("CheckPage");
        QVERIFY(done.wait(20'000));
        const QString row = row_text(m.page_check().list(), 0);
        // The words in the brackets give the reason and are not fixed here, so the test looks at
        // the text before and after them and prints the whole row if the start is wrong.
        QVERIFY2(row.startsWith(QStringLiteral("   The checker could not be started (")),
                 qPrintable(row));
        QVERIFY(row.endsWith(QStringLiteral("); the page was not checked.")));
    }

    // A check that never ends is ended by the next one, whose list then shows.
    void later_check_ends_a_running_one() {
        MainFixture f;
        f.write("a.htm", (kHead + "<p foo=1>a</p>" + kTail).toUtf8());
        Main& m = f.start();
        m.open_document(f.path("a.htm"));
        // exec puts sleep in the place of the shell, so the process that gets ended is the
        // sleeping one itself. Without it the shell could be ended while its child slept on.
        f.desktop.helper_program = helper_script(f, "cat >/dev/null; exec sleep 600");
        QSignalSpy done(&m.page_check(), &PageCheck::finished);
        f.trigger("CheckPage");
        // Gives the first check time to get under way, so that the second really meets a running
        // one.
        QTest::qWait(200);
        QVERIFY(m.page_check().checking());
        f.desktop.helper_program = QStringLiteral(KALVANE_PROGRAM);
        f.trigger("CheckPage");
        QVERIFY(done.wait(20'000));
        // The check that was cut off sends no finished signal: the one counted belongs to the
        // second check, whose finding is in the list.
        QCOMPARE(done.size(), 1);
        QCOMPARE(row_text(m.page_check().list(), 0),
                 QStringLiteral("3 1 Warning <p> proprietary attribute \"foo\""));
    }
};

// These tests use real windows, so they need the full application object that this macro sets up.
QTEST_MAIN(PageCheckTest)
#include "test_page_check.moc"
