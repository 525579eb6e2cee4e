#pragma once
// The table builder: border, rows, columns, caption, width and alignment make a whole table
// with a header row and empty cells.

#include "builders/dialog_parts.h"

class QComboBox;
class QLineEdit;

namespace kalvane {

class BuilderHost;

class Table_Dialog : public BuilderDialog {
    Q_OBJECT
  public:
    static constexpr int kHelpTopic = 120;

    explicit Table_Dialog(BuilderHost& host, QWidget* parent = nullptr);

    // Opening: shown on top, the list filled, the counts set, the palettes out of the way.
    void load();
    void on_ok();

  protected:
    void on_cancel() override;

  private:
    BuilderHost& host_;
    QLineEdit* border_;
    QLineEdit* rows_;
    QLineEdit* columns_;
    QLineEdit* caption_;
    QLineEdit* width_;
    QComboBox* align_;
};

}  // namespace kalvane
