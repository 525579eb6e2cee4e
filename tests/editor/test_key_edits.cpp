// The key edits as plain functions: which edit a key asks for, and the stretch it replaces in a
// document, with paragraph ends that stand for a display copy's cuts.

#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include "editor/key_edits.h"

using namespace kalvane;

// Test columns hold their values as QVariant, so KeyEdit has to be a declared metatype before
// addColumn and QFETCH can carry it. The macro specialises a global template, hence its place
// outside any namespace and the full name.
Q_DECLARE_METATYPE(kalvane::KeyEdit)

class TestKeyEdits : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test pairs a slot with the one of the same name plus _data: the data slot fills the table
    // first, then the test slot runs once per row. Renaming one without the other breaks the pair.
    void key_edit_data();
    void key_edit();
    void key_span_data();
    void key_span();
};

void TestKeyEdits::key_edit_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<KeyEdit>("edit");

    // The modifiers column is declared int, and a row's values must match the column types
    // exactly, so the Qt flags are converted to int here, once.
    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    const int ctrl = Qt::ControlModifier;
    const int ctrl_shift = Qt::ControlModifier | Qt::ShiftModifier;
    const int alt_gr = Qt::ControlModifier | Qt::AltModifier;
    QTest::newRow("letter") << int(Qt::Key_X) << none << "x" << KeyEdit::Type;
    QTest::newRow("capital") << int(Qt::Key_X) << shift << "X" << KeyEdit::Type;
    QTest::newRow("tab") << int(Qt::Key_Tab) << none << "\t" << KeyEdit::Type;
    // AltGr arrives as Ctrl and Alt together. Ctrl alone makes a letter a shortcut, as in the next
    // row, so Ctrl with Alt has to be told apart or characters such as "@" could not be typed.
    QTest::newRow("AltGr types") << int(Qt::Key_At) << alt_gr << "@" << KeyEdit::Type;
    QTest::newRow("Ctrl+letter is a shortcut") << int(Qt::Key_J) << ctrl << "j" << KeyEdit::None;
    QTest::newRow("Ctrl+Shift+letter is a shortcut")
        << int(Qt::Key_J) << ctrl_shift << "J" << KeyEdit::None;
    // The same modifiers as the row before, yet this one types: U+200D, the zero width joiner, is
    // a format character that QChar does not count as printable.
    QTest::newRow("joiner with Ctrl+Shift")
        << int(Qt::Key_unknown) << ctrl_shift << "\u200d" << KeyEdit::Type;
    QTest::newRow("private use") << int(Qt::Key_unknown) << none << "\ue000" << KeyEdit::Type;
    // One character in two UTF-16 units. Its first unit, 0xD83D, is what the next row sends alone,
    // and there nothing is to be typed.
    QTest::newRow("surrogate pair")
        << int(Qt::Key_unknown) << none << QString::fromUcs4(U"\U0001F600") << KeyEdit::Type;
    QTest::newRow("lone surrogate")
        << int(Qt::Key_unknown) << none << QString(QChar(0xD83D)) << KeyEdit::None;
    // Escape carries text too, so having text is not enough to make a key type.
    QTest::newRow("control character") << int(Qt::Key_Escape) << none << "\x1b" << KeyEdit::None;
    QTest::newRow("arrow") << int(Qt::Key_Left) << none << "" << KeyEdit::None;
    QTest::newRow("Return") << int(Qt::Key_Return) << none << "\r" << KeyEdit::NewParagraph;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r"
                                  << KeyEdit::NewParagraph;
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << shift << "\r" << KeyEdit::NewLine;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << "\b" << KeyEdit::DeletePrevious;
    QTest::newRow("Shift+Backspace")
        << int(Qt::Key_Backspace) << shift << "\b" << KeyEdit::DeletePrevious;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << none << "\x7f" << KeyEdit::DeleteNext;
    QTest::newRow("Ctrl+Backspace")
        << int(Qt::Key_Backspace) << ctrl << "" << KeyEdit::DeletePreviousWord;
    QTest::newRow("Ctrl+Delete") << int(Qt::Key_Delete) << ctrl << "" << KeyEdit::DeleteNextWord;
    // Undo expects Ignored, a different answer from the None that copy and paste expect below.
    QTest::newRow("undo") << int(Qt::Key_Z) << ctrl << "\x1a" << KeyEdit::Ignored;
    QTest::newRow("cut") << int(Qt::Key_X) << ctrl << "\x18" << KeyEdit::Cut;
    QTest::newRow("Shift+Delete cuts") << int(Qt::Key_Delete) << shift << "" << KeyEdit::Cut;
    QTest::newRow("paste is the toolkit's") << int(Qt::Key_V) << ctrl << "\x16" << KeyEdit::None;
    QTest::newRow("copy is the toolkit's") << int(Qt::Key_C) << ctrl << "\x03" << KeyEdit::None;
}

void TestKeyEdits::key_edit() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(KeyEdit, edit);
    // The event is built by hand and sent to no widget, so the answer depends on the key,
    // modifiers and text of the row alone.
    const QKeyEvent e(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    // The qualifier is needed: inside the class, the plain name finds the test slot, which takes
    // no arguments.
    QCOMPARE(kalvane::key_edit(e), edit);
    // Text comes back for exactly the three edits that insert something. Backspace's event holds
    // "\b", for example, but key_text must return nothing for it.
    QCOMPARE(key_text(edit, e).isEmpty(),
             edit != KeyEdit::Type && edit != KeyEdit::NewParagraph && edit != KeyEdit::NewLine);
}

void TestKeyEdits::key_span_data() {
    QTest::addColumn<QString>("text");  // "|" marks a paragraph end that is a cut
    QTest::addColumn<KeyEdit>("edit");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");

    QTest::newRow("backspace") << "abc\ndef" << KeyEdit::DeletePrevious << 5 << 5 << false << 4
                               << 5;
    QTest::newRow("backspace after a paragraph end")
        << "abc\ndef" << KeyEdit::DeletePrevious << 4 << 4 << false << 3 << 4;
    // The cut is at 3 and the caret at 4. Removing 3 to 4 would take no character of the text, so
    // the span reaches back to 2 and covers "c" and the cut.
    QTest::newRow("backspace after a cut takes the character before it")
        << "abc|def" << KeyEdit::DeletePrevious << 4 << 4 << false << 2 << 4;
    QTest::newRow("backspace takes a surrogate pair whole")
        << QString::fromUcs4(U"a\U0001F600b") << KeyEdit::DeletePrevious << 3 << 3 << false << 1
        << 3;
    QTest::newRow("backspace at the start")
        << "abc" << KeyEdit::DeletePrevious << 0 << 0 << false << 0 << 0;
    QTest::newRow("a selection is the span")
        << "abc|def" << KeyEdit::DeletePrevious << 1 << 5 << false << 1 << 5;
    QTest::newRow("delete") << "abc\ndef" << KeyEdit::DeleteNext << 1 << 1 << false << 1 << 2;
    // The mirror of backspace after a cut: from 3 the span covers the cut and "d", ending at 5.
    QTest::newRow("delete before a cut takes the character after it")
        << "abc|def" << KeyEdit::DeleteNext << 3 << 3 << false << 3 << 5;
    QTest::newRow("delete before a paragraph end")
        << "abc\ndef" << KeyEdit::DeleteNext << 3 << 3 << false << 3 << 4;
    QTest::newRow("delete at the end") << "abc" << KeyEdit::DeleteNext << 3 << 3 << false << 3 << 3;
    QTest::newRow("next word") << "one two" << KeyEdit::DeleteNextWord << 0 << 0 << false << 0 << 4;
    QTest::newRow("previous word")
        << "one two" << KeyEdit::DeletePreviousWord << 7 << 7 << false << 4 << 7;
    QTest::newRow("line end") << "abc\ndef" << KeyEdit::DeleteToLineEnd << 1 << 1 << false << 1
                              << 3;
    // The cuts at 3 and 6 are passed over, and the span ends at 8, just before the real paragraph
    // end.
    QTest::newRow("line end runs over cuts")
        << "abc|de|f\ng" << KeyEdit::DeleteToLineEnd << 1 << 1 << false << 1 << 8;
    QTest::newRow("line end from a cut")
        << "abc|def\ng" << KeyEdit::DeleteToLineEnd << 3 << 3 << false << 3 << 7;
    QTest::newRow("line end at the line end")
        << "abc\ndef" << KeyEdit::DeleteToLineEnd << 3 << 3 << false << 3 << 3;
    QTest::newRow("typing") << "abc" << KeyEdit::Type << 1 << 1 << false << 1 << 1;
    QTest::newRow("overwriting takes the next character")
        << "abc" << KeyEdit::Type << 1 << 1 << true << 1 << 2;
    QTest::newRow("overwriting at a line end takes nothing")
        << "abc\ndef" << KeyEdit::Type << 3 << 3 << true << 3 << 3;
    // Unlike Delete at the same place, the span starts behind the cut, at 4, so "d" is replaced
    // and the cut stays.
    QTest::newRow("overwriting at a cut takes the character after it")
        << "abc|def" << KeyEdit::Type << 3 << 3 << true << 4 << 5;
    QTest::newRow("overwriting a selection") << "abc" << KeyEdit::Type << 0 << 2 << true << 0 << 2;
    // Overwrite mode is on, but a new paragraph replaces no character: the span is empty at 2.
    QTest::newRow("new paragraph") << "abc" << KeyEdit::NewParagraph << 2 << 2 << true << 2 << 2;
}

void TestKeyEdits::key_span() {
    QFETCH(QString, text);
    QFETCH(KeyEdit, edit);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(bool, overwrite);
    QFETCH(int, from);
    QFETCH(int, to);

    // Offsets in the row's text serve as document positions, since each "|" becomes one line break
    // and a paragraph end takes one position.
    QList<int> cuts;
    for (qsizetype i = text.indexOf(u'|'); i >= 0; i = text.indexOf(u'|', i + 1)) {
        cuts << int(i);
    }
    QTextDocument doc;
    doc.setPlainText(QString(text).replace(u'|', u'\n'));
    QTextCursor at(&doc);
    // Anchor first, then position with the anchor kept: equal values give a bare caret, different
    // ones a selection.
    at.setPosition(anchor);
    at.setPosition(position, QTextCursor::KeepAnchor);
    // In the document a cut looks like any other paragraph end, so the callback is what tells
    // key_span which positions are cuts.
    const QTextCursor span =
        kalvane::key_span(edit, at, overwrite, [&](int p) { return cuts.contains(p); });
    QCOMPARE(span.selectionStart(), from);
    QCOMPARE(span.selectionEnd(), to);
    // The cursor given stays where it was.
    QCOMPARE(at.anchor(), anchor);
    QCOMPARE(at.position(), position);
}

// The generated main sets up the Qt application before the tests run. The moc output is included
// below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestKeyEdits)
#include "test_key_edits.moc"
