#pragma once
// What the conversions, the RTF import and the Post Office need from the frame. Main
// implements it.

#include <QString>

#include "documents/frame_host.h"
#include "platform/desktop.h"

namespace kalvane {

class Document;
class FileSystem;
class Progress;

// frame() is the parent of the Post Office.
class ConvertHost : public FrameHost {
  public:
    virtual FileSystem& file_system() = 0;
    virtual void new_document(bool show) = 0;
    virtual void undo_push() = 0;
    // An undo step of the active document that brings back text with that selection, as a
    // snapshot taken when the document held it would.
    virtual void undo_push_snapshot(const QString& text, int sel_start, int sel_length) = 0;
    virtual void help_launch(int topic) = 0;

    // The document of current_form; nullptr while none is open.
    virtual Document* active_document() = 0;
    // The progress window of the long operations.
    virtual Progress& progress_window() = 0;
    // def_font, the font a converted document shows its source in.
    virtual FontChoice default_font() const = 0;
    // A conversion replaced text of d: it is changed now, and its caption says so.
    virtual void document_changed(Document& d) = 0;
    // The next table dialog offers w columns instead of the stored number.
    virtual void set_table_columns_preset(int w) = 0;
    // The one way a file is chosen (title, "Description|pattern" filter, start path); "" when
    // the user cancelled.
    virtual QString locate_file(const QString& t, const QString& f, const QString& p,
                                bool check_file) = 0;

    virtual void hide_palettes() = 0;
    virtual void float_palettes() = 0;
    // Shows w above all windows; without keep_focus the document gets the focus back.
    virtual void float_a_toolbar(QWidget* w, bool keep_focus) = 0;
};

}  // namespace kalvane
