#pragma once
// A helper process that takes its input on standard input and answers on standard output, run
// without blocking the window thread.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/desktop.h"

namespace kalvane {

// Starts program with args, never through a shell, and writes input to it. done gets the
// outcome on this thread once the process ended or failed to start, never from within this
// call. Destroying the run kills the process.
std::unique_ptr<HelperRun> start_helper_process(const QString& program, const QStringList& args,
                                                const QByteArray& input, HelperDone done);

}  // namespace kalvane
