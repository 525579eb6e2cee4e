#pragma once
// What the editor inserts for a paste or a drop from another program. The editor knows only
// plain text; the rich forms (RTF, HTML) come from a layer above it, which installs itself here
// once at start-up.

#include <QStringList>

class QMimeData;
class QTextCursor;

namespace kalvane {

class RichInsert {
  public:
    virtual ~RichInsert() = default;
    // True when data holds something insert() can insert.
    virtual bool can_insert(const QMimeData* data) const = 0;
    // Inserts the richest form of data at cursor, replacing its selection; the cursor ends after
    // the insertion. False when data held nothing to insert.
    virtual bool insert(const QMimeData* data, QTextCursor& cursor, double dpi) const = 0;
};

// The one rich insertion in use; nullptr (the default) leaves pastes to the plain-text editor.
void set_rich_insert(const RichInsert* insert);
const RichInsert* rich_insert();

// The local files that data carries (a drop from a file manager); empty when it carries
// anything else, remote addresses included, so that such data is inserted as content.
QStringList dropped_local_files(const QMimeData* data);

// Removes the NUL characters among the document's characters [from, to) of cursor's document:
// nothing that enters a document may hold one, or the page would be saved as a file that
// cannot be opened again. The cursor keeps its place relative to the text around it.
void remove_nul_characters(QTextCursor& cursor, int from, int to);

// The dpi of the editors' layout, for callers that have no EditorBuffer at hand.
double screen_layout_dpi();

}  // namespace kalvane
