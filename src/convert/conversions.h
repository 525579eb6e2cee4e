#pragma once
// The four conversions as functions from an editor's characters and formatting to the text
// that replaces them. They read the formatting a run of equal characters at a time and write
// exactly what reading one character after the other would write.

#include <QString>
#include <QStringView>
#include <optional>

#include "platform/desktop.h"

class QTextDocument;

namespace kalvane {

class EditorBuffer;

// Rich text to convert: the characters of doc as an editor's text shows them (a line break is
// "\n"), possibly followed by the characters that are to follow them, which are looked at but
// never converted; and the base font and dpi of the editor that reads them.
struct RichText {
    const QTextDocument* doc = nullptr;
    QString text;
    FontChoice font;
    double dpi = 96;
};
RichText rich_text_of(const EditorBuffer& buffer);

// Paces a long conversion: called between steps with the position reached; true stops it.
class Pacer {
  public:
    virtual ~Pacer() = default;
    virtual bool cancelled(int pos) = 0;
};

struct TableText {
    QString table;    // empty when no line gave a row
    int columns = 0;  // the most cells in any line
};

// The tabbed lines of [b, e) as an HTML table; nullopt when cancelled.
std::optional<TableText> tabs_to_table_text(const RichText& source, int b, int e, Pacer& pacer);
std::optional<TableText> tabs_to_table_text(const EditorBuffer& buffer, int b, int e, Pacer& pacer);

// One table row line back as its cells' texts, each followed by a TAB, and a line feed; ""
// for a line without cells.
QString row_to_tabs(QStringView line);

// The rows of [b, e) of text as tabbed lines; nullopt when cancelled.
std::optional<QString> table_to_tabs_text(const QString& text, int b, int e, Pacer& pacer);

// Formatted text of [a, e) as HTML text with "<Br>" and "<P>"; nullopt when cancelled, ""
// for an empty range.
std::optional<QString> text_to_html_text(const RichText& source, int a, int e, Pacer& pacer);
std::optional<QString> text_to_html_text(const EditorBuffer& buffer, int a, int e, Pacer& pacer);

// An outline in [b, e), its levels given by leading tabs or paragraph indents, as nested
// lists; nullopt when cancelled.
std::optional<QString> outline_to_html_text(const RichText& source, int b, int e, Pacer& pacer);
std::optional<QString> outline_to_html_text(const EditorBuffer& buffer, int b, int e, Pacer& pacer);

}  // namespace kalvane
