#pragma once
// The form-field builder: one input field of a form, or a selection list with its options.

#include "builders/dialog_parts.h"

class QComboBox;
class QLineEdit;

namespace kalvane {

class BuilderHost;

class Form_dialog : public BuilderDialog {
    Q_OBJECT
  public:
    static constexpr int kHelpTopic = 122;

    explicit Form_dialog(BuilderHost& host, QWidget* parent = nullptr);

    void on_ok();

  protected:
    // Cancel only hides the dialog: the next opening shows what was typed.
    void on_cancel() override;
    bool event(QEvent* e) override;

  private:
    BuilderHost& host_;
    QComboBox* type_;
    QLineEdit* size_;
    QLineEdit* maxlen_;
    QLineEdit* name_;
    QLineEdit* defval_;
    QLineEdit* options_;
};

}  // namespace kalvane
