/*
 * Runs a helper as a child process and hands its result to a callback once. The constructor
 * connects the signals, starts the process and queues its whole input; either a finish or a failed
 * start then fills outcome_ and goes through deliver(). The returned object owns the process, so
 * it has to be kept until the callback has run.
 */
#include "platform/helper_process.h"

#include <QProcess>
#include <QTimer>

namespace kalvane {

namespace {

class ProcessRun : public HelperRun {
  public:
    ProcessRun(const QString& program, const QStringList& args, const QByteArray& input,
               HelperDone done)
        : done_(std::move(done)) {
        // What the helper says on its standard error (a sanitizer's report, say) goes where
        // the program's own goes.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process_, &QProcess::finished, &process_,
                         [this](int code, QProcess::ExitStatus status) {
                             outcome_.started = true;
                             outcome_.crashed = status == QProcess::CrashExit;
                             outcome_.exit_code = code;
                             outcome_.output = process_.readAllStandardOutput();
                             deliver();
                         });
        // Other errors are left alone here: after a crash, finished still arrives and reports it.
        QObject::connect(&process_, &QProcess::errorOccurred, &process_,
                         [this](QProcess::ProcessError error) {
                             if (error == QProcess::FailedToStart) {
                                 outcome_.started = false;
                                 outcome_.error = process_.errorString();
                                 deliver();
                             }
                         });
        process_.start(program, args);
        process_.write(input);
        // The channel closes once the queued input is written, which gives a helper reading to the
        // end its end of file.
        process_.closeWriteChannel();
    }

    ~ProcessRun() override {
        // Killing the process would otherwise emit finished and queue a delivery from an object
        // being destroyed.
        QObject::disconnect(&process_, nullptr, nullptr, nullptr);
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

  private:
    // Once, and from the event loop: a failure to start may be noticed within start().
    void deliver() {
        if (delivered_) {
            return;
        }
        delivered_ = true;
        // With process_ as context, a queued call is dropped if the run is destroyed first, so the
        // captured this never dangles.
        QTimer::singleShot(0, &process_, [this] { done_(outcome_); });
    }

    QProcess process_;
    HelperDone done_;
    HelperOutcome outcome_;
    bool delivered_ = false;
};

}  // namespace

std::unique_ptr<HelperRun> start_helper_process(const QString& program, const QStringList& args,
                                                const QByteArray& input, HelperDone done) {
    return std::make_unique<ProcessRun>(program, args, input, std::move(done));
}

}  // namespace kalvane
