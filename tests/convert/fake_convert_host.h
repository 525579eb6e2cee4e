#pragma once
// A frame for the conversions, the RTF import and the Post Office: bare documents in a bare
// window (FakeFrame), shown, each new one in the default font as the frame makes them; the real
// tag engine that runs the conversions' commands; the real palettes that float the Post Office;
// the converter with its Post Office loaded hidden, and rich pastes and drops through the RTF
// layer, as the frame installs them.

#include <QApplication>
#include <optional>

#include "convert/convert_host.h"
#include "convert/converter.h"
#include "convert/post_office.h"
#include "rtf/rich_mime.h"
#include "support/fake_frame.h"
#include "tags/palettes.h"
#include "tags/tab_dialog.h"
#include "tags/tag_engine.h"
#include "tags/tag_host.h"

namespace kalvane {

class FakeConvertHost : public FakeFrame<ConvertHost, TagHost> {
  public:
    explicit FakeConvertHost(bool with_document = true) {
        set_rich_insert(&rtf_rich_insert());
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        converter.register_commands(tags);
        converter.load_post_office();
        if (with_document) {
            new_document(true);
        }
    }
    ~FakeConvertHost() override {
        while (!docs.empty()) {
            close_document(docs.back());
        }
    }

    // ConvertHost and TagHost
    FileSystem& file_system() override { return fs; }
    void new_document(bool) override { add_document().editor().setFont(font); }
    void undo_push() override { push_snapshot_of_current(); }
    void undo_push_snapshot(const QString& text, int sel_start, int sel_length) override {
        if (current) {
            current->undo_store.push(UndoEntry{text, sel_start, sel_length});
        }
    }
    void help_launch(int topic) override { desk.show_help(topic); }
    Document* active_document() override { return current; }
    EditorBuffer* current_editor() override { return current ? &current->editor() : nullptr; }
    Progress& progress_window() override { return progress; }
    FontChoice default_font() const override { return font; }
    void document_changed(Document& d) override { d.set_datachanged(true); }
    void set_table_columns_preset(int w) override { table_columns_preset_ = w; }
    QString locate_file(const QString& t, const QString& f, const QString&, bool) override {
        FileRequest r;
        r.title = t;
        r.filter = f;
        return desk.open_file(r).value_or(QString());
    }
    void hide_palettes() override { ++palettes_hidden; }
    void float_palettes() override { ++palettes_floated; }
    void float_a_toolbar(QWidget* w, bool keep_focus) override {
        palettes.float_a_toolbar(w, keep_focus);
    }
    UserTabs& usertabs() override { return tabs; }

    // What the frame's commands would do.
    void process_comm(const QString& q) { tags.process_comm(q); }
    DragDrop_Dialog& post_office() { return *converter.post_office(); }

    FontChoice font{QStringLiteral("Times New Roman"), 12};
    UserTabs tabs;
    std::optional<int> table_columns_preset_;
    int palettes_hidden = 0;
    int palettes_floated = 0;
    TagEngine tags{*this};
    Palettes palettes{*this, tags};
    Converter converter{*this};

  private:
    void push_snapshot_of_current() {
        if (current) {
            push_snapshot(current->undo_store);
        }
    }
};

}  // namespace kalvane
