#pragma once
// The Custom Commands editor: shows one of the 32 user command records at a time and edits it
// in place in the frame's table.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kalvane {

class Palettes;
class TagHost;

class Tab_dialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kHelpTopic = 109;

    Tab_dialog(TagHost& host, Palettes& palettes, QWidget* parent = nullptr);

    int current_entry() const { return current_entry_; }

    // Shows the current entry.
    void setup();
    // Record current_entry into the text boxes.
    void setup_view();
    // The text boxes into record current_entry.
    void save_entry();
    // Moves current_entry by s, staying within 0 .. 31.
    void incr_test(int s);

    // Escape closes the editor like its window frame does.
    void reject() override;

  signals:
    // The editor is being destroyed; it is not to be shown again.
    void unloaded();

  protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QPushButton* button(const char* name, const QString& caption);
    void on_prev();
    void on_next();
    void on_delete();
    void on_delete_all();
    void on_load_file();
    void on_close();

    TagHost& host_;
    Palettes& palettes_;
    int current_entry_ = 0;
    bool unloading_ = false;
    QLabel* index_;
    QLineEdit* caption_;
    QLineEdit* command_;
    QLineEdit* tooltip_;
};

}  // namespace kalvane
