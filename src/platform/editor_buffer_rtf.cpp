// The RTF members of EditorBuffer, over the codec of rtf_codec.h.

#include <QTextCursor>
#include <QTextEdit>

#include "platform/editor_buffer.h"
#include "platform/rtf_codec.h"

namespace kalvane {

void EditorBuffer::setSelRTF(const QByteArray& rtf) {
    QTextEdit* edit = widget();
    QTextCursor cursor = edit->textCursor();
    rtf_insert(rtf, cursor, dpi_);
    edit->setTextCursor(cursor);
}

QByteArray EditorBuffer::TextRTF() const { return rtf_from_document(*widget()->document(), dpi_); }

}  // namespace kalvane
