#pragma once
// A frame for the element builders: bare documents in a bare window (FakeFrame), the real tag
// engine the builders insert their markup through and register their commands in, the real
// palettes (which float the builders' dialogs) and right-click menu, and the builders
// themselves. Saving writes the document's text under the name the save dialog gives; undo
// keeps whole-text snapshots per document (FakeFrame::undo).

#include <QVariant>
#include <optional>

#include "builders/builder_host.h"
#include "builders/builders.h"
#include "support/fake_frame.h"
#include "tags/float_menu.h"
#include "tags/palettes.h"
#include "tags/tab_dialog.h"
#include "tags/tag_engine.h"
#include "tags/tag_host.h"

namespace kalvane {

class FakeBuilderHost : public FakeFrame<BuilderHost, TagHost> {
  public:
    // The frame's stored values, with their defaults.
    struct Prefs {
        std::uint32_t bgr_bc = 16777215;
        std::uint32_t bgr_tc = 0;
        std::uint32_t bgr_lc = 16711680;
        std::uint32_t bgr_al = 255;
        std::uint32_t bgr_vl = 8388736;
        int TableRows = 4;
        int TableCols = 4;
        QString defgrfdir;
        QString deflnkdir;
        QString defsnddir;
        QString defhtmdir;
    };

    FakeBuilderHost() {
        window.setProperty("HelpContextID", 0);
        builders.register_commands(tags);
    }
    ~FakeBuilderHost() override {
        while (!docs.empty()) {
            close_document(docs.back());
        }
    }

    // BuilderHost and TagHost
    FileSystem& file_system() override { return fs; }
    BuilderSettings builder_settings() override {
        return BuilderSettings{&prefs.bgr_bc,    &prefs.bgr_tc,    &prefs.bgr_lc,
                               &prefs.bgr_al,    &prefs.bgr_vl,    &prefs.TableRows,
                               &prefs.TableCols, &prefs.defgrfdir, &prefs.deflnkdir,
                               &prefs.defsnddir, &prefs.defhtmdir};
    }
    Document* active_document() override { return current; }
    EditorBuffer* current_editor() override { return current ? &current->editor() : nullptr; }
    void new_document(bool) override {
        EditorBuffer& e = add_document().editor();
        builders.attach(e);
        // The tests release the mouse inside the editor, which is all the frame passes on.
        QObject::connect(
            &e, &EditorBuffer::MouseUp, &window,
            [this, &e](int b, int s, int x, int y) { builders.editor_right_click(e, b, s, x, y); });
    }
    void insert_template(const QString& q) override { tags.insert_template(q); }
    void undo_push() override {
        if (current) {
            push_snapshot(current->undo_store);
        }
    }
    void help_launch(int topic) override { desk.show_help(topic); }
    bool save_document_as(bool) override {
        if (!current) {
            return false;
        }
        FileRequest r;
        r.title = QStringLiteral("Save File");
        r.preset_name = current->filename();
        const std::optional<QString> name = desk.save_file(r);
        if (!name || name->isEmpty() || !current->save_to(fs, *name)) {
            return false;
        }
        current->set_file(*name);
        current->set_datachanged(false);
        return true;
    }
    void hide_palettes() override { ++palettes_hidden; }
    void float_palettes() override { ++palettes_floated; }
    void float_a_toolbar(QWidget* x, bool keep_focus) override {
        palettes.float_a_toolbar(x, keep_focus);
    }
    FloatMenu& right_click_menu() override { return menu; }
    Progress& progress_window() override { return progress; }
    std::optional<int> table_columns_preset() const override { return table_columns_preset_; }
    void clear_table_columns_preset() override { table_columns_preset_.reset(); }
    QString locate_file(const QString& t, const QString& f, const QString& p,
                        bool check_file) override {
        return builders.locate_file(t, f, p, check_file);
    }
    UserTabs& usertabs() override { return tabs; }

    // What the frame's commands would do.
    void process_comm(const QString& q) { tags.process_comm(q); }
    void process_rightclick(int button, int shift, double x, double y) {
        builders.process_rightclick(button, shift, x, y);
    }
    FloatMenu& float_menu() { return menu; }

    Prefs prefs;
    UserTabs tabs;
    std::optional<int> table_columns_preset_;
    int palettes_hidden = 0;
    int palettes_floated = 0;
    TagEngine tags{*this};
    Palettes palettes{*this, tags};
    FloatMenu menu{tags, *this, &window};
    Builders builders{*this};
};

}  // namespace kalvane
