// The RTF members of EditorBuffer, over the codec of rtf_codec.h.

#include <QTextCursor>

#include "editor/editor_buffer.h"
#include "editor/rich_insert.h"
#include "rtf/rtf_codec.h"

namespace kalvane {

void EditorBuffer::setSelRTF(const QByteArray& rtf) {
    const double dpi = dpi_;
    {
        const QTextCursor c = cursor();
        separate_lines(c.selectionStart(), c.selectionEnd());
    }
    apply_edit([&rtf, dpi](QTextCursor& c) {
        // from is read before the insertion, which replaces the selection. rtf_insert leaves the
        // cursor just after the new content, so from and position() enclose exactly what was
        // inserted.
        const int from = c.selectionStart();
        rtf_insert(rtf, c, dpi);
        remove_nul_characters(c, from, c.position());
    });
}

QByteArray EditorBuffer::TextRTF() const {
    separate_all_lines();
    return rtf_from_document(*document(), dpi_);
}

}  // namespace kalvane
