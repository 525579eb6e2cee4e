#pragma once
// Start-up step 1 and its other end: a start that finds a copy running hands its file names
// to that copy, which opens them and comes to the front.

#include <QObject>
#include <QStringList>
#include <QTimer>

namespace kalvane {

class Desktop;
class InstanceServer;
class Main;
class SingleInstance;

// False when this start is to end at once: another copy runs and took the names, or it was
// told that a copy runs already. A lock that cannot be made is reported and the start goes on.
// timeout_ms bounds the wait for the running copy to take the names.
bool claim_single_instance(SingleInstance& instance, Desktop& desktop, const QStringList& names,
                           const QString& working_folder, int timeout_ms = 5000);

// The running copy's side: names from later starts are opened through open_matching_files,
// though never while a modal dialog or a long operation runs; they wait for its end.
class HandOff : public QObject {
  public:
    explicit HandOff(Main& main, QObject* parent = nullptr);
    ~HandOff() override;

    // Listens at socket_path; only the holder of the single-instance lock calls it.
    bool listen(const QString& socket_path);
    void receive(const QStringList& names);
    // Names that wait for the frame to be free.
    const QStringList& waiting() const { return waiting_; }

  private:
    void deliver();
    bool frame_is_free() const;

    Main& main_;
    InstanceServer* server_ = nullptr;
    QStringList waiting_;
    QTimer retry_;
};

}  // namespace kalvane
