// The conversions as the user runs them: palette commands on the active document, over the
// conversions' host with bare documents; their worked examples and edge cases, Undo, the changed
// flag, Cancel and the guard against a second operation.

#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTimer>
#include <QtTest>

#include "convert/converter.h"
#include "documents/document.h"
#include "editor/editor_buffer.h"
#include "fake_convert_host.h"
#include "platform/progress_window.h"
#include "support/racing_clock.h"

using namespace kalvane;

namespace {

// Drives the conversion commands through a fake host and compares the document's whole text
// afterwards with markup built by small helpers. A test puts text and a selection into a fresh
// document, clears the changed flag, runs a command, then checks text, selection, flags or Undo.
// Edge cases sit in data tables, one input and its expected text per row. The tests of Cancel and
// of a second operation depend on order: a zero timer is queued before the command starts and
// fires while it is still running, because the conversion lets events through.
const QString kFont = QStringLiteral("<Font face=\"Times New Roman\" Color=#000000>");

// A run of plain text in the base font: what every cell and line of plain text becomes.
QString plain(const QString& text) {
    // The text goes in unescaped, so an expected value built from markup also states that the
    // conversion copies markup as it stands.
    return QStringLiteral("<Left>") + kFont + text + QStringLiteral("</Font></Left>");
}

QString table(int columns, const QStringList& rows) {
    // Each column adds "L20 " with its space, so two columns give "L20 L20 " with a space before
    // the closing quote.
    QString t = QStringLiteral("<Table Border=1 Width=80% Align=Center Colspec=\"") +
                QStringLiteral("L20 ").repeated(columns) +
                QStringLiteral("\">\n<Caption Align=Top>(Table Caption)</Caption>\n\n");
    for (const QString& r : rows) {
        t += r;
    }
    return t + QStringLiteral("</Table>\n");
}

// Row n of a table: cells of plain text (an empty cell stays empty).
QString row(int n, const QStringList& cells) {
    // The tag depends on the row number, not on the position in the list: a table whose first row
    // is numbered 2 has no Th at all.
    const QString tag = n == 1 ? QStringLiteral("Th") : QStringLiteral("Td");
    QString r = QStringLiteral("<!-- Row #%1 -->\n<Tr>").arg(n);
    for (const QString& c : cells) {
        // An empty cell is the bare pair of tags, without the alignment and font that plain()
        // would put around nothing.
        r += QStringLiteral("<%1 align=left>").arg(tag) + (c.isEmpty() ? QString() : plain(c)) +
             QStringLiteral("</%1>").arg(tag);
    }
    return r + QStringLiteral("</Tr>\n\n");
}

// A document in Times New Roman 12, as the frame's default font makes it.
struct Doc {
    FakeConvertHost f;
    FakeConvertHost* m = &f;
    // Looked up at each call, so it needs a current document but follows the host if that changes.
    EditorBuffer& ed() { return f.current->editor(); }
    void set(const QString& text, int from = 0, int length = -1) {
        ed().setText(text);
        ed().setSelStart(from);
        // A negative length selects from the start position to the end. A length of 0 is a real
        // value: it leaves the selection empty, which the commands treat differently.
        ed().setSelLength(length < 0 ? ed().length() - from : length);
        // Comes last, so that filling the document does not count as a change and a set flag
        // afterwards is the command's doing.
        f.current->set_datachanged(false);
    }
    QString run(const QString& command) {
        m->process_comm(command);
        // This is the whole document, not just the converted part, so comparisons also catch
        // damage to the text around the selection.
        return ed().Text();
    }
};

}  // namespace

// Qt Test calls each private slot as a test and runs a slot that has a _data partner once for each
// row of that partner, with a new Doc each time.
class TestConversionCommands : public QObject {
    Q_OBJECT
  private slots:
    void tabs_to_table_worked_example();
    void tabs_to_table_edges_data();
    void tabs_to_table_edges();
    void bold_cell_and_round_trip();
    void text_to_html_data();
    void text_to_html();
    void outline_data();
    void outline();
    void outline_by_paragraph_indent();
    void nothing_to_convert_changes_nothing_data();
    void nothing_to_convert_changes_nothing();
    void cancel_midway_data();
    void cancel_midway();
    void second_operation_refused();
};

void TestConversionCommands::tabs_to_table_worked_example() {
    Doc d;
    // "before" and its break take 7 characters; the two lines take 9 and 7, so 16 includes the
    // break after 42. That is why "after" follows the closing tag's line directly.
    d.set(QStringLiteral("before\nName\tAge\nBob\t42\nafter"), 7, 16);
    const QString expected = table(2, {row(1, {"Name", "Age"}), row(2, {"Bob", "42"})});
    QCOMPARE(d.run(QStringLiteral("!Tab_Table")),
             QStringLiteral("before\n") + expected + QStringLiteral("after"));
    // The table is selected, the document changed, the table dialog will offer 2 columns.
    QCOMPARE(d.ed().SelStart(), 7);
    QCOMPARE(d.ed().SelLength(), expected.size());
    QVERIFY(d.f.current->datachanged());
    QVERIFY(d.f.current->caption().endsWith(QStringLiteral(" (Changed)")));
    QCOMPARE(d.m->table_columns_preset_, std::optional<int>(2));
    // The next three checks are about cleaning up: the editor shows, changes are no longer
    // suppressed and the progress window is gone once the command returns.
    QVERIFY(d.ed().isVisible());
    QVERIFY(!d.f.current->suppress_changes());
    QVERIFY(d.m->progress.window() == nullptr);
    // One Undo brings the list back.
    d.m->undo();
    QCOMPARE(d.ed().Text(), QStringLiteral("before\nName\tAge\nBob\t42\nafter"));
}

void TestConversionCommands::tabs_to_table_edges_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short cells on a last line without break")
        << "a\tbc" << table(2, {row(1, {"a", "bc"})});
    QTest::newRow("one-character last cell before a break") << "ab\tc\n"
                                                            << table(2, {row(1, {"ab", "c"})});
    // Nothing between two tabs is still a cell, so "a", "" and "b" make three columns.
    QTest::newRow("two tabs make an empty cell") << "a\t\tb\n"
                                                 << table(3, {row(1, {"a", "", "b"})});
    // A tab before a break or before the end of the text closes the last cell without starting
    // another, so both lines stay at two cells.
    QTest::newRow("trailing tab gives no cell")
        << "a\tb\t\nc\td\t" << table(2, {row(1, {"a", "b"}), row(2, {"c", "d"})});
    // The empty line gives no row but uses up number 1. The next line is therefore row 2 and gets
    // Td cells.
    QTest::newRow("empty first line: no header row") << "\nx\ty\n"
                                                     << table(2, {row(2, {"x", "y"})});
    // The count is taken over all lines: the second has three cells, so Colspec has three entries.
    // The shorter first row keeps its single cell and is not padded.
    QTest::newRow("the longest line sets the columns")
        << "a\nb\tc\td\n"
        << table(3, {row(1, {"a"}), row(2, {"b", "c", "d"})});
    QTest::newRow("markup is copied as it stands") << "<b>&amp;\tx\n"
                                                   << table(2, {row(1, {"<b>&amp;", "x"})});
}

void TestConversionCommands::tabs_to_table_edges() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    Doc d;
    d.set(text);
    QCOMPARE(d.run(QStringLiteral("!Tab_Table")), expected);
}

void TestConversionCommands::bold_cell_and_round_trip() {
    Doc d;
    d.set(QStringLiteral("Name\tAge\nBob\t42\n"));
    // "Age" bold and centred paragraph on the second line.
    d.ed().setSelStart(5);
    // "Name" and its tab fill positions 0 to 4, so this covers "Age" at 5 to 7 and leaves out the
    // break at 8.
    d.ed().setSelLength(3);
    d.ed().setSelBold(true);
    d.ed().setSelStart(10);
    // Alignment belongs to the paragraph. Position 10 is inside "Bob", whose line starts at 9, and
    // the whole line is centred.
    d.ed().setSelAlignment(kAlignCenter);
    d.ed().setSelStart(0);
    d.ed().setSelLength(d.ed().length());
    const QString html = d.run(QStringLiteral("!Tab_Table"));
    // Bold opens before the alignment and the font; the break after "Age" is not bold.
    QVERIFY2(html.contains(QStringLiteral("<Th align=left><B><Left>") + kFont +
                           QStringLiteral("Age</B></Font></Left></Th>")),
             qPrintable(html));
    // A centred paragraph shows twice in the markup: in the cell's align attribute and in the
    // Center tags inside it.
    QVERIFY2(html.contains(QStringLiteral("<Td align=Center><Center>") + kFont +
                           QStringLiteral("Bob</Font></Center></Td>")),
             qPrintable(html));
    // The source shows in the default font again, left aligned and not bold.
    d.ed().setSelStart(0);
    d.ed().setSelLength(d.ed().length());
    QCOMPARE(d.ed().SelBold(), std::optional<bool>(false));
    QCOMPARE(d.ed().SelAlignment(), std::optional<int>(kAlignLeft));
    QCOMPARE(d.ed().SelFontName(), std::optional<QString>(QStringLiteral("Times New Roman")));

    // And back: one line per row, every field followed by a TAB.
    QCOMPARE(d.run(QStringLiteral("!Table_Tab")), QStringLiteral("Name\tAge\t\nBob\t42\t\n"));
    // Converting that again keeps the shape.
    d.ed().setSelStart(0);
    d.ed().setSelLength(d.ed().length());
    // Each row now ends in a tab, which opens no further cell, so the table still has two columns.
    // The cells are plain: bold and centring did not survive the way through tabs.
    QCOMPARE(d.run(QStringLiteral("!Tab_Table")),
             table(2, {row(1, {"Name", "Age"}), row(2, {"Bob", "42"})}));
}

void TestConversionCommands::text_to_html_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("expected");
    // With an empty selection this command takes the whole document. A lone break becomes Br with
    // one line end, a pair becomes P with two.
    QTest::newRow("worked example, whole document")
        << "Hello\nworld\n\nagain" << 0 << 0
        << plain(QStringLiteral("Hello<Br>\nworld<P>\n\nagain"));
    // Breaks are paired from the left: the first two make a P, the third is left over and makes a
    // Br.
    QTest::newRow("three breaks") << "a\n\n\nb" << 0 << 0
                                  << plain(QStringLiteral("a<P>\n\n<Br>\nb"));
    QTest::newRow("four breaks") << "a\n\n\n\nb" << 0 << 0
                                 << plain(QStringLiteral("a<P>\n\n<P>\n\nb"));
    // A single break that nothing follows counts as a paragraph end, so it gives P and not Br.
    QTest::newRow("break at the end of the document")
        << "a\n"
        << 0 << 0 << plain(QStringLiteral("a<P>\n\n"));
    QTest::newRow("only the selection")
        << "xx a\nb yy" << 3 << 3 << "xx " + plain(QStringLiteral("a<Br>\nb")) + " yy";
    // The selection is "ab" and its break. The character after it is "c", so the break is a lone
    // one, and "cd" stays untouched.
    QTest::newRow("a break ending the selection looks ahead, takes nothing")
        << "ab\ncd" << 0 << 3 << plain(QStringLiteral("ab<Br>\n")) + "cd";
    // Here the character after the selection is another break, which makes the selected one a P.
    // The second break is only looked at, so it remains in front of "cd".
    QTest::newRow("a break before a break ending the selection")
        << "ab\n\ncd" << 0 << 3 << plain(QStringLiteral("ab<P>\n\n")) + "\ncd";
    QTest::newRow("tabs and markup stay") << "<a>\t&" << 0 << 0 << plain(QStringLiteral("<a>\t&"));
}

void TestConversionCommands::text_to_html() {
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, length);
    QFETCH(QString, expected);
    Doc d;
    d.set(text, from, length);
    QCOMPARE(d.run(QStringLiteral("!Text_HTML")), expected);
    QVERIFY(d.f.current->datachanged());
    // A single Undo must bring the source back, so the conversion has to stay one step on the undo
    // stack.
    d.m->undo();
    QCOMPARE(d.ed().Text(), text);
}

void TestConversionCommands::outline_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("expected");
    // The text has 25 characters and 24 are selected, leaving out the last break. The expected end
    // has two: one written by the conversion and the unselected one.
    QTest::newRow("worked example")
        << "Fruits\n\tApple\n\tPear\nNuts\n"
        << 24
        << plain("Fruits") + "\n<Ul>\n<Li>" + plain("Apple") + "\n<Li>" + plain("Pear") +
               "\n</Ul>\n" + plain("Nuts") + "\n\n";
    // The level rises by two, so two Ul open before the one Li. The selection ends at that level
    // and no closing tags are expected.
    QTest::newRow("two tabs at once")
        << "a\n\t\tb" << 5 << plain("a") + "\n<Ul>\n<Ul>\n<Li>" + plain("b");
    QTest::newRow("selection ending inside a line takes nothing after it")
        << "abc def" << 3 << plain("abc") + " def";
    // Tabs count as levels at the start of a line; between "a" and "b" the tab simply disappears.
    QTest::newRow("tabs inside a line are dropped") << "a\tb" << 3 << plain("ab");
    // The selected break yields one line end, and the unselected tab and "b" stay as they were.
    QTest::newRow("a selection ending after a break") << "a\n\tb" << 2 << plain("a") + "\n\tb";
}

void TestConversionCommands::outline() {
    QFETCH(QString, text);
    QFETCH(int, length);
    QFETCH(QString, expected);
    Doc d;
    d.set(text, 0, length);
    QCOMPARE(d.run(QStringLiteral("!Outline_HTML")), expected);
    QVERIFY(d.f.current->datachanged());
    d.m->undo();
    QCOMPARE(d.ed().Text(), text);
}

void TestConversionCommands::outline_by_paragraph_indent() {
    Doc d;
    d.set(QStringLiteral("a\nb\nc\nd\n"));
    // Indents for the four lines, in twips: 720 is one level, so the levels are 0, 1, 2 and 1.
    const int twips[] = {0, 720, 1440, 720};
    for (int i = 0; i < 4; ++i) {
        // Each line is one letter and a break, so line i starts at i * 2.
        d.ed().setSelStart(i * 2);
        const double dpi = d.ed().dpi();
        const int t = twips[i];
        d.ed().apply_edit([t, dpi](QTextCursor& c) {
            QTextBlockFormat f;
            // The layout works in units that depend on the resolution, so the twips are converted
            // with the editor's own dpi; a fixed number would give other levels on another screen.
            f.setLeftMargin(EditorBuffer::twips_to_layout(t, dpi));
            // Merging sets the left margin and keeps the paragraph's other properties.
            c.mergeBlockFormat(f);
        });
    }
    d.ed().setSelStart(0);
    d.ed().setSelLength(8);
    // Going from level 2 back to 1 closes one Ul and continues the outer list with the next Li.
    QCOMPARE(d.run(QStringLiteral("!Outline_HTML")), plain("a") + "\n<Ul>\n<Li>" + plain("b") +
                                                         "\n<Ul>\n<Li>" + plain("c") +
                                                         "\n</Ul>\n<Li>" + plain("d") + "\n");
}

void TestConversionCommands::nothing_to_convert_changes_nothing_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    // Unlike the text conversion, which takes the whole document when nothing is selected, this
    // command leaves the document alone.
    QTest::newRow("table, empty selection") << "!Tab_Table"
                                            << "a\tb" << 0;
    // The 16 characters are the whole text, a table without a single cell.
    QTest::newRow("tabs, no cells") << "!Table_Tab"
                                    << "<Table>\n</Table>" << 16;
    QTest::newRow("text, empty document") << "!Text_HTML"
                                          << "" << 0;
    QTest::newRow("outline, empty selection") << "!Outline_HTML"
                                              << "abc" << 0;
}

void TestConversionCommands::nothing_to_convert_changes_nothing() {
    QFETCH(QString, command);
    QFETCH(QString, text);
    QFETCH(int, length);
    Doc d;
    d.set(text, 0, length);
    QCOMPARE(d.run(command), text);
    // A command that finds nothing must not mark the document as changed, or closing it could ask
    // about saving for no reason.
    QVERIFY(!d.f.current->datachanged());
    QVERIFY(!d.f.current->caption().contains(QStringLiteral("Changed")));
    QVERIFY(d.ed().isVisible());
}

void TestConversionCommands::cancel_midway_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("how");
    QTest::newRow("table, Cancel") << "!Tab_Table"
                                   << "button";
    QTest::newRow("tabs, close box") << "!Table_Tab"
                                     << "close";
    QTest::newRow("text, Cancel") << "!Text_HTML"
                                  << "button";
    QTest::newRow("outline, logout") << "!Outline_HTML"
                                     << "logout";
}

void TestConversionCommands::cancel_midway() {
    QFETCH(QString, command);
    QFETCH(QString, how);
    Doc d;
    // Events go through at every check of the conversion.
    d.m->converter.set_clock(racing_clock());
    QString text;
    for (int i = 0; i < 300; ++i) {
        // Each line has table cells, a tab and a break, so the same text gives all four commands
        // something to convert.
        text += QStringLiteral("<Tr><Td>cell %1</Td><Td>\tx</Td></Tr>\n").arg(i);
    }
    // Leaves 5 characters unselected at each end, so that a selection lost or widened by
    // cancelling is noticed.
    d.set(text, 5, text.size() - 10);
    d.ed().setSelStart(5);
    d.ed().setSelLength(text.size() - 10);
    bool window_seen = false;
    // Runs at the conversion's first pass through the event loop.
    QTimer::singleShot(0, [&] {
        ProgressWindow* w = d.m->progress.window();
        window_seen = w != nullptr && w->isVisible();
        // Without a window there is nothing to cancel. The conversion then runs through and the
        // checks below fail, instead of a null pointer ending the program.
        if (!w) {
            return;
        }
        if (how == QLatin1String("button")) {
            w->cancel_button()->click();
        } else if (how == QLatin1String("close")) {
            w->close();
        } else {
            // Asks for the cancel directly, without going through the window.
            d.m->progress.request_cancel();
        }
    });
    // The timer fires inside this call, so it had to be queued before. The locals it captures by
    // reference are still alive then.
    QCOMPARE(d.run(command), text);
    QVERIFY(window_seen);
    QCOMPARE(d.ed().SelStart(), 5);
    QCOMPARE(d.ed().SelLength(), text.size() - 10);
    QVERIFY(!d.f.current->datachanged());
    QVERIFY(d.ed().isVisible());
    QVERIFY(d.m->progress.window() == nullptr);
    QVERIFY(!d.m->progress.busy());
    // The next conversion starts afresh and runs to its end.
    d.ed().setSelStart(0);
    d.ed().setSelLength(40);
    // The 40 characters reach past the first break. A cancel request left over from the first run
    // would stop this one and leave the text as it was.
    QVERIFY(d.run(QStringLiteral("!Text_HTML")) != text);
}

void TestConversionCommands::second_operation_refused() {
    Doc d;
    d.m->converter.set_clock(racing_clock());
    QString text;
    for (int i = 0; i < 300; ++i) {
        text += QStringLiteral("a%1\tb\n").arg(i);
    }
    d.set(text);
    bool busy = false;
    QString during;
    QTimer::singleShot(0, [&] {
        // Recorded here and checked after the command, since a failed check inside the callback
        // would leave just the callback.
        busy = d.m->progress.busy();
        // A second conversion does nothing, nor does the Post Office's.
        d.m->converter.post_office()->drop_box().setText(QStringLiteral("x\ty"));
        d.m->process_comm(QStringLiteral("!Text_HTML"));
        d.m->converter.Drop_Convert(0);
        // Taken in the middle of the first conversion, after both refused calls. It must equal the
        // source, so neither of them wrote anything and the first has not yet replaced the text.
        during = d.ed().Text();
    });
    const QString html = d.run(QStringLiteral("!Tab_Table"));
    QVERIFY(busy);
    QCOMPARE(during, text);
    QCOMPARE(d.m->converter.post_office()->drop_box().Text(), QStringLiteral("x\ty"));
    QVERIFY(html.startsWith(QStringLiteral("<Table Border=1")));
    // One row per source line: the last number shows that the refused calls did not cut the
    // running conversion short.
    QVERIFY(html.contains(QStringLiteral("<!-- Row #300 -->")));
    // A Br would come from the text conversion, which must not have run afterwards either.
    QVERIFY(!html.contains(QStringLiteral("<Br>")));
    QVERIFY(!d.m->progress.busy());
}

// Supplies main() with a QApplication, which the editors and windows need. The moc include after
// it is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestConversionCommands)
#include "test_conversion_commands.moc"
