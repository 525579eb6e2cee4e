#pragma once
// RTF in and out of an editor buffer, over the codec of rtf_codec.h: the rich content that the
// buffer's SelRTF and TextRTF stand for. The editor knows only plain text and the formats of
// its document; reading and writing RTF is this layer's.

#include <QByteArray>

namespace kalvane {

class EditorBuffer;

// Replaces the selection by the formatted content that rtf describes and leaves the caret just
// after it, as one write: Change is raised once.
void setSelRTF(EditorBuffer& buffer, const QByteArray& rtf);

// The whole content with its formatting, as RTF.
QByteArray TextRTF(const EditorBuffer& buffer);

}  // namespace kalvane
