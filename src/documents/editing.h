#pragma once
// Undo and redo histories and the Edit menu's commands. Every document window has histories
// of its own, so an undo can only ever bring back that document's own text.

namespace kalvane {

class DocumentHost;
class Child;
class Document;

class Editing {
  public:
    explicit Editing(DocumentHost& host) : host_(host) {}

    // Snapshots of current_form's text, or of doc's, as the step an undo goes back to.
    void undo_push();
    void undo_push(Document& doc);
    void redo_push();
    void do_undo();
    void do_redo();
    // Empties the histories of every document.
    void clear_undo();
    // The "Activate Undo Feature" item.
    void set_undo();
    int undo_count() const;
    int redo_count() const;

    void do_cut();
    void do_copy();
    void do_paste();
    void do_select_all();

    void insert_date();
    void insert_time();
    void InsertDateTime();

  private:
    void replay(bool from_undo);
    bool any_undo_steps() const;

    DocumentHost& host_;
};

}  // namespace kalvane
