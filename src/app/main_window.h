#pragma once
// Main: the frame window. It owns the program-wide state and the subsystem objects and
// forwards the named procedures to them.

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/preferences.h"
#include "builders/builder_host.h"
#include "convert/convert_host.h"
#include "documents/document_host.h"
#include "documents/recent_files.h"
#include "search/search_host.h"
#include "tags/tag_host.h"
#include "tools/tools_host.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

namespace kalvane {

class Builders;
class Child;
class Converter;
class Desktop;
class DiskChanges;
class Recovery;
class Editing;
class FloatMenu;
class Palettes;
class TagEngine;
class Files;
class FileSystem;
class Printing;
class PreferenceSaver;
class PageCheck;
class Progress;
class SettingsStore;
class SiteTools;
class StatusPanels;
class Search;

struct Services {
    Desktop& desktop;
    FileSystem& fs;
    SettingsStore& store;
};

class Main : public QMainWindow,
             public DocumentHost,
             public TagHost,
             public BuilderHost,
             public ToolsHost,
             public SearchHost,
             public ConvertHost {
    Q_OBJECT
  public:
    explicit Main(Services services);
    ~Main() override;

    // Start-up steps 2 to 15; args are the command-line names, one name each.
    void startup(const QStringList& args);

    // Program-wide state.
    int documentnum = 0;
    bool restore_me = false;
    QString preview_file;
    Preferences prefs;

    // The document window commands act on; nullptr means the frame itself.
    Child* current_form() const override { return current_form_; }
    void set_current_form(Child* c) override;
    // Document windows in loading order.
    const std::vector<Child*>& documents() const override { return documents_; }

    // TagHost
    Desktop& desktop() override { return desktop_; }
    FileSystem& file_system() override { return fs_; }
    QWidget* frame() override { return this; }
    int files_open() const override { return files_open_; }
    EditorBuffer* current_editor() override;
    void new_document(bool show) override;
    void undo_push() override;
    void test_refocus() override;
    void help_launch(int topic) override { Help_launch(topic); }
    UserTabs& usertabs() override { return prefs.usertabs; }

    // DocumentHost (desktop, file_system, frame, files_open, current_form, documents,
    // new_document and test_refocus serve it as they serve the others)
    DocumentSettings document_settings() override;
    void child_focused(Child* c) override;

    // Frame procedures.
    void enable_buttons(bool state);
    void do_status(bool always) override;
    void update_labels(bool refocus) override;
    void Help_launch(int hc);
    void do_close();
    void update_undo_controls() override;
    // Runs the toolbar command whose button shows description; any other text does nothing.
    void toolbar_click(const QString& description);
    // Runs the command of that id (app/commands); an unknown id does nothing.
    void run_command(const QString& id);
    void hide_the_toolbars();
    void float_the_toolbars();
    void unload_the_toolbars();

    // Document procedures, forwarded to their subsystems.
    void open_document(const QString& filename) override;
    bool do_save() override;
    bool do_saveas(bool ok_to_overwrite);
    void process_recent(const QString& n) override;
    void open_command_line(const QString& text);
    void open_matching_files(const QString& name);
    void do_print();
    void process_tag(const QString& q) override;

    // The progress window PBForm of the long operations.
    void pbar_setup(int a, int b, const QString& t);
    bool pbar_val(int v);
    Progress& progress() { return *progress_; }
    // A long operation (conversion, Replace All) is running.
    bool busy() const override;
    void process_comm(const QString& q);

    // Conversions, RTF import and the Post Office (ConvertHost).
    Converter& convert() { return *convert_; }
    FontChoice default_font() const override { return prefs.def_font; }
    void document_changed(Document& d) override;
    void undo_push_snapshot(const QString& text, int sel_start, int sel_length) override;
    void set_table_columns_preset(int w) override { table_columns_preset_ = w; }

    Files& files() { return *files_; }
    TagEngine& tags() { return *tags_; }
    Palettes& palettes() { return *palettes_; }
    FloatMenu& float_menu() { return *float_menu_; }
    Editing& editing() { return *editing_; }
    RecentFiles& recent() { return recent_; }
    // The page check of the current document and its docked list.
    PageCheck& page_check() { return *page_check_; }

    // Menu items, toolbar buttons and controls by their names.
    QAction* action(const QString& name) const;
    QAction* toolbar_button(int position) const;  // 1-based
    QMdiArea* mdi() const { return mdi_; }
    QString status_text(int panel) const;  // 1-based
    // A passing word in the status bar, over the line panel for a while.
    void show_status_message(const QString& text) override;
    QString status_message() const;

    // Find and Replace. The TagHost members above serve SearchHost as well.
    void do_find(bool replace);
    Search& search();
    void hide_palettes() override { hide_the_toolbars(); }
    void float_palettes() override { float_the_toolbars(); }
    Progress& progress_window() override { return progress(); }
    Document* current_document() override { return active_document(); }

    // Called by a document window.
    void child_loaded(Child* c) override;
    void child_unloaded(Child* c) override;
    void editor_mouse_up(Child* c, int button, int shift, int x, int y) override;
    void show_recent_files();

    // Element builders. locate_file is the one way every file is chosen.
    Builders& builders() { return *builders_; }
    QString locate_file(const QString& t, const QString& f, const QString& p,
                        bool check_file) override;
    void process_rightclick(int button, int shift, double x, double y);
    void do_newrow();
    // BuilderHost
    BuilderSettings builder_settings() override;
    Document* active_document() override;
    void insert_template(const QString& q) override;
    void float_a_toolbar(QWidget* x, bool keep_focus) override;
    bool save_document_as(bool ok_to_overwrite) override { return do_saveas(ok_to_overwrite); }
    FloatMenu& right_click_menu() override { return *float_menu_; }
    std::optional<int> table_columns_preset() const override { return table_columns_preset_; }
    void clear_table_columns_preset() override { table_columns_preset_.reset(); }
    // Columns the next table dialog offers once, instead of TableCols.
    std::optional<int> table_columns_preset_;
    // --- site tools: preview, cross-reference, lower-case names ---------------------------
    SiteTools& site_tools() { return *site_tools_; }
    // ToolsHost (desktop, file_system, frame, files_open, new_document and test_refocus
    // serve it as they serve TagHost)
    std::vector<Document*> open_documents() const override;
    std::array<QString, 6>& browser_slots() override { return prefs.browsers; }
    int& selected_browser() override { return prefs.browseridx; }
    QString& last_preview_file() override { return preview_file; }
    void check_browser_item(int slot, bool checked) override;
    void palettes_away_for_outside_program() override;
    void file_renamed(const QString& from, const QString& to, Document* document) override;
    // Crash recovery of the documents' unsaved text.
    Recovery& recovery() override { return *recovery_; }
    // Logout or shut-down (SIGTERM, SIGHUP): cancels a running long operation, writes the
    // recovery files and the preferences, deletes the preview file and ends, asking nothing.
    // At any time, also while start-up shows a dialog: start-up then stops where it is.
    void end_session();
    // The session ended: the program is to end without running (or going on with) its loop.
    bool session_over() const override { return session_over_; }

  protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;

  private:
    friend class MenuBuilder;
    friend class CommandTable;

    // Sets the items and buttons of the commands with a rule from the rules; with
    // undo_only, only those of the undo and redo rules.
    void apply_command_rules(bool document, bool undo_only);

    // The window that shows d; nullptr when none does.
    Child* window_of(const Document* d) const;
    void build_window();
    void frame_activated();
    void apply_geometry();
    void capture_geometry();
    void rebuild_window_menu();
    void arrange_icons();
    void tile(bool side_by_side);
    void update_recent_menu();
    void show_about();
    void select_browser(int i);
    void set_undo_clicked();
    void new_doc_at_startup_clicked();
    void choose_font();
    void shut_down();
    bool close_all_documents();

    // Source colouring on or off in every document ("Syntax Coloring", Setup menu).
    void syntax_coloring_clicked();

    Desktop& desktop_;
    FileSystem& fs_;
    SettingsStore& store_;

    int files_open_ = 0;
    Child* current_form_ = nullptr;
    std::vector<Child*> documents_;
    RecentFiles recent_;
    bool started_ = false;
    bool shutting_down_ = false;

    std::unique_ptr<Files> files_;
    std::unique_ptr<Editing> editing_;
    std::unique_ptr<Printing> printing_;
    std::unique_ptr<TagEngine> tags_;
    std::unique_ptr<Palettes> palettes_;
    std::unique_ptr<Progress> progress_;
    std::unique_ptr<Converter> convert_;
    void install_conversions();
    FloatMenu* float_menu_ = nullptr;

    QMdiArea* mdi_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QWidget* picture1_ = nullptr;
    QWidget* picture2_ = nullptr;
    StatusPanels* status_ = nullptr;
    QMenu* window_menu_ = nullptr;
    std::vector<QAction*> window_list_;
    std::map<QString, QAction*> actions_;
    std::vector<QAction*> toolbar_buttons_;
    QWidget* about_ = nullptr;

    std::unique_ptr<Builders> builders_;
    std::unique_ptr<SiteTools> site_tools_;
    // Stores the preferences after each command that changed one.
    std::unique_ptr<PreferenceSaver> saver_;
    // Files changed by other programs; recovery; the end of a session.
    void finish_session();
    std::unique_ptr<DiskChanges> disk_changes_;
    std::unique_ptr<Recovery> recovery_;
    bool ending_session_ = false;
    bool session_over_ = false;
    bool preferences_read_ = false;
    // The frame as the page check sees it, and the check.
    class PageCheckFrame;
    std::unique_ptr<PageCheckFrame> page_check_frame_;
    std::unique_ptr<PageCheck> page_check_;
    std::unique_ptr<Search> search_;
};

}  // namespace kalvane
