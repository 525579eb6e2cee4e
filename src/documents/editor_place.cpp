/*
 * Moves an editor widget in twips while the widget itself holds pixels. set stores the four twips
 * and places the widget; the getters go through reading, which picks the stored number or a fresh
 * conversion. A setter for one side reads the other three first, then hands all four to set.
 */
#include "documents/editor_place.h"

#include <QRect>

#include "editor/editor_buffer.h"

namespace kalvane {

int EditorPlace::reading(int side, int px) const {
    const int stored = twips_[side];
    // A side that something else has moved no longer matches its stored twips, so the pixels win.
    return editor_.twips_to_px(stored) == px ? stored : editor_.px_to_twips(px);
}

int EditorPlace::Left() const {
    return reading(0, editor_.widget()->x());
}

int EditorPlace::Top() const {
    return reading(1, editor_.widget()->y());
}

int EditorPlace::Width() const {
    return reading(2, editor_.widget()->width());
}

int EditorPlace::Height() const {
    return reading(3, editor_.widget()->height());
}

void EditorPlace::set(int left, int top, int width, int height) {
    twips_[0] = left;
    twips_[1] = top;
    twips_[2] = width;
    twips_[3] = height;
    editor_.widget()->place(QRect(editor_.twips_to_px(left), editor_.twips_to_px(top),
                                  editor_.twips_to_px(width), editor_.twips_to_px(height)));
}

void EditorPlace::setLeft(int twips) {
    set(twips, Top(), Width(), Height());
}

void EditorPlace::setTop(int twips) {
    set(Left(), twips, Width(), Height());
}

void EditorPlace::setWidth(int twips) {
    set(Left(), Top(), twips, Height());
}

void EditorPlace::setHeight(int twips) {
    set(Left(), Top(), Width(), twips);
}

}  // namespace kalvane
