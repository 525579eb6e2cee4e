#pragma once
// Rich content arriving by paste and drop: what the editor accepts from other applications,
// and the content of dropped files for the Post Office's drop box.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "editor/rich_insert.h"

class QMimeData;
class QTextCursor;

namespace kalvane {

// True when data holds RTF, HTML or text that insert_rich_mime can insert.
bool can_insert_rich_mime(const QMimeData* data);

// Inserts the richest form of data at cursor, replacing its selection: RTF (text/rtf,
// application/rtf, text/richtext) through the RTF reader, else HTML through Qt's HTML
// import, else plain text. HTML tables become lines of tab-separated cells, as RTF tables do,
// and pictures are left out. The cursor ends after the inserted content. False when data held
// nothing to insert.
bool insert_rich_mime(const QMimeData* data, QTextCursor& cursor, double dpi);

// The two above as the editor's rich insertion, for set_rich_insert().
const RichInsert& rtf_rich_insert();

// The content of a file dropped on the Post Office: RTF files (by their content, whatever
// their name) as RTF, other text files as plain text.
struct DroppedContent {
    enum class Kind { Rtf, Text };
    Kind kind = Kind::Text;
    QByteArray rtf;  // Kind::Rtf
    QString text;    // Kind::Text, line breaks as "\n"
};

// nullopt when the file is not text (it holds a NUL byte and is not RTF).
std::optional<DroppedContent> read_dropped_file(const QByteArray& bytes);

// Inserts content at cursor, replacing its selection; the cursor ends after it.
void insert_dropped_content(const DroppedContent& content, QTextCursor& cursor, double dpi);

}  // namespace kalvane
