#pragma once
// SIGTERM and SIGHUP (logout, shut-down) as a Qt signal on the window thread: the handler only
// writes a byte into a socket pair, which the event loop reads.

#include <QObject>

class QSocketNotifier;

namespace kalvane {

class TerminationSignals : public QObject {
    Q_OBJECT
  public:
    // Installs the handlers; one object per process.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

  signals:
    void requested();

  private:
    void on_readable();
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace kalvane
