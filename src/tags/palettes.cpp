/*
 * Keeps one slot per palette number and creates a palette window the first time it is needed.
 * Opening runs load, resize_tabstrip and float_a_toolbar, then returns the focus to the document.
 * A tab click goes through run_tab to the engine, which may call back into this object, for
 * example to open the command editor. Because windows can vanish during such calls, the slots are
 * guarded pointers and palettes are deleted later, not on the spot. Geometry is computed in twips
 * and converted to pixels at the desktop's resolution.
 */
#include "tags/palettes.h"

#include <QWidget>
#include <algorithm>

#include "platform/desktop.h"
#include "platform/twips.h"
#include "tags/custom_commands.h"
#include "tags/tab_dialog.h"
#include "tags/tag_engine.h"
#include "tags/tag_host.h"

namespace kalvane {

namespace {

// A window being shown comes up on top by itself; one already shown is raised.
void bring_up(QWidget* w) {
    if (w->isVisible())
        w->raise();
    else
        w->show();
}

}  // namespace

Palettes::Palettes(TagHost& host, TagEngine& engine) : host_(host), engine_(engine) {
    // The lambda holds a bare this, which is why the destructor must replace it with an empty
    // action.
    engine_.register_command(QStringLiteral("!NewTabDef"), [this] { show_tab_dialog(); });
}

Palettes::~Palettes() {
    // The engine may outlive this object; the command must not reach it then.
    engine_.register_command(QStringLiteral("!NewTabDef"), {});
    delete tab_dialog_.data();
    for (auto& w : windows_)
        delete w.data();
}

double Palettes::dpi() const {
    const double d = host_.desktop().logical_dpi();
    // A desktop that reports no usable resolution is treated as 96 dpi, where one pixel is 15
    // twips; this also keeps the conversions away from zero.
    return d > 0 ? d : 96;
}

int Palettes::px(int t) const {
    return twips_to_px(t, dpi());
}

int Palettes::twips(int p) const {
    return px_to_twips(p, dpi());
}

PaletteWindow* Palettes::palette(int n) const {
    if (n < 0 || n >= kPaletteCount)
        return nullptr;
    return windows_[n];
}

void Palettes::show_palette(int n) {
    if (n >= 0 && n < kPaletteCount)
        dispatch_setup(n);
    // The test below looks at the strip's selected tab, not at n; without a strip the index is -1
    // and the editor is not opened from here.
    const int strip = tabstrip1_ ? tabstrip1_->currentIndex() : -1;
    if (strip == kCustomPalette && usertab_count_ == 0) {
        if (PaletteWindow* user = windows_[kCustomPalette])
            user->hide();
        show_tab_dialog();
    }
}

void Palettes::dispatch_setup(int n) {
    if (n < 0 || n >= kPaletteCount)
        return;
    PaletteWindow* x = windows_[n];
    // A palette already loaded stays where it is; relpos is used for placement only in load.
    if (x)
        x->relpos = n;
    else
        x = load(n);
    resize_tabstrip(n);
    float_a_toolbar(x, true);
    host_.test_refocus();
}

PaletteWindow* Palettes::load(int n) {
    auto* x = new PaletteWindow(n, host_.frame());
    x->relpos = n;
    // The slot must be filled before resize_tabstrip, which finds the window through it. Custom
    // tabs are also built before sizing, since the size follows from their widths. The window is
    // left hidden for the caller to show.
    windows_[n] = x;
    connect(x->strip(), &TabStrip::triggered, this, [this, x](int i) { run_tab(x, i); });
    connect(x, &PaletteWindow::activated, this, [this, n] {
        // A palette never keeps the focus: size it and hand the focus back.
        resize_tabstrip(n);
        host_.test_refocus();
    });
    connect(x, &PaletteWindow::closed, this, [this, n] { palette_closed(n); });
    if (n == kCustomPalette)
        rebuild_user_tabs(x);

    QRect frame;
    if (QWidget* f = host_.frame()) {
        const QRect g = f->frameGeometry();
        frame = QRect(twips(g.x()), twips(g.y()), twips(g.width()), twips(g.height()));
    }
    // With a frame at top 0 and 9000 twips high, palette 2 gets top 9000 - 1500 - 2 * 300 = 6900
    // twips, which is 460 pixels at 96 dpi.
    const QPoint at = palette_place(frame, x->relpos);
    x->move(px(at.x()), px(at.y()));
    resize_tabstrip(n);
    return x;
}

void Palettes::resize_tabstrip(int n) {
    PaletteWindow* x = palette(n);
    if (!x)
        return;
    if (x->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    TabStrip* strip = x->strip();
    strip->update();
    const PaletteSize size =
        palette_size(twips(strip->tabs_width()), host_.desktop().screen_size_twips().width());
    // The band is never lower than the strip needs to draw its captions.
    const int band = std::max(px(size.band_height), strip->sizeHint().height());
    strip->setGeometry(0, 0, px(size.strip_width), band);
    // A fixed size would stop the user from dragging the border, so the resizable palette gets a
    // plain resize.
    if (x->resizable())
        x->resize(px(size.window_width), band);
    else
        x->setFixedSize(px(size.window_width), band);
}

void Palettes::float_a_toolbar(QWidget* x, bool keep_focus) {
    if (!x)
        return;
    // Changing a window flag makes Qt hide the window, so this comes before bring_up and is
    // skipped when the flag is already set.
    if (!(x->windowFlags() & Qt::WindowStaysOnTopHint))
        x->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    bring_up(x);
    if (!keep_focus)
        host_.test_refocus();
}

void Palettes::float_the_toolbars() {
    for (auto& w : windows_) {
        if (w)
            bring_up(w);
    }
    host_.test_refocus();
}

void Palettes::hide_the_toolbars() {
    for (auto& w : windows_)
        if (w)
            w->hide();
}

void Palettes::unload_the_toolbars() {
    for (auto& w : windows_) {
        if (w) {
            // Later, since this may run from inside one of the palettes' own handlers.
            w->hide();
            w->deleteLater();
            // Emptied at once, so palette(n) reports it as unloaded and the next opening builds a
            // new window while the old one awaits deletion.
            w = nullptr;
        }
    }
}

void Palettes::palette_closed(int n) {
    if (PaletteWindow* x = windows_[n]) {
        // The palette's own closed signal leads here, so deleting it directly would destroy the
        // sender while it is still emitting.
        x->deleteLater();
        windows_[n] = nullptr;
    }
    host_.test_refocus();
}

void Palettes::run_tab(PaletteWindow* x, int index) {
    // The tag is fetched before the command runs, because the command may rebuild the strip or
    // unload the palette.
    const QString tag = x->strip()->tab_tag(index);
    QPointer<PaletteWindow> guard(x);
    engine_.process_comm(tag);
    // A command that opened a dialog has hidden the palettes and keeps the focus for it.
    if (guard && guard->isVisible())
        host_.test_refocus();
}

void Palettes::define_tabs(bool active) {
    if (!active) {
        usertab_count_ = count_defined(host_.usertabs());
        return;
    }
    if (PaletteWindow* x = windows_[kCustomPalette]) {
        rebuild_user_tabs(x);
        resize_tabstrip(kCustomPalette);
    } else {
        load(kCustomPalette);  // builds its tabs first
    }
}

void Palettes::rebuild_user_tabs(PaletteWindow* x) {
    TabStrip* strip = x->strip();
    strip->clear_tabs();
    strip->add_tab(QString::fromLatin1(kCustomNewTab.caption),
                   QString::fromLatin1(kCustomNewTab.tag),
                   QString::fromLatin1(kCustomNewTab.tooltip));
    // Records without a caption are skipped, so a tab's index is not its record number. Three
    // captioned records give four tabs, counting "New", and a count of 3.
    int added = 0;
    for (const UserTab& t : host_.usertabs()) {
        if (t.caption.isEmpty())
            continue;
        strip->add_tab(t.caption, t.command, t.tooltip);
        ++added;
    }
    usertab_count_ = added;
}

void Palettes::show_tab_dialog() {
    if (!tab_dialog_) {
        tab_dialog_ = new Tab_dialog(host_, *this, host_.frame());
        // Clears the pointer as soon as the editor announces its end, so the next call creates a
        // new one instead of showing the dying one.
        connect(tab_dialog_, &Tab_dialog::unloaded, this, [this] { tab_dialog_ = nullptr; });
    }
    tab_dialog_->show();
    tab_dialog_->raise();
    tab_dialog_->activateWindow();
    tab_dialog_->setup();
}

void Palettes::import_defs() {
    read_defs(host_);
    define_tabs(true);
}

bool Palettes::export_defs() {
    // Qualified because the member of the same name hides the free function.
    return kalvane::export_defs(host_);
}

TabStrip1::TabStrip1(Palettes& palettes, QWidget* parent) : TabStrip(parent), palettes_(&palettes) {
    setObjectName(QStringLiteral("TabStrip1"));
    setFocusPolicy(Qt::TabFocus);
    // Tabs are added in palette order, so the tab index is the palette number; the tag stays empty
    // because the handler below uses only the index.
    for (int n = 0; n < kPaletteCount; ++n) {
        const PaletteInfo& info = palette_info(n);
        add_tab(QString::fromLatin1(info.strip_caption), QString(),
                QString::fromLatin1(info.strip_tooltip));
    }
    palettes.tabstrip1_ = this;
    connect(this, &TabStrip::triggered, this, [this](int i) {
        // The strip can outlive the Palettes object; the guarded pointer is then null and a click
        // does nothing.
        if (palettes_)
            palettes_->show_palette(i);
    });
}

}  // namespace kalvane
