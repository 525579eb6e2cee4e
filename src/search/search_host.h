#pragma once
// What the Find and Replace dialogs need from the frame. Main implements it; tests implement it
// over bare documents.

#include "documents/frame_host.h"

namespace kalvane {

class Document;
class Progress;

// frame() is the parent of the dialogs.
class SearchHost : public FrameHost {
  public:
    // The document of current_form; nullptr while none is open.
    virtual Document* current_document() = 0;

    // Undo snapshot of current_form.
    virtual void undo_push() = 0;
    virtual void help_launch(int topic) = 0;
    // hide_the_toolbars and float_the_toolbars: the palettes out of the way while a dialog is
    // in use, and back afterwards.
    virtual void hide_palettes() = 0;
    virtual void float_palettes() = 0;

    // The progress window PBForm and the busy mark of long operations.
    virtual Progress& progress_window() = 0;
};

}  // namespace kalvane
