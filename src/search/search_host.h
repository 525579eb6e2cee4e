#pragma once
// What the Find and Replace dialogs need from the frame. Main implements it; tests implement it
// over a bare editor.

class QWidget;

namespace kalvane {

class Desktop;
class EditorBuffer;
class Progress;

class SearchHost {
  public:
    virtual ~SearchHost() = default;

    virtual Desktop& desktop() = 0;
    // The frame window: parent of the dialogs.
    virtual QWidget* frame() = 0;

    virtual int files_open() const = 0;
    // Editor of current_form; nullptr while no document is open.
    virtual EditorBuffer* current_editor() = 0;

    // Undo snapshot of current_form.
    virtual void undo_push() = 0;
    virtual void test_refocus() = 0;
    virtual void help_launch(int topic) = 0;
    // hide_the_toolbars and float_the_toolbars: the palettes out of the way while a dialog is
    // in use, and back afterwards.
    virtual void hide_palettes() = 0;
    virtual void float_palettes() = 0;

    // The progress window PBForm and the busy mark of long operations.
    virtual Progress& progress_window() = 0;
    // suppress_changes of current_form: while set, edits do not mark the document changed.
    virtual void set_suppress_changes(bool on) = 0;
    // Marks current_form changed, as typing does (" (Changed)" in its caption).
    virtual void mark_changed() = 0;
};

}  // namespace kalvane
