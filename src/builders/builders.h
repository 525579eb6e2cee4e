#pragma once
// The element builders: the page skeleton and colours, tables, rows and form fields, links,
// pictures and sounds, the one way every file is chosen (locate_file), the auto copy of
// components into the page's folder, and the editing of the value under the cursor.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <optional>

namespace kalvane {

class BuilderHost;
class Create_Dialog;
class EditorBuffer;
class Form_dialog;
class Table_Dialog;
class TagEngine;

class Builders : public QObject {
    Q_OBJECT
  public:
    explicit Builders(BuilderHost& host);
    ~Builders() override;

    // Makes the builders' "!" commands run from palettes and custom commands.
    void register_commands(TagEngine& engine);
    // Lets the keyboard's menu key and Shift+F10 act as a right-click at the caret of editor.
    void attach(EditorBuffer& editor);

    // The folder of the file picked last through locate_file.
    QString located_path;
    // The last answer of the auto-copy question: 1 to 4, -1 for Cancel.
    int dialog_resp = 0;

    // New document and colours.
    void show_create_dialog();
    std::uint32_t get_color(std::uint32_t oc);
    void new_color(bool new_tag);
    bool select_color_value();

    // Tables and form fields.
    void show_table_dialog();
    void show_form_dialog();
    void do_newrow();

    // Links, images and sounds. t is the dialog's title, f its filter
    // ("Description|*.a;*.b|..."), p a start folder followed by "/", a file path, or empty.
    QString locate_file(const QString& t, const QString& f, const QString& p, bool check_file);
    QString read_shortcut(const QString& path);
    void new_link();
    void new_image();
    void new_sound();

    // Auto copy: 2 when the user cancelled, else go on.
    int check_autocopy();
    // Copies path into the active document's folder (asking first when that holds another
    // file, or a symbolic link, of its name) and returns the name to refer to; empty when the
    // user stopped a large copy.
    QString autocopy_file(const QString& path);

    // Editing under the cursor. button 2 is the right button; the rest is not used.
    void process_rightclick(int button, int shift, double x, double y);
    // A mouse release over editor at (x, y) twips: with nothing selected, a right-click first
    // puts the caret at the clicked character.
    void editor_right_click(EditorBuffer& editor, int button, int shift, int x, int y);
    void launch_menu();
    QString select_quoted_value();
    void replace_quoted_value(const QString& text);
    void edit_link();
    void edit_image();
    void change_sound();
    void change_html_link();

    // The open dialogs, nullptr while not loaded.
    Create_Dialog* create_dialog() const;
    Table_Dialog* table_dialog() const;
    Form_dialog* form_dialog() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The editor of the active document; nullptr while none is open.
    EditorBuffer* editor();
    void keyboard_menu(EditorBuffer& editor);
    // The file picked for a link: its address when it is an Internet shortcut, else the file
    // itself or its copy. Empty when the user cancelled.
    QString link_target(const QString& url);
    void edit_reference(const QString& title, const QString& filter, QString* folder, bool revise);

    BuilderHost& host_;
    TagEngine* engine_ = nullptr;
    QPointer<Create_Dialog> create_;
    QPointer<Table_Dialog> table_;
    QPointer<Form_dialog> form_;
    // Where the right-click menu opens next; the mouse when unset.
    std::optional<QPoint> menu_at_;
};

// Filters of the file-locating dialogs.
inline const char* const kGraphicFilter = "Graphic Files|*.gif;*.jpg;*.bmp|All Files|*.*";
inline const char* const kUrlFilter = "URL Files|*.url|All Files|*.*";
inline const char* const kSoundFilter = "Sound Files|*.mid;*.wav|All Files|*.*";
inline const char* const kHtmlFilter = "HTML Files|*.html;*.htm|All Files|*.*";

}  // namespace kalvane
