#pragma once
// A document window: shows one Document, its editor RTB1 filling the window, with its caption
// as the title.

#include <QWidget>
#include <memory>

class QLabel;
class QMdiSubWindow;
class QTimer;

namespace kalvane {

class Document;
class EditorBuffer;
class DocumentHost;
class EditorPlace;
class SourceColoring;

class Child : public QWidget {
    Q_OBJECT
  public:
    // number: the document is "document" + number until it has a file.
    Child(DocumentHost& host, int number, QWidget* parent = nullptr);
    ~Child() override;

    // The document this window shows.
    Document& document() { return *document_; }
    const Document& document() const { return *document_; }
    EditorBuffer& editor();
    // The editor's rectangle in the window, in twips.
    const EditorPlace& editor_place() const { return *place_; }
    QMdiSubWindow* subwindow() const;

    // The caret's line as last counted, for the status bar's label.
    int linenum = 0;

    // Sets the title to the document's caption.
    void show_caption();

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

  protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void on_sel_change();
    void on_got_focus();
    void on_mouse_up(int button, int shift, int x, int y);
    // The line of the caret for the label: at once when the count is quick, else counted on
    // in slices between events and shown when known, so that no keystroke waits for it.
    void update_line(int budget_ms);

    DocumentHost& host_;
    Document* document_;
    EditorBuffer* RTB1;
    std::unique_ptr<EditorPlace> place_;
    QLabel* Label1;
    bool close_confirmed_ = false;
    bool unloaded_ = false;
    SourceColoring* coloring_ = nullptr;
    QTimer* line_timer_ = nullptr;
};

}  // namespace kalvane
