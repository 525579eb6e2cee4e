#pragma once
// PBForm, the progress window of the long operations (the conversions and Replace All), and
// the pbar_setup / pbar_val protocol around it. The window is loaded on first use and unloaded
// by the operation when it ends; loading clears cancelfl.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QProgressBar;
class QPushButton;

namespace kalvane {

class ProgressWindow : public QDialog {
    Q_OBJECT
  public:
    explicit ProgressWindow(QWidget* parent);

    // Set by Cancel (and by the close box, which acts as Cancel) since the window was loaded.
    bool cancelfl = false;

    QProgressBar* bar() const { return bar_; }
    QPushButton* cancel_button() const { return cancel_; }

  protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    QProgressBar* bar_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

class Progress {
  public:
    // owner: the frame, parent of the window.
    explicit Progress(QWidget* owner);
    ~Progress();

    // Shows the window for positions a to b with caption t; an empty or reversed range shows
    // nothing.
    void pbar_setup(int a, int b, const QString& t);
    // Moves the bar to v when v lies in its range; true once the user has cancelled.
    bool pbar_val(int v);
    // Raises the bar's maximum (Replace All's text grows as it goes).
    void set_max(int b);
    // Closes the window; the next use loads it afresh with cancelfl false (and application
    // modal again).
    void unload();
    // The window that the next pbar_setup shows keeps input from every other window, as an
    // application-modal window would, except from control, which still takes its clicks and
    // keys: a Replace All stops on the Replace dialog's Close as well as on Cancel.
    void let_through(QWidget* control) { let_through_ = control; }

    // Asks the running operation to stop, as Cancel does (used on logout).
    void request_cancel();

    // nullptr while not loaded.
    ProgressWindow* window() const { return window_.get(); }

    // True while a long operation runs: the frame and the documents then refuse to close and
    // no second operation starts.
    bool busy() const { return busy_ > 0; }
    class Busy {
      public:
        explicit Busy(Progress& p) : p_(p) { ++p_.busy_; }
        ~Busy() { --p_.busy_; }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

      private:
        Progress& p_;
    };

  private:
    ProgressWindow& load();

    QWidget* owner_;
    std::unique_ptr<ProgressWindow> window_;
    QPointer<QWidget> let_through_;
    // Holds the input back from the other windows while a control is let through.
    std::unique_ptr<QObject> guard_;
    int busy_ = 0;
};

// Milliseconds since some fixed point; the long operations pace themselves by one, which tests
// replace with a clock of their own.
using MsClock = std::function<qint64()>;

// Lets pending window events through at most every 30 ms, so that Cancel stays live without a
// pass through the event loop at every character of a long operation.
class EventPump {
  public:
    // clock: the time it goes by; the system's clock when empty.
    explicit EventPump(MsClock clock = {}) : clock_(std::move(clock)) {}
    // Processes pending events when 30 ms have passed since the last time; true when it did.
    bool pump();

  private:
    MsClock clock_;
    qint64 last_ms_ = -1;
};

}  // namespace kalvane
