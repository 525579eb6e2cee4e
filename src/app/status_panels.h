/*
 * Declares the status bar's panels, addressed by number, with the clock and lock-key state behind
 * them.
 */
#pragma once
// The status bar's six panels: line, INS, NUM, CAPS, time, date.

#include <QObject>
#include <array>

class QLabel;
class QStatusBar;
class QTimer;

namespace kalvane {

class Desktop;

class StatusPanels : public QObject {
    Q_OBJECT
  public:
    StatusPanels(QStatusBar* bar, Desktop& desktop);

    void set_text(int panel, const QString& text);  // 1-based
    QString text(int panel) const;
    void set_overwrite(bool on);
    void refresh_clock();

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    Desktop& desktop_;
    std::array<QLabel*, 6> panels_{};
    QTimer* clock_;
    bool num_lock_ = true;
    bool caps_lock_ = false;
    // Identity of the last key press, for comparison only; the event is gone by the next one, so
    // never dereference it.
    const void* last_event_ = nullptr;
    unsigned long last_timestamp_ = 0;
};

}  // namespace kalvane
