#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>
#include <memory>

#include "editor/editor_buffer.h"
#include "editor/editor_widget.h"
#include "editor/long_line_view.h"

using namespace kalvane;

namespace {

// A minified page: one line of table cells.
QString long_line(int chars) {
    QString s;
    // The cell is 31 characters with places to break after its blanks and each ">", so a cut
    // always finds one close by. The accented letter is one UTF-16 unit and does not shift
    // offsets.
    const QString cell = QStringLiteral("<td class=\"x\">Caf\u00e9 au lait</td>");
    while (s.size() < chars) {
        s += cell;
    }
    // Whole cells overshoot the length asked for. Tests compute offsets from the exact size, so
    // the last cell may end part-way.
    s.truncate(chars);
    return s;
}

// What the widget shows, read as text: its paragraphs joined, less the paragraph ends that
// the display copy made.
QString shown_as_text(const QTextDocument& shown, const LongLineView& view) {
    QString all;
    for (QTextBlock b = shown.begin(); b.isValid(); b = b.next()) {
        if (b.position() > 0) {
            all += u'\n';
        }
        all += b.text();
    }
    const std::vector<int>& cuts = view.cuts();
    // Cut i stands at cuts[i] + i in the copy, since each earlier cut has added one paragraph end.
    // With cuts {10, 20} the ends are at 10 and 21. Going from the last to the first keeps the
    // earlier positions valid while characters are removed.
    for (qsizetype i = qsizetype(cuts.size()) - 1; i >= 0; --i) {
        if (all.at(cuts[i] + i) != u'\n') {
            // Returned in place of the text, this makes the caller's comparison fail and names the
            // cut that is out of step.
            return QStringLiteral("<no paragraph end at cut %1>").arg(i);
        }
        all.remove(cuts[i] + i, 1);
    }
    return all;
}

}  // namespace

class TestLongLineView : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs init() and cleanup() around every test function and again for every data row,
    // so each row starts with a fresh window and buffer.
    void init();
    void cleanup();

    void display_cuts_data();
    void display_cuts();
    void long_line_shown_cut_and_read_whole();
    void view_only_while_a_line_is_long();
    void offsets_map_both_ways();
    void keys_edit_the_text_data();
    void keys_edit_the_text();
    void steps_over_a_cut_move_one_character();
    void typing_keeps_the_format_set_at_the_caret();
    void typing_cuts_the_piece_at_its_lines_until_a_pause();
    void paste_goes_into_the_text();
    void copy_overwrite_and_read_only_at_a_cut();
    void random_edits_keep_view_and_text_in_step();
    void lines_counted_in_the_view();

  private:
    void check_view();

    std::unique_ptr<QWidget> host_;
    // Valid only between init() and cleanup(), which clears it once host_ has been destroyed.
    EditorBuffer* b_ = nullptr;
};

void TestLongLineView::init() {
    host_ = std::make_unique<QWidget>();
    host_->resize(500, 300);
    b_ = new EditorBuffer(host_.get(), 96);
    b_->widget()->setGeometry(0, 0, 500, 300);
    host_->show();
    // Keys, caret geometry and line layout depend on a window that is really on screen, so no test
    // starts before that.
    QVERIFY(QTest::qWaitForWindowExposed(host_.get()));
}

void TestLongLineView::cleanup() {
    host_.reset();
    b_ = nullptr;
}

// The copy shows exactly the text, every cut sits inside a line, and no piece is left long.
void TestLongLineView::check_view() {
    const LongLineView* view = b_->long_line_view();
    QVERIFY(view != nullptr);
    const QTextDocument* shown = b_->widget()->document();
    // Compares pointers: the widget must hold the copy itself, not the buffer's document or
    // another one with equal text.
    QCOMPARE(shown, view->document());
    QCOMPARE(shown_as_text(*shown, *view), b_->Text());
    const QString text = b_->Text();
    // Starting from 0 rejects a cut at the very start of the text, and carrying the last cut along
    // makes the list strictly ascending, so duplicates fail too.
    int previous = 0;
    for (int cut : view->cuts()) {
        QVERIFY2(cut > previous && cut < text.size(), qPrintable(QString::number(cut)));
        // A cut next to a line end would leave an empty paragraph in the copy that stands for no
        // line of the text.
        QVERIFY(text.at(cut - 1) != u'\n' && text.at(cut) != u'\n');
        previous = cut;
    }
    for (QTextBlock b = shown->begin(); b.isValid(); b = b.next()) {
        // A block's length counts its paragraph end, hence the 1 taken off. The limit is twice
        // kMaxPiece so that a piece may grow somewhat under editing without failing here.
        QVERIFY2(b.length() - 1 <= 2 * LongLineView::kMaxPiece,
                 qPrintable(QString::number(b.length())));
    }
    QCOMPARE(view->foreign_changes(), 0);
}

void TestLongLineView::display_cuts_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<QList<int>>("cuts");

    // A line of exactly max characters is still left whole; cutting starts one character later.
    QTest::newRow("short enough") << QString(10, u'a') << 4 << 10 << QList<int>{};
    QTest::newRow("no place to break") << QString(25, u'a') << 4 << 10 << QList<int>{10, 20};
    // The first ">" would give a cut at 3, below min, so the one at index 7 is used and the cut
    // falls at 8. No break follows within the next 10 characters, which puts the second cut at 18.
    QTest::newRow("after the last > in reach")
        << QStringLiteral("<b>x</b>yyyyyyyyyyyyyy") << 4 << 10 << QList<int>{8, 18};
    QTest::newRow("after a blank")
        << QStringLiteral("aaaaa bbbbbbbbbbbb") << 4 << 10 << QList<int>{6, 16};
    // The cut after ">" would be at 2, leaving a piece shorter than min, so the full 10 characters
    // are taken instead.
    QTest::newRow("a break before min is not taken")
        << QStringLiteral("a>aaaaaaaaaaaaa") << 4 << 10 << QList<int>{10};
    // Index 9 is the first half of a pair: the cut goes before it.
    QTest::newRow("surrogate pair kept whole")
        << QString(9, u'a') + QString::fromUcs4(U"\U0001F600") + QString(5, u'a') << 4 << 10
        << QList<int>{9};
}

void TestLongLineView::display_cuts() {
    QFETCH(QString, line);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(QList<int>, cuts);
    // The line is said to start at offset 100, so the cuts come back as offsets in the whole text.
    // Taking 100 off again gives the positions within the line that the rows list.
    const std::vector<int> got = kalvane::display_cuts(line, 100, min, max);
    QList<int> shifted;
    for (int c : got) {
        shifted << c - 100;
    }
    QCOMPARE(shifted, cuts);
}

void TestLongLineView::long_line_shown_cut_and_read_whole() {
    const QString page = QStringLiteral("<html>\n") + long_line(100'000) + QStringLiteral("\nend");
    b_->setText(page);
    QCOMPARE(b_->Text(), page);
    QVERIFY(b_->long_line_view() != nullptr);
    QVERIFY(b_->long_line_view()->cuts().size() >= 100'000 / LongLineView::kMaxPiece);
    check_view();
    // The cuts fall after a ">" or a blank where the line has them.
    for (int cut : b_->long_line_view()->cuts()) {
        const QChar before = page.at(cut - 1);
        QVERIFY2(before == u'>' || before == u' ', qPrintable(QString(before)));
    }
    // Reading it back goes by the text alone.
    b_->setSelStart(7);
    // The long line begins at 7, after "<html>" and its line end, so this selects the whole line
    // across all its cuts.
    b_->setSelLength(100'000);
    QCOMPARE(b_->SelText(), page.mid(7, 100'000));
    QCOMPARE(b_->Find(QStringLiteral("</td><td"), 5000),
             page.indexOf(QStringLiteral("</td><td"), 5000));
}

void TestLongLineView::view_only_while_a_line_is_long() {
    b_->setText(QStringLiteral("short\nlines\n"));
    QVERIFY(b_->long_line_view() == nullptr);
    QCOMPARE(b_->widget()->document(), b_->document());

    // An edit that makes a line long brings the copy in.
    b_->setSelStart(5);
    // Put in before the first line end, the paste joins "short" into one line well over the limit.
    const QString paste = long_line(3 * LongLineView::kLongLine);
    b_->setSelText(paste);
    QVERIFY(b_->long_line_view() != nullptr);
    QCOMPARE(b_->Text(), QStringLiteral("short") + paste + QStringLiteral("\nlines\n"));
    QCOMPARE(b_->SelStart(), 5 + paste.size());
    check_view();

    // A text with no long line is shown by the widget itself again.
    b_->setText(QStringLiteral("a\nb"));
    QVERIFY(b_->long_line_view() == nullptr);
    QCOMPARE(b_->widget()->document(), b_->document());
    QCOMPARE(b_->widget()->document()->toPlainText(), QStringLiteral("a\nb"));
    // End goes to the end of the first line, so the "c" lands after "a". This shows that keys work
    // on the buffer's own document once the copy is gone.
    QTest::keyClick(b_->widget(), Qt::Key_End);
    QTest::keyClicks(b_->widget(), QStringLiteral("c"));
    QCOMPARE(b_->Text(), QStringLiteral("ac\nb"));
}

void TestLongLineView::offsets_map_both_ways() {
    const QString page = long_line(25'000);
    b_->setText(page);
    const LongLineView& view = *b_->long_line_view();
    QVERIFY(!view.cuts().empty());
    // A step of 97 has no factor in common with the 31-character cell, so the samples fall on
    // every position within a cell.
    for (int offset = 0; offset <= page.size(); offset += 97) {
        QCOMPARE(view.to_text(view.to_view(offset)), offset);
    }
    // At a cut: the end of one piece and the start of the next are the same offset.
    const int cut = view.cuts().front();
    // A cut has two places in the copy. For a first cut at 10 these are 10, the paragraph end of
    // the piece before, and 11, the start of the next; to_view() picks the second and to_text()
    // gives 10 for both.
    QCOMPARE(view.to_text(view.to_view(cut) - 1), cut);
    QVERIFY(view.is_cut(view.to_view(cut) - 1));
    QVERIFY(!view.is_cut(view.to_view(cut)));
    // A selection set through the buffer reads back the same, across cuts.
    b_->setSelStart(cut - 3);
    b_->setSelLength(6000);
    QCOMPARE(b_->SelStart(), cut - 3);
    QCOMPARE(b_->SelLength(), 6000);
    QCOMPARE(b_->SelText(), page.mid(cut - 3, 6000));
    // The page has no line end of its own, so every paragraph separator in the widget's selection
    // comes from a cut and can be dropped before comparing.
    QCOMPARE(b_->widget()->textCursor().selectedText().remove(QChar::ParagraphSeparator),
             page.mid(cut - 3, 6000));
}

// What a key takes besides its text: counted characters, or what the toolkit's own word and
// line moves reach in a document that holds the text as it is.
enum Reach { kCounted, kPreviousWord, kNextWord, kLineEnd };

// Each key edits the text alike whether the widget shows the text's own document (an ordinary
// page) or the display copy of a long line, at a cut or inside a piece.
void TestLongLineView::keys_edit_the_text_data() {
    QTest::addColumn<int>("place");  // 0 the caret before a cut, 1 after it, 2 mid-piece,
                                     // 3 an ordinary page the widget shows itself
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");      // the key event's text
    QTest::addColumn<QString>("inserted");  // as Text reads it
    QTest::addColumn<int>("reach");
    QTest::addColumn<int>("removed_before");  // characters the key takes before the caret
    QTest::addColumn<int>("removed_after");

    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const int ctrl_shift = Qt::ControlModifier | Qt::ShiftModifier;
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    for (int place : {0, 1, 2, 3}) {
        const QByteArray p = place == 0   ? "before cut"
                             : place == 1 ? "after cut"
                             : place == 2 ? "mid-piece"
                                          : "ordinary page";
        const auto row = [&](const char* what) -> QTestData& {
            return QTest::addRow("%s: %s", p.data(), what);
        };
        row("letter") << place << int(Qt::Key_X) << none << "x"
                      << "x" << 0 << 0 << 0;
        row("tab") << place << int(Qt::Key_Tab) << none << "\t"
                   << "\t" << 0 << 0 << 0;
        row("character beyond 16 bits")
            << place << int(Qt::Key_unknown) << none << emoji << emoji << 0 << 0 << 0;
        row("joiner typed with Ctrl+Shift")
            << place << int(Qt::Key_unknown) << ctrl_shift << "\u200d"
            << "\u200d" << 0 << 0 << 0;
        row("private use character") << place << int(Qt::Key_unknown) << none << "\ue000"
                                     << "\ue000" << 0 << 0 << 0;
        row("Ctrl+letter types nothing") << place << int(Qt::Key_J) << ctrl << "j"
                                         << "" << 0 << 0 << 0;
        row("Enter") << place << int(Qt::Key_Return) << none << "\r"
                     << "\n"
                     << 0 << 0 << 0;
        row("Shift+Enter") << place << int(Qt::Key_Return) << int(Qt::ShiftModifier) << "\r"
                           << "\n"
                           << 0 << 0 << 0;
        row("Backspace") << place << int(Qt::Key_Backspace) << none << "\b"
                         << "" << 0 << 1 << 0;
        row("Delete") << place << int(Qt::Key_Delete) << none << "\x7f"
                      << "" << 0 << 0 << 1;
        if (place >= 2) {
            // A piece breaks words where it ends; inside it they are the line's.
            row("Ctrl+Backspace") << place << int(Qt::Key_Backspace) << ctrl << ""
                                  << "" << int(kPreviousWord) << 0 << 0;
            row("Ctrl+Delete") << place << int(Qt::Key_Delete) << ctrl << ""
                               << "" << int(kNextWord) << 0 << 0;
        }
        const QList<QKeySequence> line_end =
            QKeySequence::keyBindings(QKeySequence::DeleteEndOfLine);
        if (!line_end.isEmpty()) {
            const QKeyCombination k = line_end.front()[0];
            row("delete to the end of the line")
                << place << int(k.key()) << int(k.keyboardModifiers()) << ""
                << "" << int(kLineEnd) << 0 << 0;
        }
    }
}

void TestLongLineView::keys_edit_the_text() {
    QFETCH(int, place);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QString, inserted);
    QFETCH(int, reach);
    QFETCH(int, removed_before);
    QFETCH(int, removed_after);

    QString page = place == 3
                       ? QStringLiteral("<p>\n") + long_line(3'000) + QStringLiteral("\n</p>")
                       : long_line(30'000) + QStringLiteral("\n</p>");
    b_->setText(page);
    int offset = 0;
    if (place == 3) {
        QVERIFY(b_->long_line_view() == nullptr);
        offset = 1'500;
        b_->setSelStart(offset);
    } else {
        const int cut = b_->long_line_view()->cuts().at(3);
        // The caret as a click or the arrows leave it: at the end of a piece, or the start of
        // the next.
        QTextCursor c = b_->widget()->textCursor();
        const int at = b_->long_line_view()->to_view(cut);
        c.setPosition(place == 0 ? at - 1 : place == 1 ? at : at + 500);
        b_->widget()->setTextCursor(c);
        offset = place == 2 ? cut + 500 : cut;
        QCOMPARE(b_->SelStart(), offset);
    }
    if (reach == kPreviousWord || reach == kNextWord) {
        QTextDocument reference;
        reference.setPlainText(page);
        QTextCursor c(&reference);
        c.setPosition(offset);
        c.movePosition(reach == kPreviousWord ? QTextCursor::PreviousWord : QTextCursor::NextWord,
                       QTextCursor::KeepAnchor);
        (reach == kPreviousWord ? removed_before : removed_after) = std::abs(c.position() - offset);
        QVERIFY(removed_before + removed_after > 0);
    } else if (reach == kLineEnd) {
        removed_after = int(page.indexOf(u'\n', offset)) - offset;
    }

    QTest::sendKeyEvent(QTest::Press, b_->widget(), Qt::Key(key), text,
                        Qt::KeyboardModifiers(modifiers));
    QTest::sendKeyEvent(QTest::Release, b_->widget(), Qt::Key(key), text,
                        Qt::KeyboardModifiers(modifiers));
    page.replace(offset - removed_before, removed_before + removed_after, inserted);
    QCOMPARE(b_->Text(), page);
    QCOMPARE(b_->SelStart(), offset - removed_before + inserted.size());
    QCOMPARE(b_->SelLength(), 0);
    if (place != 3) {
        check_view();
    }
}

void TestLongLineView::steps_over_a_cut_move_one_character() {
    b_->setText(long_line(25'000));
    const int cut = b_->long_line_view()->cuts().at(1);
    b_->setSelStart(cut - 1);
    // The caret goes from cut - 1 to cut to cut + 1 in two presses. Stopping at both of the cut's
    // places in the copy would take a third press, and the selection made below would come out one
    // character short.
    QTest::keyClick(b_->widget(), Qt::Key_Right);
    QCOMPARE(b_->SelStart(), cut);
    QTest::keyClick(b_->widget(), Qt::Key_Right);
    QCOMPARE(b_->SelStart(), cut + 1);
    QTest::keyClick(b_->widget(), Qt::Key_Left);
    QTest::keyClick(b_->widget(), Qt::Key_Left);
    QCOMPARE(b_->SelStart(), cut - 1);
    QTest::keyClick(b_->widget(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(b_->widget(), Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(b_->SelStart(), cut - 1);
    QCOMPARE(b_->SelLength(), 2);
}

// A key edits a piece of its own, one display line long, so that it lays out and draws that
// line only; the lines on screen stay as they were, and once typing pauses the pieces are as
// before, the view where it was.
void TestLongLineView::typing_cuts_the_piece_at_its_lines_until_a_pause() {
    b_->setText(long_line(60'000));
    const int at = 30'000;
    b_->SetFocus();
    b_->setSelStart(at);
    QApplication::processEvents();
    QPlainTextEdit* w = b_->widget();
    w->ensureCursorVisible();
    QApplication::processEvents();
    const QTextDocument* shown = w->document();
    const LongLineView* view = b_->long_line_view();
    // The displayed lines from the top of the widget down: where each is drawn, to the
    // fraction of a pixel that fonts with a line height of no whole number of pixels give,
    // where it starts in the text and what it shows.
    const auto lines_shown = [&] {
        QStringList out;
        const auto* editor = qobject_cast<const EditorWidget*>(w);
        QTextCursor c = w->cursorForPosition(QPoint(2, 2));
        c.movePosition(QTextCursor::StartOfLine);
        for (qreal top = editor->line_top(c.position()); top < w->viewport()->height();
             top = editor->line_top(c.position())) {
            QTextCursor end = c;
            end.movePosition(QTextCursor::EndOfLine);
            out << QString::number(top) + u' ' + QString::number(view->to_text(c.position())) +
                       u' ' + shown->toPlainText().mid(c.position(), end.position() - c.position());
            if (!c.movePosition(QTextCursor::Down)) {
                break;
            }
            c.movePosition(QTextCursor::StartOfLine);
        }
        return out;
    };
    const QStringList before = lines_shown();
    const std::vector<int> cuts = view->cuts();
    QVERIFY(shown->findBlock(view->to_view(at)).layout()->lineCount() > 1);
    QTest::keyClick(w, Qt::Key_X);
    QApplication::processEvents();
    // One line, and the one character more may have wrapped into a second.
    QVERIFY(shown->findBlock(view->to_view(at)).layout()->lineCount() <= 2);
    QTest::keyClick(w, Qt::Key_Backspace);
    QCOMPARE(b_->Text(), long_line(60'000));
    check_view();
    QTRY_COMPARE_WITH_TIMEOUT(view->cuts(), cuts, 5000);
    QApplication::processEvents();
    QCOMPARE(lines_shown(), before);
    check_view();
}

void TestLongLineView::typing_keeps_the_format_set_at_the_caret() {
    b_->setText(long_line(25'000));
    b_->setSelStart(5000);
    // With nothing selected this sets the format for what is typed next, and the keys must carry
    // it into the text.
    b_->setSelBold(true);
    QTest::keyClicks(b_->widget(), QStringLiteral("bo"));
    b_->setSelStart(5000);
    b_->setSelLength(2);
    QCOMPARE(b_->SelText(), QStringLiteral("bo"));
    QCOMPARE(b_->SelBold(), std::optional<bool>(true));
    b_->setSelStart(4990);
    b_->setSelLength(5);
    QCOMPARE(b_->SelBold(), std::optional<bool>(false));
    // The copy shows the bold characters bold.
    QTextCursor shown(b_->widget()->document());
    // charFormat() describes the character before the cursor, so 5001 asks about the "b" at 5000.
    shown.setPosition(b_->long_line_view()->to_view(5001));
    QVERIFY(shown.charFormat().fontWeight() > QFont::Medium);
    check_view();
}

void TestLongLineView::paste_goes_into_the_text() {
    QString page = long_line(25'000);
    b_->setText(page);
    QGuiApplication::clipboard()->setText(QStringLiteral("one\r\ntwo"));
    b_->setSelStart(9000);
    b_->setSelLength(10);
    QTest::keyClick(b_->widget(), Qt::Key_V, Qt::ControlModifier);
    page.replace(9000, 10, QStringLiteral("one\ntwo"));
    QCOMPARE(b_->Text(), page);
    check_view();
    QTest::keyClick(b_->widget(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(b_->widget(), Qt::Key_X, Qt::ControlModifier);
    // The paste left the caret at 9007, after seven characters, so Shift+Left selected the last
    // one, at 9006.
    page.remove(9000 + 6, 1);
    QCOMPARE(b_->Text(), page);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("o"));
    check_view();
}

void TestLongLineView::copy_overwrite_and_read_only_at_a_cut() {
    QString page = long_line(25'000);
    b_->setText(page);
    const int cut = b_->long_line_view()->cuts().at(2);
    // The widget's own copy carries the text, no paragraph end at the cut.
    b_->setSelStart(cut - 5);
    b_->setSelLength(10);
    QTest::keyClick(b_->widget(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), page.mid(cut - 5, 10));

    // Overwriting at the end of a piece takes the first character after the cut.
    QTextCursor c = b_->widget()->textCursor();
    c.setPosition(b_->long_line_view()->to_view(cut) - 1);
    b_->widget()->setTextCursor(c);
    QTest::keyClick(b_->widget(), Qt::Key_Insert);
    // Stops the test here if the Insert key did not switch the mode, since the "q" would then be
    // inserted rather than replace a character.
    QVERIFY(b_->overwriteMode());
    QTest::keyClick(b_->widget(), Qt::Key_Q);
    page.replace(cut, 1, QStringLiteral("q"));
    QCOMPARE(b_->Text(), page);
    QTest::keyClick(b_->widget(), Qt::Key_Insert);

    // A read-only editor takes no keys.
    b_->widget()->setReadOnly(true);
    QTest::keyClicks(b_->widget(), QStringLiteral("ab"));
    QTest::keyClick(b_->widget(), Qt::Key_Backspace);
    QCOMPARE(b_->Text(), page);
    b_->widget()->setReadOnly(false);
    check_view();
}

void TestLongLineView::random_edits_keep_view_and_text_in_step() {
    // The fixed seed gives the same steps on every run, so a failing step can be repeated.
    QRandomGenerator random(20261222);
    QString model = QStringLiteral("<p>\n") + long_line(40'000) + QStringLiteral("\n</p>");
    b_->setText(model);
    const QString alphabet = QStringLiteral("ab <>\n");
    for (int step = 0; step < 300; ++step) {
        // bounded() leaves out its upper limit; the added 1 lets an edit start at the very end of
        // the text, where the length drawn next can only be 0.
        const int start = int(random.bounded(model.size() + 1));
        const int length = int(random.bounded(std::min<qsizetype>(model.size() - start, 6000) + 1));
        const int kind = int(random.bounded(6));
        b_->setSelStart(start);
        b_->setSelLength(random.bounded(3) == 0 ? length : 0);
        const int from = b_->SelStart();
        const int selected = b_->SelLength();
        if (kind <= 1) {
            QString insert;
            // n may be 0, in which case an insert over a selection just deletes it. The long
            // inserts contain line ends and so also break up long lines.
            const int n = random.bounded(8) == 0 ? 9000 : int(random.bounded(40));
            for (int i = 0; i < n; ++i) {
                insert += alphabet.at(random.bounded(alphabet.size()));
            }
            b_->setSelText(insert);
            model.replace(from, selected, insert);
        } else if (kind == 2) {
            QTest::keyClick(b_->widget(), Qt::Key_Z);
            model.replace(from, selected, QStringLiteral("z"));
        } else if (kind == 3) {
            QTest::keyClick(b_->widget(), Qt::Key_Backspace);
            if (selected > 0) {
                model.remove(from, selected);
            } else if (from > 0) {
                model.remove(from - 1, 1);
            }
        } else if (kind == 4) {
            QTest::keyClick(b_->widget(), Qt::Key_Delete);
            // Delete at the end of the text takes nothing, just as Backspace does at offset 0.
            model.remove(from, selected > 0 ? selected : (from < model.size() ? 1 : 0));
        } else {
            // Formatting leaves the model alone: it must not change a character, though it may
            // touch the same pieces.
            b_->setSelBold(random.bounded(2) == 0);
        }
        QCOMPARE(b_->Text(), model);
        if (step % 4 == 0) {
            QApplication::processEvents();  // laid out where shown: keys cut pieces at lines
        }
        if (step % 25 == 24 && b_->long_line_view() != nullptr) {
            // Merges at once instead of waiting for typing to pause, so that later edits also
            // start from merged pieces. The cast is needed because the buffer hands out a const
            // view.
            const_cast<LongLineView*>(b_->long_line_view())->merge_lines();
        }
        if (b_->long_line_view() != nullptr) {
            check_view();
        }
        // A failed check inside check_view() returns only from that function, so the loop has to
        // ask before going on.
        if (QTest::currentTestFailed()) {
            qWarning() << "step" << step << "kind" << kind << "at" << from << selected;
            return;
        }
    }
    // Ensures the edits have not broken up every long line, which would have left the later steps
    // without a copy to check.
    QVERIFY(b_->long_line_view() != nullptr);
}

void TestLongLineView::lines_counted_in_the_view() {
    const QString page = QStringLiteral("a\n") + long_line(30'000) + QStringLiteral("\nb");
    b_->setText(page);
    QTextDocument* shown = b_->widget()->document();
    const LongLineView& view = *b_->long_line_view();
    int previous = -1;
    // The long line covers 2 to 30'001, its line end is at 30'002 and "b" at 30'003. Each offset
    // must be on a lower displayed line than the one before, so even 2 and 500 are a wrap apart.
    for (int offset : {0, 2, 500, 9000, 20'000, 30'001, 30'003}) {
        const int line = b_->GetLineFromChar(offset);
        // Qt's own cursor navigation over the copy's layout is the measure.
        QTextCursor c(shown);
        c.setPosition(view.to_view(offset));
        int above = 0;
        while (c.movePosition(QTextCursor::Up)) {
            ++above;
        }
        QCOMPARE(line, above);
        QVERIFY(line > previous);
        previous = line;
    }
    // The copy wraps at the right margin as the text would.
    const int at_width = b_->GetLineFromChar(30'001);
    b_->setRightMargin(1440);
    QVERIFY(b_->GetLineFromChar(30'001) > at_width * 3 / 2);
    for (QTextBlock b = shown->begin(); b.isValid(); b = b.next()) {
        // Called for its effect: the plain text layout lays out a block only when asked, and the
        // line count read next depends on it.
        shown->documentLayout()->blockBoundingRect(b);
        for (int i = 0; i < b.layout()->lineCount(); ++i) {
            // 1440 twips are one inch, 96 pixels at the 96 dpi given in init(). The natural width
            // is what the characters take up, not the width the line was allowed.
            QVERIFY(b.layout()->lineAt(i).naturalTextWidth() <= b_->twips_to_px(1440));
        }
    }
}

QTEST_MAIN(TestLongLineView)
#include "test_long_line_view.moc"
