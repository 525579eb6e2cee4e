/*
 * Builds the frame and joins its parts: documents, palettes, builders, tools, preferences and
 * status bar. The constructor makes the window and the helpers; startup then reads the
 * preferences, places the frame and opens the first documents, and sets started_ near its end.
 * From then on, commands reach the helpers through the frame's short forwarding methods.
 * current_form_, files_open_ and documents_ are the shared record of what is open, kept by
 * child_loaded, child_unloaded and set_current_form, and the enabling of commands follows from
 * them. Closing asks every document first, then closes them and writes the preferences.
 */
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/about_dialog.h"
#include "app/command_line.h"
#include "app/commands.h"
#include "app/menus.h"
#include "app/preference_saving.h"
#include "app/startup_logic.h"
#include "app/status_panels.h"
#include "builders/builders.h"
#include "convert/converter.h"
#include "documents/child.h"
#include "documents/disk_changes.h"
#include "documents/document.h"
#include "documents/editing.h"
#include "documents/editor_place.h"
#include "documents/files.h"
#include "documents/paths.h"
#include "documents/printing.h"
#include "documents/recovery.h"
#include "editor/editor_buffer.h"
#include "highlight/source_coloring.h"
#include "platform/desktop.h"
#include "platform/file_system.h"
#include "platform/progress_window.h"
#include "platform/settings_store.h"
#include "platform/twips.h"
#include "rtf/rich_mime.h"
#include "search/search.h"
#include "tags/float_menu.h"
#include "tags/palette_tables.h"
#include "tags/palettes.h"
#include "tags/tab_dialog.h"
#include "tags/tag_engine.h"
#include "tools/page_check_host.h"
#include "tools/page_check_window.h"
#include "tools/site_tools.h"

namespace kalvane {

namespace {

// How long a passing word stays in the status bar.
constexpr int kStatusMessageMs = 15000;

}  // namespace

// The frame as the page check sees it.
class Main::PageCheckFrame : public PageCheckHost {
  public:
    explicit PageCheckFrame(Main& m) : m_(m) {}
    QMainWindow* page_check_frame() override { return &m_; }
    Document* page_check_document() override {
        return m_.files_open() > 0 ? m_.active_document() : nullptr;
    }
    void page_check_focus(Document* d) override {
        // The document must become current first, because test_refocus moves the focus to the
        // current one.
        if (Child* c = m_.window_of(d)) {
            m_.set_current_form(c);
            m_.test_refocus();
        }
    }
    Desktop& page_check_desktop() override { return m_.desktop(); }

  private:
    Main& m_;
};

// Members are initialised in the order the class declares them, not the order written here.
// Palettes takes *tags_ and DiskChanges takes *editing_, so those two must stay declared before
// their users.
Main::Main(Services services)
    : desktop_(services.desktop),
      fs_(services.fs),
      store_(services.store),
      recent_(prefs.recent_files,
              [this](const QString& a, const QString& b) {
                  // Two spellings of one path count as the same recent file when their canonical
                  // forms agree.
                  return fs_.canonical(a) == fs_.canonical(b);
              }),
      files_(std::make_unique<Files>(*this)),
      editing_(std::make_unique<Editing>(*this)),
      printing_(std::make_unique<Printing>(*this)),
      tags_(std::make_unique<TagEngine>(*this)),
      palettes_(std::make_unique<Palettes>(*this, *tags_)),
      progress_(std::make_unique<Progress>(this)),
      disk_changes_(std::make_unique<DiskChanges>(*this, *editing_)),
      recovery_(std::make_unique<Recovery>(*this)) {
    // Pastes and drops into the documents take rich text through the RTF layer.
    set_rich_insert(&rtf_rich_insert());
    setObjectName(QStringLiteral("Main"));
    setProperty("HelpContextID", 0);
    setWindowTitle(QStringLiteral("Kalvane"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/kalvane.svg")));
    build_window();
    MenuBuilder(*this).build();
    install_conversions();
    // Commands that palettes and custom commands reach by a "!" name as well.
    for (const Command& c : commands()) {
        // Skips rows without a "!" name, and submenus, which have nothing to run. The pointer run
        // is copied into the lambda, so the lambda does not depend on the loop's variable.
        if (*c.bang && c.run) {
            tags_->register_command(QString::fromLatin1(c.bang),
                                    [this, run = c.run] { run(*this); });
        }
    }
    // Connected after the commands themselves, so this runs once each has done its work.
    saver_ = std::make_unique<PreferenceSaver>(store_, prefs);
    // Reaches only the actions that exist by now. The entries that rebuild_window_menu adds later
    // are not connected, but they call test_refocus, which saves as well.
    for (const auto& [name, a] : actions_) {
        connect(a, &QAction::triggered, saver_.get(), &PreferenceSaver::save_if_changed);
    }
    for (QAction* a : toolbar_buttons_) {
        connect(a, &QAction::triggered, saver_.get(), &PreferenceSaver::save_if_changed);
    }

    // F1 opens the help topic of the window in front, or the contents where it has none.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // The default context would limit the key to this window; with this one it also works in the
    // program's other windows.
    f1->setContext(Qt::ApplicationShortcut);
    connect(f1, &QShortcut::activated, this, [this] {
        QWidget* front = QApplication::activePopupWidget();
        if (!front) {
            front = QApplication::activeWindow();
        }
        // A window without the property reads as 0, as does the frame, which sets 0 itself; both
        // end up as -1 below.
        const int topic = front ? front->property("HelpContextID").toInt() : 0;
        Help_launch(topic > 0 ? topic : -1);
    });

    float_menu_ = new FloatMenu(*tags_, *this, this);
    float_menu_->run_command = [this](const QString& id) { run_command(id); };

    builders_ = std::make_unique<Builders>(*this);
    builders_->register_commands(*tags_);
    site_tools_ = std::make_unique<SiteTools>(*this);
    // PageCheck is given a reference to this adapter, so the adapter is made first.
    page_check_frame_ = std::make_unique<PageCheckFrame>(*this);
    page_check_ = std::make_unique<PageCheck>(*page_check_frame_);
}

// Defined here, where the types held by the unique_ptr members are complete.
Main::~Main() = default;

// Stacks three strips: the toolbar's holder on top, the document area, which takes all spare
// height, and the palette tabs below. The toolbar is a child of its holder but in no layout, so
// frame_activated has to place it by hand.
void Main::build_window() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    picture1_ = new QWidget(central);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    toolbar_ = new QToolBar(picture1_);
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar_->setIconSize(QSize(22, 22));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    layout->addWidget(picture1_);

    mdi_ = new QMdiArea(central);
    mdi_->setObjectName(QStringLiteral("MDIClient"));
    mdi_->setBackground(palette().brush(QPalette::Window));
    layout->addWidget(mdi_, 1);
    connect(mdi_, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* sub) {
        // Qt reports a null sub-window when none is active any more; the current document then
        // stays as it is.
        if (!sub) {
            return;
        }
        if (auto* c = qobject_cast<Child*>(sub->widget())) {
            c->activated();
        }
    });

    picture2_ = new QWidget(central);
    picture2_->setObjectName(QStringLiteral("Picture2"));
    auto* strip_layout = new QVBoxLayout(picture2_);
    strip_layout->setContentsMargins(0, 0, 0, 0);
    strip_layout->addWidget(new TabStrip1(*palettes_, picture2_));
    layout->addWidget(picture2_);

    setCentralWidget(central);
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    setStatusBar(bar);
    status_ = new StatusPanels(bar, desktop_);
}

// Runs once after construction, and its order matters: preferences are read before the frame is
// placed, recovered documents are offered before the named files are opened, and started_ is set
// only when all of that is done. The session may end while one of the dialogs is open, hence the
// checks of session_over_ between the steps.
void Main::startup(const QStringList& args) {
    report_settings_problem(store_, desktop_);
    // A termination signal heard while a dialog of start-up was open ends start-up there.
    if (session_over_) {
        return;
    }
    files_open_ = 0;
    restore_me = false;
    current_form_ = nullptr;

    read_frame_geometry(store_, prefs);
    // The fitting works on this copy. first_fit runs before the general preferences are read and
    // second_fit after; only then does the result go back into prefs.
    FrameGeometry g{prefs.mditop, prefs.mdileft, prefs.mdiwidth, prefs.mdiheight};
    const QSize screen = desktop_.screen_size_twips();
    first_fit(g, screen);
    keep_on_screen(g, screen);

    read_general(store_, prefs);
    read_browsers(store_, prefs);
    // With no browser stored in any slot, the desktop's default viewer goes into slot 0 and is
    // selected.
    if (std::all_of(prefs.browsers.begin(), prefs.browsers.end(),
                    [](const QString& b) { return b.isEmpty(); })) {
        prefs.browseridx = 0;
        prefs.browsers[0] = desktop_.default_html_viewer();
    }
    for (int i = 0; i < 6; ++i) {
        action(QStringLiteral("Sel_browser(%1)").arg(i))->setChecked(i == prefs.browseridx);
    }
    action(QStringLiteral("Set_Undo"))->setChecked(prefs.undo_ok);
    read_recent(store_, prefs);
    read_usertabs(store_, prefs);
    read_after_usertabs(store_, prefs);
    // From here on prefs holds the stored values, and finish_session may write them back; before
    // this it would replace them with defaults.
    preferences_read_ = true;
    action(QStringLiteral("SyntaxColor"))->setChecked(prefs.syntaxcolor);

    second_fit(g, screen);
    prefs.mditop = g.top;
    prefs.mdileft = g.left;
    prefs.mdiwidth = g.width;
    prefs.mdiheight = g.height;
    apply_geometry();
    update_undo_controls();
    // The Find and Replace dialogs, loaded hidden for the whole run.
    search();

    recovery_->offer_recovered();
    // The user may have ended the session while recovery was being offered; no further file is
    // opened then.
    if (!session_over_) {
        files_->open_names(args);
    }
    if (session_over_) {
        return;
    }
    show_recent_files();
    preview_file.clear();
    palettes_->define_tabs(false);
    convert_->load_post_office();
    // Until now capture_geometry did nothing, and frame_activated neither made a blank document
    // nor checked the files on disk, so the events of start-up could not disturb the stored
    // geometry or the list of documents.
    started_ = true;
    saver_->start();
}

// --- geometry -------------------------------------------------------------

void Main::apply_geometry() {
    // The preferences hold twips, 1440 to the inch, so at 96 dpi a pixel is 15 twips.
    const double dpi = desktop_.logical_dpi();
    move(twips_to_px(prefs.mdileft, dpi), twips_to_px(prefs.mditop, dpi));
    resize(twips_to_px(prefs.mdiwidth, dpi), twips_to_px(prefs.mdiheight, dpi));
}

void Main::capture_geometry() {
    // A minimized, maximized or full-screen frame keeps the last normal geometry in prefs, so that
    // the next run starts from that.
    if (!started_ || isMinimized() || isMaximized() || isFullScreen()) {
        return;
    }
    // Keep the stored twips while the window stands where they put it, so that a run that
    // does not move the frame writes back exactly what it read.
    const double dpi = desktop_.logical_dpi();
    const QPoint p = pos();
    // Each value is compared in pixels and converted only if it differs. At 96 dpi 1000 twips fall
    // between pixels 66 and 67, and converting back would give 990 or 1005, so the stored number
    // would drift without any move.
    if (p.x() != twips_to_px(prefs.mdileft, dpi)) {
        prefs.mdileft = px_to_twips(p.x(), dpi);
    }
    if (p.y() != twips_to_px(prefs.mditop, dpi)) {
        prefs.mditop = px_to_twips(p.y(), dpi);
    }
    if (width() != twips_to_px(prefs.mdiwidth, dpi)) {
        prefs.mdiwidth = px_to_twips(width(), dpi);
    }
    if (height() != twips_to_px(prefs.mdiheight, dpi)) {
        prefs.mdiheight = px_to_twips(height(), dpi);
    }
}

void Main::moveEvent(QMoveEvent* e) {
    QMainWindow::moveEvent(e);
    capture_geometry();
}

void Main::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    capture_geometry();
    // The palettes are windows of their own, so they are hidden and shown along with the frame.
    if (isMinimized()) {
        hide_the_toolbars();
    } else {
        float_the_toolbars();
    }
}

void Main::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        frame_activated();
    } else if (e->type() == QEvent::WindowStateChange) {
        if (isMinimized()) {
            hide_the_toolbars();
        } else {
            float_the_toolbars();
        }
    }
}

void Main::frame_activated() {
    const double dpi = desktop_.logical_dpi();
    const QSize hint = toolbar_->sizeHint();
    // The toolbar fills its holder but never gets narrower than its buttons need; the holder's
    // height follows, with 80 twips to spare.
    toolbar_->setGeometry(0, 0, std::max(hint.width(), picture1_->width()), hint.height());
    picture1_->setFixedHeight(hint.height() + twips_to_px(80, dpi));
    // Applies at each activation of an empty frame, not only at start-up: after the last document
    // is closed, coming back to the program makes a new one.
    if (started_ && files_open_ == 0 && prefs.newdoc_at_startup) {
        new_document(true);
    }
    if (started_) {
        disk_changes_->check_all();
    }
}

// --- documents ------------------------------------------------------------

EditorBuffer* Main::current_editor() {
    return current_form_ ? &current_form_->editor() : nullptr;
}

void Main::set_current_form(Child* c) {
    // Does nothing for the same document, so repeated focus events don't go through the command
    // table again.
    if (current_form_ != c) {
        current_form_ = c;
        update_undo_controls();
    }
}

void Main::new_document(bool show) {
    ++documentnum;
    auto* sub = new QMdiSubWindow;
    // Closing the sub-window deletes it together with the Child inside.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    auto* c = new Child(*this, documentnum);
    sub->setWidget(c);
    mdi_->addSubWindow(sub);
    // Before the frame is first laid out its document area has no size yet; the frame's
    // stored size stands in for it.
    QSize area = mdi_->viewport()->size();
    if (!mdi_->isVisible()) {
        const double dpi = desktop_.logical_dpi();
        // Two thirds of the stored height are taken for the document area. A stored frame of 1200
        // by 900 pixels gives 1200 by 600, and the window below becomes 900 by 450.
        area = QSize(twips_to_px(prefs.mdiwidth, dpi), twips_to_px(prefs.mdiheight, dpi) * 2 / 3);
    }
    sub->setWindowIcon(windowIcon());
    sub->resize(std::max(area.width() * 3 / 4, 200), std::max(area.height() * 3 / 4, 150));
    sub->show();
    connect(&c->editor(), &EditorBuffer::OverwriteToggled, status_, &StatusPanels::set_overwrite);
    builders_->attach(c->editor());
    // Goes through every rule that depends on a document, and so refreshes the undo controls too.
    enable_buttons(true);
    // Without show, the caller is left to activate the window and to update the line number.
    if (show) {
        mdi_->setActiveSubWindow(sub);
        update_labels(false);
        test_refocus();
    }
}

DocumentSettings Main::document_settings() {
    // Hands out pointers into prefs, so a change made through them is a change of the preferences
    // themselves.
    return DocumentSettings{&prefs.initdir, &prefs.filteridx, &prefs.undo_ok, &prefs.def_font,
                            &prefs.syntaxcolor};
}

void Main::child_focused(Child* c) {
    set_current_form(c);
    // restore_me is set when the palettes were put away for an outside program; the first document
    // to get the focus brings them back, once.
    if (restore_me) {
        float_the_toolbars();
        restore_me = false;
    }
}

void Main::child_loaded(Child* c) {
    // Set directly, not through set_current_form, because the counts are not yet up to date;
    // enable_buttons in new_document refreshes the controls afterwards.
    current_form_ = c;
    ++files_open_;
    documents_.push_back(c);
}

void Main::child_unloaded(Child* c) {
    // Told first, while the document still exists, so that the page check can let go of it.
    page_check_->document_closed(&c->document());
    --files_open_;
    documents_.erase(std::remove(documents_.begin(), documents_.end(), c), documents_.end());
    if (!documents_.empty()) {
        Child* next = nullptr;
        // This order puts the window activated last at the end, so the walk goes backwards to find
        // the most recent document other than the closing one. If the list has none, the last in
        // documents_ takes its place.
        const auto order = mdi_->subWindowList(QMdiArea::ActivationHistoryOrder);
        for (auto it = order.rbegin(); it != order.rend() && !next; ++it) {
            auto* other = qobject_cast<Child*>((*it)->widget());
            if (other && other != c) {
                next = other;
            }
        }
        if (current_form_ == c || next) {
            set_current_form(next ? next : documents_.back());
        }
    } else {
        // The last document is gone: the palettes are unloaded and the commands that need a
        // document are disabled.
        unload_the_toolbars();
        enable_buttons(false);
        set_current_form(nullptr);
    }
}

void Main::do_close() {
    if (files_open_ > 0 && current_form_) {
        current_form_->subwindow()->close();
    }
}

void Main::open_document(const QString& filename) {
    files_->open_document(filename);
}
bool Main::do_save() {
    return files_->do_save();
}
bool Main::do_saveas(bool ok_to_overwrite) {
    return files_->do_saveas(ok_to_overwrite);
}
void Main::open_command_line(const QString& text) {
    files_->open_names(split_command_line(text));
}
void Main::open_matching_files(const QString& name) {
    files_->open_matching_files(name);
}
void Main::do_print() {
    printing_->do_print();
}
void Main::choose_font() {
    printing_->choose_font();
}
void Main::undo_push() {
    editing_->undo_push();
}

void Main::process_recent(const QString& n) {
    recent_.process_recent(n);
    update_recent_menu();
}

void Main::show_recent_files() {
    recent_.show_stored();
    update_recent_menu();
}

void Main::update_recent_menu() {
    // The divider and the kStored entries are made beforehand; this only fills in and shows as
    // many as there are recent files, and hides the rest.
    action(QStringLiteral("filediv(0)"))->setVisible(recent_.recent_count() > 0);
    for (int i = 0; i < RecentFiles::kStored; ++i) {
        QAction* a = action(QStringLiteral("filelist(%1)").arg(i));
        const bool shown = i < recent_.recent_count();
        if (shown) {
            QString caption = recent_.shown(i);
            // A single "&" would mark an access key and vanish, so "a&b.html" is set as
            // "a&&b.html". The path property keeps the name unchanged for opening.
            a->setText(caption.replace(QLatin1Char('&'), QLatin1String("&&")));
            a->setProperty("path", recent_.shown(i));
        }
        a->setVisible(shown);
    }
}

// --- command surface --------------------------------------------------------

QAction* Main::action(const QString& name) const {
    // Names come from the menus and may be unknown, so callers that are not sure of one must test
    // for nullptr.
    const auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

QAction* Main::toolbar_button(int position) const {
    // Positions count from 1: position 7 reads element 6.
    return toolbar_buttons_.at(position - 1);
}

QString Main::status_text(int panel) const {
    return status_->text(panel);
}

void Main::show_status_message(const QString& text) {
    statusBar()->showMessage(text, kStatusMessageMs);
}

QString Main::status_message() const {
    return statusBar()->currentMessage();
}

void Main::enable_buttons(bool state) {
    apply_command_rules(state, false);
    if (state) {
        // Only an empty panel gets "INS", so opening another document does not wipe out the
        // overwrite state shown there.
        if (status_->text(2).isEmpty()) {
            status_->set_text(2, QStringLiteral("INS"));
        }
        update_undo_controls();
    } else {
        status_->set_text(1, QString());
        status_->set_text(2, QString());
    }
}

void Main::update_undo_controls() {
    // The second argument limits the pass to Undo and Redo, which makes it cheap enough to run
    // after each edit step.
    apply_command_rules(files_open_ > 0, true);
    if (QAction* a = action(QStringLiteral("NewDocAtStartup"))) {
        a->setChecked(prefs.newdoc_at_startup);
    }
}

void Main::apply_command_rules(bool document, bool undo_only) {
    // Without a document no undo or redo button is enabled; the menu items follow the
    // current document's stores, which are then empty.
    const CommandState s{document, prefs.undo_ok && editing_->undo_count() > 0,
                         prefs.undo_ok && editing_->redo_count() > 0};
    // Always rows are never touched here, so whatever else sets their state is left alone. With
    // undo_only, just the CanUndo and CanRedo rows remain.
    const auto applies = [undo_only](const Command& c) {
        if (c.enabled == Enabled::Always) {
            return false;
        }
        return !undo_only || c.enabled == Enabled::CanUndo || c.enabled == Enabled::CanRedo;
    };
    for (const Command& c : commands()) {
        QAction* a = applies(c) ? action(QString::fromLatin1(c.id)) : nullptr;
        if (a) {
            a->setEnabled(command_enabled(c, s));
        }
    }
    for (QAction* b : toolbar_buttons_) {
        // Each button carries the id of its command in a property; one without a known id is
        // skipped.
        const Command* c = find_command(b->property("command").toString());
        if (c && applies(*c)) {
            // In a full pass without a document the buttons go off whatever the undo stores hold;
            // the undo-only pass goes by the stores alone.
            b->setEnabled((document || undo_only) && command_enabled(*c, s));
        }
    }
}

void Main::do_status(bool always) {
    if (files_open_ <= 0 || !current_form_) {
        return;
    }
    // The title follows the document's caption as it changes; always writes it afresh.
    if (always) {
        current_form_->show_caption();
    }
}

void Main::update_labels(bool refocus) {
    if (current_form_) {
        status_->set_text(1, QStringLiteral("Line ") + QString::number(current_form_->linenum));
    }
    if (refocus) {
        test_refocus();
    }
}

void Main::test_refocus() {
    // Many commands end here, which makes it a good moment to save changed preferences. saver_
    // must exist, so the constructor cannot call this before making it.
    saver_->save_if_changed();
    if (files_open_ > 0 && current_form_) {
        QMdiSubWindow* sub = current_form_->subwindow();
        // Activating a window sends further events, so it is done only if another one is active.
        if (sub && mdi_->activeSubWindow() != sub) {
            mdi_->setActiveSubWindow(sub);
        }
        current_form_->editor().SetFocus();
    }
}

void Main::Help_launch(int hc) {
    with_palettes_hidden(*this, [&] { desktop_.show_help(hc); });
}

void Main::toolbar_click(const QString& description) {
    // Looks the row up by its button's text, whereas run_command goes by id. Neither asks the
    // enabling rule, which acts only on menu items and buttons.
    if (const Command* c = find_button_command(description); c && c->run) {
        c->run(*this);
    }
}

void Main::run_command(const QString& id) {
    if (const Command* c = find_command(id); c && c->run) {
        c->run(*this);
    }
}

void Main::set_undo_clicked() {
    editing_->set_undo();
    // A checkable item flips itself when clicked; setting it from prefs makes it show what
    // set_undo really left.
    action(QStringLiteral("Set_Undo"))->setChecked(prefs.undo_ok);
}

void Main::new_doc_at_startup_clicked() {
    prefs.newdoc_at_startup = !prefs.newdoc_at_startup;
    update_undo_controls();
}

void Main::select_browser(int i) {
    site_tools_->select_and_launch(i);
}

void Main::syntax_coloring_clicked() {
    prefs.syntaxcolor = !prefs.syntaxcolor;
    action(QStringLiteral("SyntaxColor"))->setChecked(prefs.syntaxcolor);
    // Applies to the documents already open.
    for (Child* c : documents_) {
        c->coloring().set_enabled(prefs.syntaxcolor);
    }
    test_refocus();
}

void Main::show_about() {
    // Made on first use and then kept, so a second request brings the same box to the front.
    if (!about_) {
        about_ = new AboutDialog(*this, this);
    }
    about_->show();
    about_->raise();
}

void Main::editor_mouse_up(Child* c, int button, int shift, int x, int y) {
    const EditorPlace& place = c->editor_place();
    // Ignores a button released outside the editor's own area, as after a drag that ended
    // elsewhere.
    if (!testxy(x, y, QRectF(0, 0, place.Width(), place.Height()))) {
        return;
    }
    builders_->editor_right_click(c->editor(), button, shift, x, y);
}

// --- element builders -------------------------------------------------------

QString Main::locate_file(const QString& t, const QString& f, const QString& p, bool check_file) {
    return builders_->locate_file(t, f, p, check_file);
}
void Main::process_rightclick(int button, int shift, double x, double y) {
    builders_->process_rightclick(button, shift, x, y);
}
void Main::do_newrow() {
    builders_->do_newrow();
}
BuilderSettings Main::builder_settings() {
    return BuilderSettings{&prefs.bgr_bc,    &prefs.bgr_tc,    &prefs.bgr_lc,    &prefs.bgr_al,
                           &prefs.bgr_vl,    &prefs.TableRows, &prefs.TableCols, &prefs.defgrfdir,
                           &prefs.deflnkdir, &prefs.defsnddir, &prefs.defhtmdir};
}
void Main::insert_template(const QString& q) {
    tags_->insert_template(q);
}
void Main::float_a_toolbar(QWidget* x, bool keep_focus) {
    palettes_->float_a_toolbar(x, keep_focus);
}

void Main::process_tag(const QString& q) {
    tags_->process_tag(q);
}
void Main::process_comm(const QString& q) {
    tags_->process_comm(q);
}
void Main::hide_the_toolbars() {
    palettes_->hide_the_toolbars();
}
void Main::float_the_toolbars() {
    palettes_->float_the_toolbars();
}
void Main::unload_the_toolbars() {
    palettes_->unload_the_toolbars();
}

// --- window arrangement ----------------------------------------------------

void Main::tile(bool side_by_side) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
        // Minimized and hidden windows are left out, so they take no share of the area.
        if (!w->isMinimized() && w->isVisible()) {
            windows << w;
        }
    }
    if (windows.isEmpty()) {
        return;
    }
    const QRect area = mdi_->viewport()->rect();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        // A maximized window has to become normal before it can take its place in the row.
        windows[i]->showNormal();
        if (side_by_side) {
            const int w = area.width() / n;
            // The last window takes what the division leaves: three in 1000 pixels get 333, 333
            // and 334.
            windows[i]->setGeometry(i * w, 0, i == n - 1 ? area.width() - i * w : w, area.height());
        } else {
            const int h = area.height() / n;
            windows[i]->setGeometry(0, i * h, area.width(), i == n - 1 ? area.height() - i * h : h);
        }
    }
}

void Main::arrange_icons() {
    const QRect area = mdi_->viewport()->rect();
    int x = 0;
    int y = area.height();
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
        if (!w->isMinimized()) {
            continue;
        }
        const QSize s = w->size();
        // Rows fill from the bottom left and grow upwards. In an area of 500 by 400, icons of 200
        // by 30 go to (0, 370) and (200, 370); the third would reach 600, so it goes to (0, 340).
        // The test for x > 0 keeps an icon wider than the area from leaving an empty row.
        if (x > 0 && x + s.width() > area.width()) {
            x = 0;
            y -= s.height();
        }
        w->move(x, y - s.height());
        x += s.width();
    }
}

void Main::rebuild_window_menu() {
    for (QAction* a : window_list_) {
        window_menu_->removeAction(a);
        // Deletion waits for the event loop, so an action still in the middle of its own signal is
        // not destroyed.
        a->deleteLater();
    }
    window_list_.clear();
    if (documents_.empty()) {
        return;
    }
    window_list_.push_back(window_menu_->addSeparator());
    QMdiSubWindow* active = mdi_->activeSubWindow();
    int n = 0;
    for (Child* c : documents_) {
        ++n;
        QString title = c->windowTitle();
        // The number is the access key up to 9; for "&10 " the key is again 1. An "&" in the title
        // is doubled, so that it is shown.
        QAction* a = window_menu_->addAction(QStringLiteral("&%1 ").arg(n) +
                                             title.replace(QLatin1Char('&'), QLatin1String("&&")));
        a->setCheckable(true);
        a->setChecked(c->subwindow() == active);
        // The entry keeps a plain pointer to the document, so the list must be rebuilt after a
        // document closes and before the menu is used.
        connect(a, &QAction::triggered, this, [this, c] {
            set_current_form(c);
            test_refocus();
        });
        window_list_.push_back(a);
    }
}

// --- shut-down ------------------------------------------------------------

bool Main::close_all_documents() {
    // Works on a copy, because closing a window leads to child_unloaded, which removes the
    // document from documents_.
    const std::vector<Child*> docs = documents_;
    // All are asked before any is closed, so a refusal at the third document leaves the first two
    // open as well.
    for (Child* c : docs) {
        if (!c->query_close()) {
            return false;
        }
    }
    for (Child* c : docs) {
        c->set_close_confirmed();
    }
    for (Child* c : docs) {
        c->subwindow()->close();
    }
    return true;
}

void Main::pbar_setup(int a, int b, const QString& t) {
    progress_->pbar_setup(a, b, t);
}

bool Main::pbar_val(int v) {
    return progress_->pbar_val(v);
}

bool Main::busy() const {
    return progress_->busy();
}

void Main::closeEvent(QCloseEvent* e) {
    // A long operation works on its document to the end; only its Cancel stops it.
    if (busy()) {
        e->ignore();
        return;
    }
    // The palettes are out of the way while the documents ask their questions, and come back if
    // one of them refuses.
    hide_the_toolbars();
    if (!close_all_documents()) {
        float_the_toolbars();
        e->ignore();
        return;
    }
    shut_down();
    e->accept();
}

void Main::shut_down() {
    if (about_) {
        about_->close();
    }
    if (!preview_file.isEmpty()) {
        fs_.remove(preview_file);
    }
    set_current_form(nullptr);
    // The last position must be in prefs before they are written on the next line.
    capture_geometry();
    write_preferences(store_, prefs);
    saver_->stop();
    editing_->clear_undo();
}

}  // namespace kalvane
