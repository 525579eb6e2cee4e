// The RTF members of EditorBuffer, over the codec of rtf_codec.h.

#include <QTextCursor>

#include "editor/editor_buffer.h"
#include "rtf/rtf_codec.h"

namespace kalvane {

void EditorBuffer::setSelRTF(const QByteArray& rtf) {
    const double dpi = dpi_;
    apply_edit([&rtf, dpi](QTextCursor& c) { rtf_insert(rtf, c, dpi); });
}

QByteArray EditorBuffer::TextRTF() const {
    return rtf_from_document(*document(), dpi_);
}

}  // namespace kalvane
