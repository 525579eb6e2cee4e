/*
 * Settles at start-up whether this process goes on or gives its file names to a copy already
 * running, and opens such names in the running copy. There, receive queues each delivery as a
 * batch and a single-shot timer calls deliver, which works on the front batch for one slice and
 * starts the timer again while work remains. Opening therefore happens between events, in the
 * order the batches came.
 */
#include "app/hand_off.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScopedValueRollback>

#include "app/main_window.h"
#include "documents/name_matching.h"
#include "platform/desktop.h"
#include "platform/instance_channel.h"
#include "platform/single_instance.h"

namespace kalvane {

namespace {
// The wait before looking again when the frame is not free.
constexpr int kRetryMs = 200;
}

bool claim_single_instance(SingleInstance& instance, Desktop& desktop, const QStringList& names,
                           const QString& working_folder, int timeout_ms) {
    if (instance.acquire()) {
        return true;
    }
    // No lock and no other copy means that the lock itself failed; after the message this start
    // runs on without it.
    if (!instance.another_copy_runs()) {
        desktop.message(Message{QStringLiteral("Kalvane could not create its lock in ") +
                                    instance.folder() + QStringLiteral(" (") +
                                    instance.failure_reason() +
                                    QStringLiteral("); it cannot tell whether another copy runs."),
                                QStringLiteral("Kalvane"), Icon::Exclamation, Buttons::Ok});
        return true;
    }
    // Names are resolved here, because the running copy may have another working folder.
    const QStringList absolute = absolute_names(names, working_folder);
    // With no names, or when sending fails within the timeout, the message below is shown instead;
    // this start ends either way.
    if (!absolute.isEmpty() && send_to_running_copy(instance.socket_path(), absolute, timeout_ms)) {
        return false;
    }
    desktop.message(Message{QStringLiteral("Kalvane is already running."), QStringLiteral("Alert"),
                            Icon::Information, Buttons::Ok});
    return false;
}

// One later start's names: those not yet looked at, and the files found for them that wait
// to be opened.
struct HandOff::Batch {
    // The matcher belongs to the batch, so what it has learned of the folders lasts for all the
    // batch's names.
    Batch(FileSystem& fs, QStringList names) : matcher(fs), names(std::move(names)) {}
    NameMatcher matcher;
    QStringList names;
    qsizetype next_name = 0;
    QStringList files;
    qsizetype next_file = 0;
    bool raised = false;
};

HandOff::HandOff(Main& main, QObject* parent) : QObject(parent), main_(main) {
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryMs);
    connect(&retry_, &QTimer::timeout, this, &HandOff::deliver);
}

// Defined here, where Batch is complete, as the unique_ptr members need.
HandOff::~HandOff() = default;

bool HandOff::listen(const QString& socket_path) {
    // Made once, so that a second call to listen does not connect receive twice.
    if (!server_) {
        server_ = new InstanceServer(this);
        connect(server_, &InstanceServer::names_received, this, &HandOff::receive);
    }
    return server_->listen(socket_path);
}

void HandOff::receive(const QStringList& names) {
    if (names.isEmpty()) {
        return;
    }
    batches_.push_back(std::make_unique<Batch>(main_.file_system(), names));
    // Never inside the socket's own notification: opening shows dialogs of its own.
    retry_.start(0);
}

QStringList HandOff::waiting() const {
    QStringList out;
    // Files come before names in a batch, since they were found for earlier names.
    for (const auto& b : batches_) {
        out += b->files.mid(b->next_file);
        out += b->names.mid(b->next_name);
    }
    return out;
}

bool HandOff::frame_is_free() const {
    return !main_.busy() && QApplication::activeModalWidget() == nullptr &&
           QApplication::activePopupWidget() == nullptr;
}

void HandOff::deliver() {
    if (batches_.empty() || main_.session_over()) {
        return;
    }
    // An open that lets events through must not find the batch taken up a second time.
    if (delivering_ || !frame_is_free()) {
        retry_.start(kRetryMs);
        return;
    }
    // Resets the flag on each way out, the early returns among them.
    const QScopedValueRollback<bool> delivering(delivering_, true);
    Batch* b = batches_.front().get();
    if (!b->raised) {
        b->raised = true;
        if (main_.isMinimized()) {
            main_.showNormal();
        }
        main_.raise();
        main_.activateWindow();
    }
    QElapsedTimer slice;
    slice.start();
    int opened = 0;
    // The limits are checked between steps, so one slow open can overrun the time. A name matching
    // 40 files takes at least three slices: 16, 16 and 8.
    while (opened < kOpensPerSlice && slice.elapsed() < kSliceMs) {
        if (b->next_file < b->files.size()) {
            main_.open_document(b->files[b->next_file++]);
            ++opened;
            if (main_.session_over()) {
                return;
            }
        } else if (b->next_name < b->names.size()) {
            b->files += b->matcher.paths(b->names[b->next_name++]);
        } else {
            break;
        }
    }
    // pop_front destroys the batch, so b must not be used after it.
    if (b->next_file >= b->files.size() && b->next_name >= b->names.size()) {
        batches_.pop_front();
        if (batches_.empty()) {
            main_.test_refocus();
            return;
        }
    }
    // The rest after the events that came meanwhile.
    retry_.start(0);
}

}  // namespace kalvane
