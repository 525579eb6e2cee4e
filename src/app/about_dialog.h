#pragma once
// The About box, shown without waiting for it to close.

#include <QDialog>

namespace kalvane {

class Main;

class AboutDialog : public QDialog {
    Q_OBJECT
  public:
    AboutDialog(Main& main, QWidget* parent);

  private:
    Main& main_;
};

}  // namespace kalvane
