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
#include "convert/convert_host.h"
#include "documents/recent_files.h"
#include "tags/tag_host.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

namespace kalvane {

class Child;
class Converter;
class Desktop;
class Editing;
class FloatMenu;
class Palettes;
class TagEngine;
class Files;
class FileSystem;
class Printing;
class Progress;
class SettingsStore;
class StatusPanels;

struct Services {
    Desktop& desktop;
    FileSystem& fs;
    SettingsStore& store;
};

class Main : public QMainWindow, public TagHost, public ConvertHost {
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
    Child* current_form() const { return current_form_; }
    void set_current_form(Child* c);
    // Document windows in loading order.
    const std::vector<Child*>& documents() const { return documents_; }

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

    // Frame procedures.
    void enable_buttons(bool state);
    void do_status(bool always);
    void update_labels(bool refocus);
    void Help_launch(int hc);
    void do_close();
    void update_undo_controls();
    void toolbar_click(const QString& description);
    void hide_the_toolbars();
    void float_the_toolbars();
    void unload_the_toolbars();

    // Document procedures, forwarded to their subsystems.
    void open_document(const QString& filename);
    bool do_save();
    bool do_saveas(bool ok_to_overwrite);
    void process_recent(const QString& n);
    void open_command_line(const QString& text);
    void open_matching_files(const QString& name);
    void do_print();
    void process_tag(const QString& q);

    // The progress window PBForm of the long operations.
    void pbar_setup(int a, int b, const QString& t);
    bool pbar_val(int v);
    Progress& progress() { return *progress_; }
    // A long operation (conversion, Replace All) is running.
    bool busy() const;
    void process_comm(const QString& q);

    // Conversions, RTF import and the Post Office (ConvertHost).
    Converter& convert() { return *convert_; }
    Child* active_document() override { return current_form_; }
    Progress& long_operation() override { return *progress_; }
    FontChoice default_font() const override { return prefs.def_font; }
    void document_changed(Child& c) override;
    void undo_push_snapshot(const QString& text, int sel_start, int sel_length) override;
    void set_table_columns_preset(int w) override { table_columns_preset_ = w; }
    void hide_palettes() override { hide_the_toolbars(); }
    void float_palettes() override { float_the_toolbars(); }
    void float_above(QWidget* w, bool keep_focus) override;
    // Set by a tabbed list converted to a table: the columns the next table dialog offers.
    std::optional<int> table_columns_preset_;

    Files& files() { return *files_; }
    TagEngine& tags() { return *tags_; }
    Palettes& palettes() { return *palettes_; }
    FloatMenu& float_menu() { return *float_menu_; }
    Editing& editing() { return *editing_; }
    RecentFiles& recent() { return recent_; }

    // Menu items, toolbar buttons and controls by their names.
    QAction* action(const QString& name) const;
    QAction* toolbar_button(int position) const;  // 1-based
    QMdiArea* mdi() const { return mdi_; }
    QString status_text(int panel) const;  // 1-based

    // Called by a document window.
    void child_loaded(Child* c);
    void child_unloaded(Child* c);
    void editor_mouse_up(Child* c, int button, int shift, int x, int y);
    void show_recent_files();

  protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;

  private:
    friend class MenuBuilder;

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
};

}  // namespace kalvane
