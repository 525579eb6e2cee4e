/*
 * Turns clipboard or drag data and dropped files into content at a cursor, trying RTF first, then
 * HTML, then plain text. RTF goes straight to rtf_insert, while HTML is imported into a scratch
 * document and copied out by insert_flattened, so no table or list reaches the target. Dropped
 * files take two steps: read_dropped_file settles the kind and insert_dropped_content acts on it.
 * Both routes recognise RTF by its first bytes through is_rtf, not by a name or a declared type
 * alone.
 */
#include "rtf/rich_mime.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <vector>

#include "platform/text_codec.h"
#include "rtf/rtf_codec.h"

namespace kalvane {

namespace {

// Where word processors put RTF on the clipboard and in drags. "text/richtext" is used for
// RTF by office suites on Linux, so it counts only when it holds RTF.
const char* const kRtfFormats[] = {"text/rtf", "application/rtf",
                                   "application/x-qt-windows-mime;value=\"Rich Text Format\"",
                                   "text/richtext"};

bool is_rtf(const QByteArray& bytes) {
    qsizetype i = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        i = 3;
    }
    while (i < bytes.size() &&
           (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) {
        ++i;
    }
    // mid() gives fewer than five bytes near the end of the data, so short or empty input just
    // compares unequal.
    return bytes.mid(i, 5) == "{\\rtf";
}

// Returns the first listed format whose bytes really are RTF. A format that is offered but holds
// something else is passed over, and the caller goes on to HTML or text.
std::optional<QByteArray> rtf_of(const QMimeData* data) {
    for (const char* format : kRtfFormats) {
        if (data->hasFormat(QString::fromLatin1(format))) {
            const QByteArray bytes = data->data(QString::fromLatin1(format));
            if (is_rtf(bytes)) {
                return bytes;
            }
        }
    }
    return std::nullopt;
}

// Only the paragraph formatting the editor works with, so that nothing refers back to the
// scratch document (its lists and tables).
QTextBlockFormat paragraph_of(const QTextBlock& block) {
    const QTextBlockFormat source = block.blockFormat();
    QTextBlockFormat f;
    f.setAlignment(source.alignment());
    f.setLeftMargin(source.leftMargin());
    f.setRightMargin(source.rightMargin());
    f.setTextIndent(source.textIndent());
    int levels = source.indent();
    // A list item's nesting level is stored in the list's format. The list itself is not copied,
    // so its level is added to the block's own to keep the item indented.
    if (const QTextList* list = block.textList()) {
        levels += list->format().indent();
    }
    f.setIndent(levels);
    return f;
}

struct SourceBlock {
    QTextBlock block;
    QTextTable* table = nullptr;
    QTextTableCell cell;
};

// Copies the HTML's content into the cursor's document as flat paragraphs: every table row
// becomes one line with its cells separated by tabs, like a table read from RTF.
void insert_flattened(const QTextDocument& scratch, QTextCursor& cursor) {
    std::vector<SourceBlock> blocks;
    for (QTextBlock block = scratch.begin(); block.isValid(); block = block.next()) {
        QTextTable* table = QTextCursor(block).currentTable();
        blocks.push_back(
            {block, table, table ? table->cellAt(block.position()) : QTextTableCell()});
    }
    // The import puts an empty paragraph before and after each table; they are not content.
    std::vector<SourceBlock> kept;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const bool next_to_table =
            (i > 0 && blocks[i - 1].table) || (i + 1 < blocks.size() && blocks[i + 1].table);
        // A length of 1 is the block separator alone. Empty paragraphs that are not beside a table
        // stay, since they are blank lines of the content.
        if (!blocks[i].table && blocks[i].block.length() <= 1 && next_to_table) {
            continue;
        }
        kept.push_back(blocks[i]);
    }

    QTextCharFormat last_format = cursor.charFormat();
    const SourceBlock* previous = nullptr;
    for (const SourceBlock& source : kept) {
        bool new_line = true;
        if (previous != nullptr) {
            // Blocks of the same row are joined on one line: a tab between cells, a blank between
            // paragraphs of one cell. A table of two rows and two columns becomes "a\tb\nc\td\n".
            if (source.table && source.table == previous->table &&
                source.cell.row() == previous->cell.row()) {
                new_line = false;
                const bool same_cell = source.cell.column() == previous->cell.column();
                cursor.insertText(same_cell ? QStringLiteral(" ") : QStringLiteral("\t"),
                                  last_format);
            } else {
                cursor.insertText(QStringLiteral("\n"), last_format);
            }
        }
        if (new_line) {
            // Done only at the start of a line, so a table row keeps the paragraph format of its
            // first cell.
            cursor.mergeBlockFormat(paragraph_of(source.block));
        }
        for (auto it = source.block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.charFormat().isImageFormat()) {
                continue;
            }
            QString text = fragment.text();
            text.remove(QChar::ObjectReplacementCharacter);
            // A line break inside an HTML paragraph arrives as U+2028; as "\n" it starts a new
            // block in the target.
            text.replace(QChar::LineSeparator, u'\n');
            if (text.isEmpty()) {
                continue;
            }
            QTextCharFormat format = fragment.charFormat();
            // The index points into the scratch document's objects and would mean something else
            // in the target.
            format.clearProperty(QTextFormat::ObjectIndex);
            cursor.insertText(text, format);
            last_format = format;
        }
        previous = &source;
    }
    if (previous != nullptr && previous->table != nullptr) {
        cursor.insertText(QStringLiteral("\n"), last_format);  // rows end with a break
    }
}

}  // namespace

// Checks in the same order as insert_rich_mime, so a true answer here means that one finds a
// branch to take.
bool can_insert_rich_mime(const QMimeData* data) {
    if (data == nullptr) {
        return false;
    }
    return rtf_of(data).has_value() || data->hasHtml() ||
           (data->hasText() && !data->text().isEmpty());
}

bool insert_rich_mime(const QMimeData* data, QTextCursor& cursor, double dpi) {
    if (data == nullptr) {
        return false;
    }
    if (const std::optional<QByteArray> rtf = rtf_of(data)) {
        rtf_insert(*rtf, cursor, dpi);
        return true;
    }
    if (data->hasHtml()) {
        QTextDocument scratch;
        scratch.setDefaultFont(cursor.document()->defaultFont());
        scratch.setHtml(data->html());
        // The edit block makes removing the selection and inserting the content one undo step.
        // rtf_insert opens its own, which is why the RTF branch has none.
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        insert_flattened(scratch, cursor);
        cursor.endEditBlock();
        return true;
    }
    if (data->hasText() && !data->text().isEmpty()) {
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        cursor.insertText(normalize_line_breaks(data->text()));
        cursor.endEditBlock();
        return true;
    }
    return false;
}

const RichInsert& rtf_rich_insert() {
    struct Rich : RichInsert {
        bool can_insert(const QMimeData* data) const override { return can_insert_rich_mime(data); }
        bool insert(const QMimeData* data, QTextCursor& cursor, double dpi) const override {
            return insert_rich_mime(data, cursor, dpi);
        }
    };
    static const Rich rich;
    return rich;
}

std::optional<DroppedContent> read_dropped_file(const QByteArray& bytes) {
    DroppedContent content;
    // RTF is tested first because it is also readable as text and would otherwise be inserted as
    // its source.
    if (is_rtf(bytes)) {
        content.kind = DroppedContent::Kind::Rtf;
        content.rtf = bytes;
        return content;
    }
    std::optional<DecodedText> decoded = decode_text_file(bytes);
    if (!decoded) {
        return std::nullopt;
    }
    content.kind = DroppedContent::Kind::Text;
    content.text = std::move(decoded->text);
    return content;
}

void insert_dropped_content(const DroppedContent& content, QTextCursor& cursor, double dpi) {
    if (content.kind == DroppedContent::Kind::Rtf) {
        // Taken before the insertion moves the cursor, to mark where the cleaning of NUL
        // characters starts.
        const int from = cursor.selectionStart();
        rtf_insert(content.rtf, cursor, dpi);
        remove_nul_characters(cursor, from, cursor.position());
        return;
    }
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    cursor.insertText(content.text);
    cursor.endEditBlock();
}

}  // namespace kalvane
