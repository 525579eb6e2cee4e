#pragma once
// What the Find and Replace dialogs share: the search text with its history, the three
// options, the note on escapes, Help and Close, and hiding the palettes while in use. Both stay
// loaded for the whole run and are only shown and hidden.

#include <QDialog>
#include <QString>

#include "search/search_steps.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QGridLayout;
class QVBoxLayout;

namespace kalvane {

class EditorBuffer;
class SearchHost;

class SearchDialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kHelpTopic = 112;

    // Set by do_find, cleared by Close: the dialog is in use.
    int hello = 0;

    // The switches, 0 or 1.
    int whole_word = 0;
    int match_case = 0;
    int search_all = 0;
    QString last_search;
    // The end of the selection being searched; not limited: to the end of the text.
    SearchRange range_end;

    QComboBox* combo1() const { return combo1_; }
    QCheckBox* whole_word_box() const { return whole_word_box_; }
    QCheckBox* match_case_box() const { return match_case_box_; }
    QCheckBox* search_all_box() const { return search_all_box_; }
    QPushButton* button(const QString& name) const;

    // Escape closes as the Close button does.
    void reject() override;

  protected:
    SearchDialog(SearchHost& host, const QString& name, const QString& caption, QWidget* parent);

    // The rows of text boxes; derived dialogs add theirs before finish_layout.
    void add_text_row(const QString& label_name, const QString& caption, QComboBox* combo);
    QComboBox* make_combo(const QString& name);
    QPushButton* add_button(const QString& name, const QString& caption);
    void finish_layout();

    // find_do steps 2 to 5: range, the selection, the switches, showing with the focus in the
    // search box.
    void prepare_and_show();
    // A new text of combo (differing from last) goes to the top of its list.
    static void update_history(QComboBox* combo, QString& last);
    // The editor of the current document; nullptr while none is open.
    EditorBuffer* editor() const;
    // The option bits of Find from the switches as they stand.
    int options() const { return find_options(whole_word, match_case); }
    // The close steps both dialogs share, after their own: hidden, not in use, the palettes
    // back and the focus in the document.
    void finish_close();
    virtual void close_clicked() = 0;

    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    SearchHost& host_;

  private:
    QCheckBox* make_check(const QString& name, const QString& caption, int SearchDialog::*flag);

    QComboBox* combo1_ = nullptr;
    QCheckBox* whole_word_box_ = nullptr;
    QCheckBox* match_case_box_ = nullptr;
    QCheckBox* search_all_box_ = nullptr;
    QGridLayout* rows_ = nullptr;
    QVBoxLayout* buttons_ = nullptr;
    int row_count_ = 0;
};

}  // namespace kalvane
