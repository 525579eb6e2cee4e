/*
 * Writes changed preferences while the program runs. An application-wide event filter notices
 * input events, check_soon() queues a single check, and save_if_changed() compares the current
 * texts with those last stored. Nothing is written until start() takes the first snapshot, nor
 * after stop().
 */
#include "app/preference_saving.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include "app/preferences.h"
#include "platform/desktop.h"
#include "platform/settings_store.h"

namespace kalvane {

void report_settings_problem(SettingsStore& store, Desktop& desktop) {
    const std::optional<StoreProblem> problem = store.problem();
    if (!problem) {
        return;
    }
    desktop.message(Message{QStringLiteral("The settings file ") + problem->path +
                                QStringLiteral(" could not be read (") + problem->reason +
                                QStringLiteral("). Kalvane starts with its default settings and "
                                               "keeps the old file as ") +
                                problem->path + QStringLiteral(".bad."),
                            QStringLiteral("Kalvane"), Icon::Exclamation, Buttons::Ok});
}

PreferenceSaver::PreferenceSaver(SettingsStore& store, const Preferences& prefs, QObject* parent)
    : QObject(parent), store_(store), prefs_(prefs) {
    QCoreApplication::instance()->installEventFilter(this);
}

void PreferenceSaver::start() {
    saved_ = preference_texts(prefs_);
    active_ = true;
}

void PreferenceSaver::stop() {
    active_ = false;
}

void PreferenceSaver::save_if_changed() {
    // Cleared before the active_ test, so that a check still queued when stop() is called cannot
    // block checks after a later start().
    pending_ = false;
    if (!active_) {
        return;
    }
    QStringList now = preference_texts(prefs_);
    if (now == saved_) {
        return;
    }
    write_preferences_keeping_geometry(store_, prefs_);
    saved_ = std::move(now);
}

void PreferenceSaver::check_soon() {
    // One queued check covers every event that arrives before it runs.
    if (pending_ || !active_) {
        return;
    }
    pending_ = true;
    // A zero-delay timer fires from the event loop, after this filter has returned; comparing here
    // directly would miss what the event's own handler is about to change.
    QTimer::singleShot(0, this, &PreferenceSaver::save_if_changed);
}

bool PreferenceSaver::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
        case QEvent::MouseButtonRelease:
        case QEvent::KeyRelease:
        case QEvent::KeyPress:
        case QEvent::Drop:
            check_soon();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, e);
}

}  // namespace kalvane
