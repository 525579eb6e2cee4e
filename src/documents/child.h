#pragma once
// A document window: one file edited in its editor RTB1.

#include <QString>
#include <QWidget>
#include <memory>

#include "documents/undo_history.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

class QLabel;
class QMdiSubWindow;
class QTimer;

namespace kalvane {

class EditorBuffer;
class EditorPlace;
class Main;
class SourceColoring;

class Child : public QWidget {
    Q_OBJECT
  public:
    Child(Main& main, QWidget* parent = nullptr);
    ~Child() override;

    EditorBuffer& editor() { return *RTB1; }
    // The editor's rectangle in the window, in twips.
    const EditorPlace& editor_place() const { return *place_; }
    QMdiSubWindow* subwindow() const;

    // Public state other windows read and write by name.
    QString filename;
    QString pathname;
    bool datachanged = false;
    bool oldchanged = false;
    bool noname = true;
    bool notified_about_autocopy = false;
    int autocopy = 0;
    int linenum = 0;
    bool suppress_changes = false;

    // Encoding and line ends of the document's file, kept for saving (each break's own style
    // among them, see platform/line_ends).
    TextFormat file_format;
    // A file that its format would not write back exactly (some declared charsets, bytes that
    // are no characters of its encoding) is kept as read, so that saving it unchanged writes it
    // back byte for byte; any edit writes it in file_format.
    void keep_original(const QByteArray& bytes, const QString& text);
    // The file as loaded or last saved, as last seen on frame activation, and as last asked
    // about; tell changes by other programs apart.
    FileSystem::FileStamp loaded_stamp;
    FileSystem::FileStamp seen_stamp;
    FileSystem::FileStamp asked_stamp;
    UndoHistory undo_store;
    UndoHistory redo_store;

    // The close request: asks to save a changed document; false refuses the close.
    bool query_close();
    // The shut-down already asked; closing must not ask again.
    void set_close_confirmed() { close_confirmed_ = true; }

    void fit_editor();
    // A window made while the frame is hidden hears of its size only when the frame shows; a
    // page filled before then would be laid out at a stand-in width and then, every paragraph
    // of it, once more at the real one. This gives the window and its editor their size now.
    void take_size_before_shown();
    // Activation of this window among the documents.
    void activated();

    // The colouring of the source in the editor.
    SourceColoring& coloring() { return *coloring_; }
    // Writes the editor's text to path in the file's encoding and line-end style; characters the
    // encoding cannot hold become numeric character references with references, else the
    // file becomes UTF-8. With over_link a symbolic link called path is replaced by the file.
    bool save_to(const QString& path, bool references = false, bool over_link = false);

  protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void on_change();
    void on_sel_change();
    void on_got_focus();
    void on_mouse_up(int button, int shift, int x, int y);
    // The line of the caret for the label: at once when the count is quick, else counted on
    // in slices between events and shown when known, so that no keystroke waits for it.
    void update_line(int budget_ms);

    Main& main_;
    EditorBuffer* RTB1;
    std::unique_ptr<EditorPlace> place_;
    QLabel* Label1;
    QByteArray original_bytes_;
    QString original_text_;
    bool close_confirmed_ = false;
    bool unloaded_ = false;
    SourceColoring* coloring_ = nullptr;
    QTimer* line_timer_ = nullptr;
};

}  // namespace kalvane
