#pragma once
// The edits the editor's keys make, defined once for whichever document the widget shows: the
// text's own document, which the widget edits in place, or the display copy of a page with a
// very long line, whose edits go to the text instead (long_line_view.h). A key is read as the
// toolkit's own text editing reads it (its key bindings, which text counts as typed), with two
// departures. The toolkit follows word-processor habits that hang on paragraph formats: Return
// in an empty paragraph whose format is not the default one only resets that format, and
// Backspace at the start of an indented paragraph (or a list item) only takes an indent level
// (or the item) off. Pasted, imported and converted text carries such formats, and in a source
// editor a key that edits nothing is a lost keystroke: here Return always breaks the line, the
// new paragraph taking the formats of the one it splits, and Backspace always deletes.

#include <QString>
#include <QTextCursor>
#include <functional>

class QKeyEvent;

namespace kalvane {

enum class KeyEdit {
    None,                // no edit: the widget moves, selects, copies or pastes as the toolkit
                         // does (a paste comes back to the widget as an insertion of content)
    Ignored,             // Undo and Redo: the program keeps the history, not the document
    Cut,                 // the selection goes to the clipboard, then goes
    DeletePrevious,      // Backspace
    DeleteNext,          // Delete
    DeletePreviousWord,  // back to the start of the word
    DeleteNextWord,      // on to the start of the next word
    DeleteToLineEnd,     // the rest of the line
    NewParagraph,        // Return
    NewLine,             // Shift+Return: a line separator
    Type,                // the key's text
};

// What the key asks of the text.
KeyEdit key_edit(const QKeyEvent& e);

// Whether the key's text is typed: a printable character (a pair of surrogates whole), a tab,
// a character of the private use area, or a format character (joiners, direction marks) even
// with Ctrl+Shift, which some keyboards type those with; nothing else with Ctrl or Ctrl+Shift,
// which are shortcuts (Ctrl+Alt, AltGr, types).
bool types_text(const QKeyEvent& e);

// The stretch that edit replaces, starting from the selection at on the widget's document:
// the selection itself, or what the key reaches from the caret (typing reaches the next
// character in overwrite mode). is_cut tells whether a position holds a paragraph end that the
// document has but the text does not (a display copy's cut): a step that covers only such a
// paragraph end takes one step more, so that no key goes dead at a cut, and the line's end is
// past every cut.
QTextCursor key_span(KeyEdit edit, const QTextCursor& at, bool overwrite,
                     const std::function<bool(int position)>& is_cut);

// What takes the span's place: the typed text, "\n" for a new paragraph, a line separator for
// a new line, nothing for the rest.
QString key_text(KeyEdit edit, const QKeyEvent& e);

}  // namespace kalvane
