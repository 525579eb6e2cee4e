/*
 * Keeps to one running copy. A new start takes the lock and goes on, or sends its file names
 * through a socket and ends. In the running copy the server's signal leads to receive(), which
 * queues the names and starts the timer, and deliver() opens them or sets the timer again while
 * the frame is busy.
 */
#include "app/hand_off.h"

#include <QApplication>

#include "app/main_window.h"
#include "platform/desktop.h"
#include "platform/instance_channel.h"
#include "platform/single_instance.h"

namespace kalvane {

namespace {
constexpr int kRetryMs = 200;
}

bool claim_single_instance(SingleInstance& instance, Desktop& desktop, const QStringList& names,
                           const QString& working_folder, int timeout_ms) {
    if (instance.acquire()) {
        return true;
    }
    // The lock failed for a reason other than a running copy, so the user is told and the start
    // goes on without it.
    if (!instance.another_copy_runs()) {
        desktop.message(Message{QStringLiteral("Kalvane could not create its lock in ") +
                                    instance.folder() + QStringLiteral(" (") +
                                    instance.failure_reason() +
                                    QStringLiteral("); it cannot tell whether another copy runs."),
                                QStringLiteral("Kalvane"), Icon::Exclamation, Buttons::Ok});
        return true;
    }
    // Relative names are resolved here, against this start's folder, since the running copy may
    // have another one.
    const QStringList absolute = absolute_names(names, working_folder);
    if (!absolute.isEmpty() && send_to_running_copy(instance.socket_path(), absolute, timeout_ms)) {
        return false;
    }
    desktop.message(Message{QStringLiteral("Kalvane is already running."), QStringLiteral("Alert"),
                            Icon::Information, Buttons::Ok});
    return false;
}

HandOff::HandOff(Main& main, QObject* parent) : QObject(parent), main_(main) {
    // Single shot, so deliver() must start the timer again each time it finds the frame busy.
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryMs);
    connect(&retry_, &QTimer::timeout, this, &HandOff::deliver);
}

HandOff::~HandOff() = default;

bool HandOff::listen(const QString& socket_path) {
    // The server is made once; a second call reuses it and does not connect the signal twice.
    if (!server_) {
        server_ = new InstanceServer(this);
        connect(server_, &InstanceServer::names_received, this, &HandOff::receive);
    }
    return server_->listen(socket_path);
}

void HandOff::receive(const QStringList& names) {
    waiting_ += names;
    // Never inside the socket's own notification: opening shows dialogs of its own.
    retry_.start(0);
}

bool HandOff::frame_is_free() const {
    return !main_.busy() && QApplication::activeModalWidget() == nullptr &&
           QApplication::activePopupWidget() == nullptr;
}

void HandOff::deliver() {
    if (!frame_is_free()) {
        // Replaces the zero interval set by receive(). Names that arrive meanwhile set it back to
        // zero and so bring the next try forward.
        retry_.start(kRetryMs);
        return;
    }
    // Emptied before anything is opened: a dialog shown while opening can let receive() run, and
    // its names then go into a fresh list instead of the one being walked.
    const QStringList names = std::exchange(waiting_, {});
    if (main_.isMinimized()) {
        main_.showNormal();
    }
    main_.raise();
    main_.activateWindow();
    for (const QString& name : names) {
        main_.open_matching_files(name);
    }
    main_.test_refocus();
}

}  // namespace kalvane
