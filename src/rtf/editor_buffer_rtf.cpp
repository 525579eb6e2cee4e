#include "rtf/editor_buffer_rtf.h"

#include <QTextCursor>

#include "editor/editor_buffer.h"
#include "editor/rich_insert.h"
#include "rtf/rtf_codec.h"

namespace kalvane {

void setSelRTF(EditorBuffer& buffer, const QByteArray& rtf) {
    const double dpi = buffer.dpi();
    {
        // Paragraph formats may come with the content: the lines it goes into get
        // paragraphs of their own first.
        const QTextCursor c = buffer.cursor();
        buffer.separate_lines(c.selectionStart(), c.selectionEnd());
    }
    buffer.apply_edit([&rtf, dpi](QTextCursor& c) {
        const int from = c.selectionStart();
        rtf_insert(rtf, c, dpi);
        remove_nul_characters(c, from, c.position());
    });
}

QByteArray TextRTF(const EditorBuffer& buffer) {
    buffer.separate_all_lines();
    return rtf_from_document(*buffer.document(), buffer.dpi());
}

}  // namespace kalvane
