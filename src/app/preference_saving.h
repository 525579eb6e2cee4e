#pragma once
// Preferences reach the settings file as soon as a command changes them, so that a run that
// ends abnormally loses none of them; the frame's geometry is stored only at shut-down.

#include <QObject>
#include <QStringList>

namespace kalvane {

class Desktop;
class SettingsStore;
struct Preferences;

// Tells the user, once at start-up, that the settings file could not be used.
void report_settings_problem(SettingsStore& store, Desktop& desktop);

class PreferenceSaver : public QObject {
  public:
    PreferenceSaver(SettingsStore& store, const Preferences& prefs, QObject* parent = nullptr);

    // From now on (the end of start-up) what the preferences hold now counts as stored and
    // changes are written; stop() ends that at shut-down.
    void start();
    void stop();
    // Writes the whole table, in table order, when a preference other than the geometry
    // changed since the last write.
    void save_if_changed();
    // Checks once the event being delivered has been handled: the end of a click, a key or a
    // drop is where a command that was not started from a menu item has done its work.
    void check_soon();

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    SettingsStore& store_;
    const Preferences& prefs_;
    QStringList saved_;
    bool pending_ = false;
    bool active_ = false;
};

}  // namespace kalvane
