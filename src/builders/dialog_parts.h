#pragma once
// Small pieces the builder dialogs share: named controls that carry their caption as their
// accessible name, and the rule that Esc and the window's close box act as Cancel.

#include <QDialog>
#include <QString>
#include <initializer_list>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kalvane {

QLineEdit* named_edit(QWidget* parent, const char* name, const QString& label, const QString& text);
QPushButton* named_button(QWidget* parent, const char* name, const QString& caption);
QLabel* buddy_label(QWidget* parent, const QString& text, QWidget* buddy);
// Chains the tab order through widgets in the order given.
void chain_tab_order(std::initializer_list<QWidget*> widgets);

// A dialog whose Esc key and window close run on_cancel. close_by_program closes it without
// running on_cancel again (after OK or the dialog's own Cancel).
class BuilderDialog : public QDialog {
    Q_OBJECT
  public:
    BuilderDialog(QWidget* parent, const char* name, const QString& caption, int help_topic);

    void reject() override;

  protected:
    virtual void on_cancel() = 0;
    // A dialog that stays open beside the document and goes when closed: fixed size with a
    // title and a close box, and extra flags on top.
    void make_modeless(Qt::WindowFlags extra = {});
    void close_by_program();
    // Lays the dialog out as values above a row of buttons, the first of them the default, and
    // keeps it at that size.
    void lay_out(QWidget* values, std::initializer_list<QPushButton*> buttons);
    void closeEvent(QCloseEvent* e) override;

  private:
    bool closing_ = false;
    bool in_close_event_ = false;
    bool accept_close_ = false;
};

}  // namespace kalvane
