#pragma once
// What the document windows and the document commands (open and save, undo, printing, files
// changed by other programs, recovery) need from the frame. Main implements it.

#include <QString>
#include <vector>

#include "documents/frame_host.h"

namespace kalvane {

class Child;
class FileSystem;
class Recovery;
struct FontChoice;

// The frame's stored values the document commands read and change; they live as long as the
// frame.
struct DocumentSettings {
    QString* initdir;      // the Open dialog's first folder
    int* filteridx;        // file-type filter of the Open and Save As dialogs
    bool* undo_ok;         // the undo feature is on
    FontChoice* def_font;  // the font of new documents
    bool* syntaxcolor;     // source colouring on
};

class DocumentHost : public FrameHost {
  public:
    virtual FileSystem& file_system() = 0;
    virtual DocumentSettings document_settings() = 0;
    virtual Recovery& recovery() = 0;

    // current_form: the document window commands act on; nullptr while none is open.
    virtual Child* current_form() const = 0;
    virtual void set_current_form(Child* c) = 0;
    // Document windows in loading order.
    virtual const std::vector<Child*>& documents() const = 0;
    // A blank document that becomes current_form.
    virtual void new_document(bool show) = 0;
    virtual void open_document(const QString& filename) = 0;
    // Saves current_form; whether it was saved.
    virtual bool do_save() = 0;
    // A long operation (conversion, Replace All) is running: documents refuse to close.
    virtual bool busy() const = 0;
    // The session ended (logout, a termination signal): nothing more is opened.
    virtual bool session_over() const = 0;
    // A template inserted at the caret of current_form (process_tag).
    virtual void process_tag(const QString& q) = 0;

    // The caption of current_form; always writes it afresh.
    virtual void do_status(bool always) = 0;
    // A passing word in the status bar.
    virtual void show_status_message(const QString& text) = 0;
    // The status bar's line label, then test_refocus when refocus.
    virtual void update_labels(bool refocus) = 0;
    // Enters a file name into the recent-file list and menu.
    virtual void process_recent(const QString& name) = 0;
    // The enabled states of Undo and Redo.
    virtual void update_undo_controls() = 0;

    // From the document windows: made, closed, focused, and a mouse button released over the
    // editor (x, y in twips).
    virtual void child_loaded(Child* c) = 0;
    virtual void child_unloaded(Child* c) = 0;
    virtual void child_focused(Child* c) = 0;
    virtual void editor_mouse_up(Child* c, int button, int shift, int x, int y) = 0;
};

}  // namespace kalvane
