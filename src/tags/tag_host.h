#pragma once
// What the tag engine, the palettes and the custom commands need from the frame. Main
// implements it; tests may implement it over a bare editor.

#include <QString>

#include "documents/frame_host.h"
#include "tags/custom_commands.h"

namespace kalvane {

class EditorBuffer;
class FileSystem;

// frame() is the owner of the palettes and parent of dialogs.
class TagHost : public FrameHost {
  public:
    virtual FileSystem& file_system() = 0;

    // Editor of current_form; nullptr while no document is open.
    virtual EditorBuffer* current_editor() = 0;
    // Creates a blank document that becomes current_form (new_document(show)).
    virtual void new_document(bool show) = 0;

    virtual void undo_push() = 0;
    // The one way a file is chosen (title, "Description|pattern" filter, start path); "" when
    // the user cancelled.
    virtual QString locate_file(const QString& t, const QString& f, const QString& p,
                                bool check_file) = 0;
    virtual void help_launch(int topic) = 0;

    // The user's 32 command records, owned by the frame for the whole run.
    virtual UserTabs& usertabs() = 0;
};

}  // namespace kalvane
