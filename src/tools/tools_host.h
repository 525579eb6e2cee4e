#pragma once
// What the site tools (browser preview, cross-reference, lower-case file names) need from the
// frame. Main implements it.

#include <QString>
#include <array>
#include <vector>

#include "documents/frame_host.h"

namespace kalvane {

class Document;
class FileSystem;
class Progress;

class ToolsHost : public FrameHost {
  public:
    virtual FileSystem& file_system() = 0;

    // The document of current_form; nullptr while none is open.
    virtual Document* active_document() = 0;
    // The open documents in loading order.
    virtual std::vector<Document*> open_documents() const = 0;
    // Creates a blank document that becomes current_form (new_document(show)).
    virtual void new_document(bool show) = 0;
    // The one operation through which a file is chosen; "" when nothing was.
    virtual QString locate_file(const QString& t, const QString& f, const QString& p,
                                bool check_file) = 0;

    // The six browser slots, the selected slot and the last preview file, owned by the frame.
    virtual std::array<QString, 6>& browser_slots() = 0;
    virtual int& selected_browser() = 0;
    virtual QString& last_preview_file() = 0;
    // The check mark of the slot's "Select & Launch Browser" item.
    virtual void check_browser_item(int slot, bool checked) = 0;
    // Hides the palettes while an outside program comes up; they float again when a document
    // regains the focus (restore_me).
    virtual void palettes_away_for_outside_program() = 0;

    // The long operations' progress window and busy mark.
    virtual Progress& progress_window() = 0;

    // The file of an open document, or one in the recent-file list, now has a new name.
    // document is the open document of that file, or nullptr.
    virtual void file_renamed(const QString& from, const QString& to, Document* document) = 0;
};

}  // namespace kalvane
