#pragma once
// The life of the floating palettes: opening, placing, sizing, floating above the other
// windows, hiding behind dialogs and unloading; the Custom palette built from the user's
// commands; the frame's bottom strip that opens them; and the Custom Commands editor.

#include <QObject>
#include <QPointer>
#include <array>

#include "tags/palette_tables.h"
#include "tags/palette_window.h"

class QWidget;

namespace kalvane {

class TagEngine;
class TagHost;
class Tab_dialog;
class TabStrip1;

class Palettes : public QObject {
    Q_OBJECT
  public:
    // Registers "!NewTabDef" on engine.
    Palettes(TagHost& host, TagEngine& engine);
    ~Palettes() override;

    // Opens palette n (0 .. 7), then, when the bottom strip shows the Custom tab and no custom
    // command is defined, hides the Custom palette again and opens the editor instead.
    void show_palette(int n);
    // Loads palette n if needed (placing it relative to the frame), sizes it, shows it above
    // the other windows without activating it, and gives the focus back to the document.
    void dispatch_setup(int n);
    // Fits palette n's window to its tabs, unless it is minimized or maximized.
    void resize_tabstrip(int n);
    // Shows x above all windows that are not themselves kept on top; without keep_focus the
    // document gets the focus back.
    void float_a_toolbar(QWidget* x, bool keep_focus);
    void float_the_toolbars();
    void hide_the_toolbars();
    void unload_the_toolbars();

    // nullptr while palette n is not loaded.
    PaletteWindow* palette(int n) const;

    // Counts the defined custom commands; with active also rebuilds the Custom palette, loading
    // it hidden if it is not loaded.
    void define_tabs(bool active);
    int usertab_count() const { return usertab_count_; }

    // The File menu's Custom Commands items and the "!NewTabDef" command.
    void show_tab_dialog();
    Tab_dialog* tab_dialog() const { return tab_dialog_; }
    void import_defs();
    bool export_defs();

  private:
    friend class TabStrip1;

    PaletteWindow* load(int n);
    void rebuild_user_tabs(PaletteWindow* x);
    void run_tab(PaletteWindow* x, int index);
    void palette_closed(int n);
    // 1440 twips to the inch.
    double dpi() const;
    int px(int twips) const;
    int twips(int px) const;

    TagHost& host_;
    TagEngine& engine_;
    std::array<QPointer<PaletteWindow>, kPaletteCount> windows_;
    QPointer<TabStrip1> tabstrip1_;
    QPointer<Tab_dialog> tab_dialog_;
    int usertab_count_ = 0;
};

// The frame's bottom strip: one tab per palette; running tab n opens palette n.
class TabStrip1 : public TabStrip {
    Q_OBJECT
  public:
    TabStrip1(Palettes& palettes, QWidget* parent = nullptr);

  private:
    QPointer<Palettes> palettes_;
};

}  // namespace kalvane
