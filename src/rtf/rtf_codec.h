#pragma once
// RTF in and out of a QTextDocument, the rich content behind SelRTF and TextRTF
// (editor_buffer_rtf.h). Only the formatting that the HTML conversions read is carried: bold,
// italic, underline, strike-through, font name and size, text colour, paragraph alignment and the
// left, right and first-line indents. Indents in the document are layout pixels at dpi, as
// EditorBuffer converts them.

#include <QByteArray>

class QTextCursor;
class QTextDocument;

namespace kalvane {

// Inserts the content that rtf describes at cursor, replacing its selection, and leaves the
// cursor just after the inserted content. Never fails: malformed or truncated input inserts
// what could be read. The text inserted is the RTF's text with one "\n" for each \par, \line,
// \page and \sect, table rows as lines of cells separated by tabs, and no "\n" for a \par
// after which the document holds no more text (the mark that ends the last paragraph).
void rtf_insert(const QByteArray& rtf, QTextCursor& cursor, double dpi);

// The whole of doc as RTF with a font and a colour table, readable by rtf_insert and by word
// processors.
QByteArray rtf_from_document(const QTextDocument& doc, double dpi);

}  // namespace kalvane
