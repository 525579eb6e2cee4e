#pragma once
// What the site tools (browser preview, cross-reference, lower-case file names) need from the
// frame. Main implements it.

#include <QString>
#include <array>
#include <vector>

class QWidget;

namespace kalvane {

class Child;
class Desktop;
class FileSystem;
class Progress;

class ToolsHost {
  public:
    virtual ~ToolsHost() = default;

    virtual Desktop& desktop() = 0;
    virtual FileSystem& file_system() = 0;
    virtual QWidget* frame() = 0;

    virtual int files_open() const = 0;
    // current_form; nullptr while no document is open.
    virtual Child* active_document() = 0;
    virtual const std::vector<Child*>& open_documents() const = 0;
    // Creates a blank document that becomes current_form (new_document(show)).
    virtual void new_document(bool show) = 0;
    virtual void test_refocus() = 0;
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
    virtual void file_renamed(const QString& from, const QString& to, Child* document) = 0;
};

}  // namespace kalvane
