/*
 * Turns a key press into an edit of text, without making the edit itself. key_edit sorts the key
 * and asks types_text last, when no editing binding has claimed it; key_span then stretches a copy
 * of the caller's cursor over what is to go, and key_text gives what comes in its place. Nothing
 * is remembered between the calls, so the caller passes the same KeyEdit on to both. Positions,
 * those given to is_cut included, are positions in the cursor's own document.
 */
#include "editor/key_edits.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QTextBlock>
#include <QTextDocument>
#include <cstdlib>

namespace kalvane {

// The first character decides for the whole text. Control characters, such as the one Escape
// carries, fail the last test.
bool types_text(const QKeyEvent& e) {
    const QString text = e.text();
    if (text.isEmpty()) {
        return false;
    }
    const QChar c = text.front();
    // Tested before the modifiers, or a joiner typed with Ctrl+Shift would be turned away as a
    // shortcut.
    if (c.category() == QChar::Other_Format) {
        return true;
    }
    const Qt::KeyboardModifiers mods = e.modifiers();
    // The modifiers are compared whole, not bit by bit: Ctrl+Alt equals neither value and goes on
    // to the character test.
    if (mods == Qt::ControlModifier || mods == (Qt::ShiftModifier | Qt::ControlModifier)) {
        return false;
    }
    // Half of a surrogate pair does not count as printable by itself, hence the look at the second
    // unit.
    return c.isPrint() || c.category() == QChar::Other_PrivateUse || c == u'\t' ||
           (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

KeyEdit key_edit(const QKeyEvent& e) {
    // In the order the toolkit's own text editing looks at them.
    if (e.key() == Qt::Key_Backspace && !(e.modifiers() & ~Qt::ShiftModifier)) {
        // Shift+Backspace deletes like plain Backspace; with Ctrl, Alt or another modifier the key
        // falls through to the bindings below.
        return KeyEdit::DeletePrevious;
    }
    if (e.matches(QKeySequence::InsertParagraphSeparator)) {
        return KeyEdit::NewParagraph;
    }
    if (e.matches(QKeySequence::InsertLineSeparator)) {
        return KeyEdit::NewLine;
    }
    if (e.matches(QKeySequence::Undo) || e.matches(QKeySequence::Redo)) {
        // Not None, which would leave the key to the toolkit.
        return KeyEdit::Ignored;
    }
    if (e.matches(QKeySequence::Cut)) {
        return KeyEdit::Cut;
    }
    if (e.matches(QKeySequence::Paste)) {
        return KeyEdit::None;
    }
    if (e.matches(QKeySequence::Delete)) {
        return KeyEdit::DeleteNext;
    }
    if (e.matches(QKeySequence::Backspace)) {
        return KeyEdit::DeletePrevious;
    }
    if (e.matches(QKeySequence::DeleteEndOfWord)) {
        return KeyEdit::DeleteNextWord;
    }
    if (e.matches(QKeySequence::DeleteStartOfWord)) {
        return KeyEdit::DeletePreviousWord;
    }
    if (e.matches(QKeySequence::DeleteEndOfLine)) {
        return KeyEdit::DeleteToLineEnd;
    }
    return types_text(e) ? KeyEdit::Type : KeyEdit::None;
}

QTextCursor key_span(KeyEdit edit, const QTextCursor& at, bool overwrite,
                     const std::function<bool(int position)>& is_cut) {
    QTextCursor span = at;
    const QTextDocument* doc = span.document();
    // True for a span of exactly one position. The position asked about is the lower end,
    // whichever way the span was made.
    const auto only_a_cut = [&] {
        return std::abs(span.position() - span.anchor()) == 1 &&
               is_cut(std::min(span.position(), span.anchor()));
    };
    // Moves the end of the span, and once more where that covered only a cut.
    const auto reach = [&](QTextCursor::MoveOperation move) {
        span.movePosition(move, QTextCursor::KeepAnchor);
        // With the caret at 10 and a cut there, NextCharacter covers 10 to 11, and the second move
        // takes in the character after the cut. A move that fails at the document's end leaves the
        // span empty, so it is not repeated.
        if (only_a_cut()) {
            span.movePosition(move, QTextCursor::KeepAnchor);
        }
    };
    switch (edit) {
        case KeyEdit::DeletePrevious:
            if (!span.hasSelection()) {
                // One character, a surrogate pair whole.
                for (int step = 0; step < 2 && span.position() > 0; ++step) {
                    // With the caret at 10 and a cut at 9, the first step covers 9 to 10 and the
                    // second 8 to 10, or 7 to 10 over a surrogate pair. Stepping by code units
                    // takes a combining mark off without its base letter.
                    int to = span.position() - 1;
                    if (to > 0 && doc->characterAt(to).isLowSurrogate() &&
                        doc->characterAt(to - 1).isHighSurrogate()) {
                        --to;
                    }
                    span.setPosition(to, QTextCursor::KeepAnchor);
                    if (!only_a_cut()) {
                        break;
                    }
                }
            }
            break;
        case KeyEdit::DeleteNext:
            if (!span.hasSelection()) {
                reach(QTextCursor::NextCharacter);
            }
            break;
        case KeyEdit::DeletePreviousWord:
            if (!span.hasSelection()) {
                reach(QTextCursor::PreviousWord);
            }
            break;
        case KeyEdit::DeleteNextWord:
            if (!span.hasSelection()) {
                reach(QTextCursor::NextWord);
            }
            break;
        case KeyEdit::DeleteToLineEnd: {
            // As the toolkit has it, also with a selection: from the selection's anchor.
            const QTextBlock block = span.block();
            if (span.position() == block.position() + block.length() - 2) {
                span.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor);
            } else {
                span.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            }
            // Goes on piece by piece: if this piece ends in a cut at 5 and the next one ends at
            // 12, the span reaches 12. A paragraph end of the text itself stops the loop, so at
            // the end of a line without a selection the span stays empty.
            while (span.atBlockEnd() && is_cut(span.position()) &&
                   span.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor)) {
                span.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            }
            break;
        }
        case KeyEdit::Type:
            if (overwrite && !span.hasSelection()) {
                // Moves the anchor too, so that the cut stays out of the span.
                if (span.atBlockEnd() && is_cut(span.position())) {
                    span.movePosition(QTextCursor::NextCharacter);  // the character after it
                }
                // At a paragraph end of the text the span stays empty: typing there inserts and
                // does not join the next line on.
                if (!span.atBlockEnd()) {
                    span.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
                }
            }
            break;
        // The span stays as it came: the selection, or an empty one at the caret.
        case KeyEdit::None:
        case KeyEdit::Ignored:
        case KeyEdit::Cut:
        case KeyEdit::NewParagraph:
        case KeyEdit::NewLine:
            break;
    }
    return span;
}

QString key_text(KeyEdit edit, const QKeyEvent& e) {
    switch (edit) {
        case KeyEdit::Type:
            return e.text();
        case KeyEdit::NewParagraph:
            return QStringLiteral("\n");
        case KeyEdit::NewLine:
            return QString(QChar(QChar::LineSeparator));
        // With no text to insert, replacing the span amounts to removing it.
        default:
            return QString();
    }
}

}  // namespace kalvane
