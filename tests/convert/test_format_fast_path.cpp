// The run-by-run conversions against the plain character-by-character reference, on random
// rich text, and the pure pieces of the tag writer.

#include <QRandomGenerator>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QtTest>

#include "convert/conversions.h"
#include "convert/format_tags.h"
#include "editor/editor_buffer.h"
#include "reference_conversions.h"

using namespace kalvane;

namespace {

// Sets two ways of computing the same output against each other: the converters under test and the
// functions in the reference namespace read the same buffer and range, and their results must be
// equal. The buffers are filled by fill_random from a generator with a fixed seed, so a failing
// round comes back in the next run. This pacer refuses to cancel, so the converters have no excuse
// for returning an empty optional. The remaining tests need no editor: they drive the tag writer
// character by character, check its words for colours and alignments, and feed single lines to
// row_to_tabs.
struct NoPacer : Pacer {
    bool cancelled(int) override { return false; }
};

// Random words, blanks, tabs, breaks and markup characters, then random formatting over
// random stretches: every attribute the conversions read.
void fill_random(EditorBuffer& ed, QRandomGenerator& rng, int tokens) {
    // Blank, tab and break are listed twice to come up more often, and the double break makes
    // pairs likely. In "x\x01y" the escape ends before y, which is no hex digit, so the piece is
    // three characters with a control character in the middle.
    static const char* const kPieces[] = {"a",  "bc", "Def", "ghij", " ",     " ",      "\t",
                                          "\t", "\n", "\n",  "<b>",  "&amp;", "x\x01y", "\n\n"};
    QString text;
    for (int i = 0; i < tokens; ++i) {
        text += QString::fromLatin1(kPieces[rng.bounded(int(std::size(kPieces)))]);
    }
    ed.setText(text);
    // Taken once, before the formatting. A line separator inserted later only makes the text
    // longer, so offsets below n stay valid.
    const int n = ed.length();
    // Without characters there is nothing to format, and no offset could be drawn below 0.
    if (n == 0) {
        return;
    }
    static const char* const kFaces[] = {"Arial", "Times New Roman", "Courier New"};
    // The halves are there for the rounding of sizes: 12.5 and 13.5 lie between two whole sizes.
    static const double kSizes[] = {8, 10, 11, 12, 12.5, 13.5, 14, 20};
    static const QRgb kColours[] = {0x000000, 0xFF0000, 0x123456, 0x00FF7F};
    for (int k = 0; k < 30; ++k) {
        const int a = rng.bounded(n);
        // a is below n, so at least one character is left. With n = 20 and a = 15 the length is 1
        // to 5 and the stretch ends at 20 at the latest. Stretches may overlap, which mixes
        // attributes.
        const int len = 1 + rng.bounded(std::min(12, n - a));
        ed.setSelStart(a);
        ed.setSelLength(len);
        // Drawn in each pass, even for the cases that ignore it. Moving it into the cases would
        // shift the random sequence and change all later texts.
        const bool on = rng.bounded(2) == 1;
        // Draws 0 to 10, and 10 falls to the default branch with the pixel size.
        switch (rng.bounded(11)) {
            case 0:
                ed.setSelBold(on);
                break;
            case 1:
                ed.setSelItalic(on);
                break;
            case 2:
                ed.setSelUnderline(on);
                break;
            case 3:
                ed.setSelStrikethru(on);
                break;
            case 4:
                ed.setSelFontSize(kSizes[rng.bounded(int(std::size(kSizes)))]);
                break;
            case 5:
                ed.setSelFontName(QString::fromLatin1(kFaces[rng.bounded(3)]));
                break;
            case 6: {
                const QRgb c = kColours[rng.bounded(4)];
                ed.apply_edit([c](QTextCursor& cur) {
                    QTextCharFormat f;
                    // QColor built from a QRgb ignores the alpha bits and is opaque, so the plain
                    // 0xRRGGBB values above are enough.
                    f.setForeground(QColor(c));
                    cur.mergeCharFormat(f);
                });
                break;
            }
            case 7:
                ed.setSelAlignment(rng.bounded(3));
                break;
            case 8: {
                // Gives 0, 360, 720 or 1080 twips. Steps of a quarter inch also produce margins
                // that are no multiple of half an inch.
                const int twips = 360 * rng.bounded(4);
                const double dpi = ed.dpi();
                ed.apply_edit([twips, dpi](QTextCursor& cur) {
                    QTextBlockFormat f;
                    f.setLeftMargin(EditorBuffer::twips_to_layout(twips, dpi));
                    cur.mergeBlockFormat(f);
                });
                break;
            }
            case 9:
                // A line break inside a paragraph (Shift+Enter).
                ed.setSelLength(0);
                ed.apply_edit(
                    [](QTextCursor& cur) { cur.insertText(QString(QChar::LineSeparator)); });
                break;
            default: {
                // A pixel size, as some pasted text carries.
                ed.apply_edit([&rng](QTextCursor& cur) {
                    QTextCharFormat f;
                    // Sets the size as a pixel property, 12 to 21, instead of a point size, so the
                    // converters have to cope with both ways of storing it.
                    f.setProperty(QTextFormat::FontPixelSize, 12 + rng.bounded(10));
                    cur.mergeCharFormat(f);
                });
                break;
            }
        }
    }
}

}  // namespace

class TestFormatFastPath : public QObject {
    Q_OBJECT
  private slots:
    void format_tags_worked_examples();
    void colour_and_alignment_words_data();
    void colour_and_alignment_words();
    void fast_path_matches_reference();
    void row_to_tabs_data();
    void row_to_tabs();
};

// Shows the order of calls the tag writer needs: begin, then format_tags_char ahead of each
// character, then end. The writer adds tags only, and the caller appends the character itself.
void TestFormatFastPath::format_tags_worked_examples() {
    const FontChoice base{QStringLiteral("Times New Roman"), 12};
    CharAttrs plain;
    plain.size = 12;
    plain.face = base.name;
    // The leftover text shows that begin empties the string, which the cases below rely on when
    // they reuse s and st.
    QString s = QStringLiteral("junk");
    FormatState st;
    format_tags_begin(s, st, base);
    QCOMPARE(s, QString());
    format_tags_char(s, st, base, plain);
    s += u'H';
    // The attributes are the same as for the character before, so this call must add nothing
    // between "H" and "i".
    format_tags_char(s, st, base, plain);
    s += u'i';
    format_tags_end(s, st);
    QCOMPARE(s,
             QStringLiteral("<Left><Font face=\"Times New Roman\" Color=#000000>Hi</Font></Left>"));

    CharAttrs bigger = plain;
    bigger.bold = true;
    bigger.size = 14;
    format_tags_begin(s, st, base);
    format_tags_char(s, st, base, plain);
    s += u'H';
    // The change writes <B> first, then closes the old Font and opens a new one. Size is relative
    // to the base, 14 - 12 = +2. The alignment has not changed, so <Left> stays open.
    format_tags_char(s, st, base, bigger);
    s += u'i';
    format_tags_end(s, st);
    QCOMPARE(s, QStringLiteral("<Left><Font face=\"Times New Roman\" Color=#000000>H<B></Font>"
                               "<Font Size=+2 face=\"Times New Roman\" Color=#000000>i</B></Font>"
                               "</Left>"));

    // A bold base font closes bold without opening it; halves round to the even neighbour.
    const FontChoice bold_base{QStringLiteral("Arial"), 10, true};
    CharAttrs half = plain;
    half.bold = true;
    half.face = QStringLiteral("Arial");
    // 12.5 rounds to the even 12, and 12 - 10 gives the +2 expected below. Rounding up to 13 would
    // give +3.
    half.size = 12.5;
    half.align = 2;
    format_tags_begin(s, st, bold_base);
    // No character is appended after this call, so the opening and closing tags stand next to each
    // other in the result.
    format_tags_char(s, st, bold_base, half);
    format_tags_end(s, st);
    QCOMPARE(s, QStringLiteral(
                    "<Center><Font Size=+2 face=\"Arial\" Color=#000000></B></Font></Center>"));
}

void TestFormatFastPath::colour_and_alignment_words_data() {
    QTest::addColumn<uint>("bgr");
    QTest::addColumn<QString>("text");
    QTest::newRow("black") << 0u << "#000000";
    // Red sits in the lowest byte of the number and comes first in the text. So 0x563412 has red
    // 12, green 34 and blue 56 and reads #123456.
    QTest::newRow("red") << 0x0000FFu << "#FF0000";
    QTest::newRow("blue") << 0xFF0000u << "#0000FF";
    QTest::newRow("mixed") << 0x563412u << "#123456";
}

void TestFormatFastPath::colour_and_alignment_words() {
    QFETCH(uint, bgr);
    QFETCH(QString, text);
    QCOMPARE(colour_text(bgr), text);
    // Joining the words checks them all in one comparison. Code 3 has to add nothing behind
    // "Center".
    QCOMPARE(alignment_word(0) + alignment_word(1) + alignment_word(2) + alignment_word(3),
             QStringLiteral("LeftRightCenter"));
    // In cells left and right are written in lower case but Center keeps its capital, so the two
    // word lists cannot be merged.
    QCOMPARE(cell_alignment_word(0) + cell_alignment_word(1) + cell_alignment_word(2),
             QStringLiteral("leftrightCenter"));
}

void TestFormatFastPath::fast_path_matches_reference() {
    QWidget parent;
    // The generator is shared by all 60 rounds, so a change to what one round draws changes the
    // rounds after it as well.
    QRandomGenerator rng(20261222);
    NoPacer pacer;
    for (int round = 0; round < 60; ++round) {
        // A new buffer for each round, at a fixed 96 dpi, so margins do not depend on the screen.
        // It is gone again before the parent widget is.
        EditorBuffer ed(&parent, 96);
        FontChoice base;
        // The periods 3, 3, 5 and 7 mix the base fonts. Round 15, for instance, has Times New
        // Roman, size 10, bold and not italic.
        base.name = round % 3 == 0 ? QStringLiteral("Times New Roman") : QStringLiteral("Arial");
        base.size = 10 + round % 3;
        base.bold = round % 5 == 0;
        base.italic = round % 7 == 0;
        ed.setFont(base);
        fill_random(ed, rng, 10 + rng.bounded(60));
        const int n = ed.length();
        // The whole text and a random stretch of it.
        const int a = n > 0 ? rng.bounded(n) : 0;
        // The end lies between a and n inclusive, so the stretch may be empty or reach the end of
        // the text. For an empty text both ends are 0.
        const int e = a + (n > a ? rng.bounded(n - a + 1) : 0);
        for (const auto& [from, to] : {std::pair{0, n}, std::pair{a, e}}) {
            // Names the round, the range and the text, which is enough to find a mismatch again.
            const QString where = QStringLiteral("round %1, [%2, %3) of %4: %5")
                                      .arg(round)
                                      .arg(from)
                                      .arg(to)
                                      .arg(n)
                                      .arg(ed.Text().toHtmlEscaped());
            const std::optional<QString> text = text_to_html_text(ed, from, to, pacer);
            QVERIFY(text);
            QVERIFY2(*text == reference::text_to_html(ed, from, to), qPrintable(where));

            const std::optional<TableText> table = tabs_to_table_text(ed, from, to, pacer);
            QVERIFY(table);
            // Starts at a value that no real count can have, so a reference that made a table
            // without setting it would not match.
            int columns = -1;
            QVERIFY2(table->table == reference::tabs_to_table(ed, from, to, &columns),
                     qPrintable(where));
            // The count is compared only when a table was made; without one it is left open.
            if (!table->table.isEmpty()) {
                QCOMPARE(table->columns, columns);
            }

            const std::optional<QString> outline = outline_to_html_text(ed, from, to, pacer);
            QVERIFY(outline);
            QVERIFY2(*outline == reference::outline_to_html(ed, from, to), qPrintable(where));
        }
    }
}

void TestFormatFastPath::row_to_tabs_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("tabs");
    // All markup inside a cell is dropped and its text kept. Each cell is followed by a TAB, the
    // last one included, and the line by one break.
    QTest::newRow("cells written by the table conversion")
        << "<Tr><Th align=left><Left><Font face=\"Arial\" Color=#000000>Name</Font></Left></Th>"
           "<Th align=left><B>Age</B></Th></Tr>"
        << "Name\tAge\t\n";
    QTest::newRow("text after an inner tag stays") << "<tr><td>a<B>b</B></td></tr>"
                                                   << "ab\t\n";
    // The empty first cell still writes its TAB, and a cell holding one blank keeps the blank.
    QTest::newRow("empty cells keep their column") << "<TR><TD></TD><td>x</td><td> </td></TR>"
                                                   << "\tx\t \t\n";
    // The name has to end after "td" or "th": <thead> and <tdx> do not open a cell, while a tab
    // behind the name is as good as a blank.
    QTest::newRow("head and foot are no cells")
        << "<thead><tr><tdx>no</tdx><td\tclass=a>yes</td></tr></thead>"
        << "yes\t\n";
    // The second <td> closes the first cell, and the end of the line closes the second.
    QTest::newRow("unclosed cells end at the next cell or the line end") << "<td>a<td>b"
                                                                         << "a\tb\t\n";
    QTest::newRow("text between cells belongs to none") << "<td>a</td> junk <td>b</td>"
                                                        << "a\tb\t\n";
    QTest::newRow("the row's end ends a cell") << "<td>a</tr> junk"
                                               << "a\t\n";
    // The tag itself already opens a cell, so the line gives one empty field and not nothing.
    QTest::newRow("an opening tag that never closes") << "<td class="
                                                      << "\t\n";
    QTest::newRow("no cells") << "<Table Border=1>"
                              << "";
    // The entities are copied undecoded, as the conversion to a table copies them too.
    QTest::newRow("entities stay") << "<td>&amp;&lt;</td>"
                                   << "&amp;&lt;\t\n";
}

void TestFormatFastPath::row_to_tabs() {
    QFETCH(QString, line);
    QFETCH(QString, tabs);
    // The qualification is needed: inside the class the plain name finds the test slot, which
    // hides the free function.
    QCOMPARE(kalvane::row_to_tabs(line), tabs);
}

QTEST_MAIN(TestFormatFastPath)
#include "test_format_fast_path.moc"
