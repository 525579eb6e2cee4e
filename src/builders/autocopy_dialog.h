#pragma once
// The auto-copy question: whether the components picked for a document are copied into its
// folder. Asked modally; the answer is left in the given variable.

#include <QDialog>
#include <functional>

class QLabel;

namespace kalvane {

class autocopy_dialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kHelpTopic = 143;

    // resp receives 1 to 4 for the choices and -1 for Cancel, Esc or the close box.
    autocopy_dialog(const QString& pathname, int* resp, QWidget* parent = nullptr);

    // Runs the Help button.
    std::function<void(int)> on_help;

    void reject() override;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void answer(int value);

    int* answer_;
    QLabel* message_;
};

}  // namespace kalvane
