#pragma once
// What the element builders need from the frame. Main implements it.

#include <QString>
#include <cstdint>
#include <optional>

#include "documents/frame_host.h"

class QWidget;

namespace kalvane {

class Document;
class FileSystem;
class FloatMenu;
class Progress;

// The frame's stored values the builders read and change; they live as long as the frame.
struct BuilderSettings {
    // Page colours, 0x00BBGGRR.
    std::uint32_t* bgr_bc;
    std::uint32_t* bgr_tc;
    std::uint32_t* bgr_lc;
    std::uint32_t* bgr_al;
    std::uint32_t* bgr_vl;
    // Size of the last table built.
    int* TableRows;
    int* TableCols;
    // Folders in which the last file of each kind was picked.
    QString* defgrfdir;
    QString* deflnkdir;
    QString* defsnddir;
    QString* defhtmdir;
};

class BuilderHost : public FrameHost {
  public:
    virtual FileSystem& file_system() = 0;
    virtual BuilderSettings builder_settings() = 0;

    // The document of current_form, nullptr while none is open.
    virtual Document* active_document() = 0;
    virtual void new_document(bool show) = 0;

    // process_tag without the limit on a template's length.
    virtual void insert_template(const QString& q) = 0;
    virtual void undo_push() = 0;
    virtual void help_launch(int topic) = 0;
    // do_saveas(ok_to_overwrite): whether the document was saved.
    virtual bool save_document_as(bool ok_to_overwrite) = 0;

    // hide_the_toolbars, float_the_toolbars and float_a_toolbar of the palettes.
    virtual void hide_palettes() = 0;
    virtual void float_palettes() = 0;
    virtual void float_a_toolbar(QWidget* x, bool keep_focus) = 0;
    // The right-click menu.
    virtual FloatMenu& right_click_menu() = 0;
    // The progress window of long operations (a large auto copy).
    virtual Progress& progress_window() = 0;

    // Columns that the next table dialog offers instead of the stored count, set by the
    // tabbed-list conversion; cleared once a table is built.
    virtual std::optional<int> table_columns_preset() const = 0;
    virtual void clear_table_columns_preset() = 0;
};

}  // namespace kalvane
