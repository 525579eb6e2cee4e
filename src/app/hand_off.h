#pragma once
// Start-up step 1 and its other end: a start that finds a copy running hands its file names
// to that copy, which opens them and comes to the front.

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <memory>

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

// The running copy's side: names from later starts are opened as open_matching_files would,
// though never while a modal dialog or a long operation runs; they wait for its end. A hand-off
// of thousands of names is worked through in slices between events, each of its folders listed
// once.
class HandOff : public QObject {
  public:
    explicit HandOff(Main& main, QObject* parent = nullptr);
    ~HandOff() override;

    // Listens at socket_path; only the holder of the single-instance lock calls it.
    bool listen(const QString& socket_path);
    void receive(const QStringList& names);
    // Names not yet looked at and files found but not yet opened.
    QStringList waiting() const;

    // A slice ends after this many files opened, or after kSliceMs of work.
    static constexpr int kOpensPerSlice = 16;
    static constexpr int kSliceMs = 20;

  private:
    struct Batch;
    void deliver();
    bool frame_is_free() const;

    Main& main_;
    InstanceServer* server_ = nullptr;
    std::deque<std::unique_ptr<Batch>> batches_;
    bool delivering_ = false;
    QTimer retry_;
};

}  // namespace kalvane
