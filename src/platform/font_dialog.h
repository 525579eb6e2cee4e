#pragma once
// The Default Font dialog: face, size, bold and italic. Underline and strike-through are not
// offered; they come back as they were preset.

#include <QDialog>

#include "platform/desktop.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;

namespace kalvane {

class FontDialog : public QDialog {
    Q_OBJECT
  public:
    explicit FontDialog(const FontChoice& initial, QWidget* parent = nullptr);

    // What the controls show; a size that is not a number from 1 to 1638 keeps the preset one.
    FontChoice choice() const;

    QFontComboBox* face() const { return face_; }
    QComboBox* size() const { return size_; }
    QCheckBox* bold() const { return bold_; }
    QCheckBox* italic() const { return italic_; }

  private:
    void update_sample();

    FontChoice initial_;
    QFontComboBox* face_;
    QComboBox* size_;
    QCheckBox* bold_;
    QCheckBox* italic_;
    QLabel* sample_;
};

}  // namespace kalvane
