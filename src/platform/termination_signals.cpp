/*
 * Carries SIGTERM and SIGHUP out of handler context: the constructor makes a process-wide
 * descriptor pair, watches its read end and only then installs the handler, so a signal always
 * finds somewhere to write.
 */
#include "platform/termination_signals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace kalvane {

namespace {

int g_pipe[2] = {-1, -1};

extern "C" void on_termination_signal(int) {
    const int saved = errno;
    const char byte = 1;
    // Nothing else is safe here; a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t ignored = ::write(g_pipe[1], &byte, 1);
    // The interrupted code may be about to look at errno, which the write can change.
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) {
        return;
    }
    ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
    ::fcntl(g_pipe[0], F_SETFL, O_NONBLOCK);
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::on_readable);
    struct sigaction sa {};
    sa.sa_handler = on_termination_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
}

TerminationSignals::~TerminationSignals() {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
}

void TerminationSignals::on_readable() {
    char buffer[64];
    // Empties the non-blocking socket, so several signals waiting together give one requested()
    // and no leftover byte wakes the notifier again.
    while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
    }
    emit requested();
}

}  // namespace kalvane
