/*
 * Turns SIGTERM into the received signal on the main loop through a socket pair: the handler
 * writes to one end, and a notifier on the other end drains it and emits.
 */
#include "app/TerminationSignal.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_writeEnd = -1;

void onTerminate(int) {
    const int saved = errno;
    const char byte = 1;
    // Nothing else is safe in a handler; a full pipe already holds a request.
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignal::TerminationSignal(QObject* parent) : QObject(parent) {
    // On failure no handler is installed and received is never emitted.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, _pipe) != 0) return;
    g_writeEnd = _pipe[0];
    _notifier = std::make_unique<QSocketNotifier>(_pipe[1], QSocketNotifier::Read);
    connect(_notifier.get(), &QSocketNotifier::activated, this, [this] {
        char bytes[64];
        // Drains every byte, so several signals arriving before the loop wakes give one emission.
        while (::read(_pipe[1], bytes, sizeof bytes) > 0) {
        }
        emit received();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &_previous);
}

TerminationSignal::~TerminationSignal() {
    if (_pipe[0] < 0) return;
    // The old handler comes back before the ends close, so the handler never writes to a closed
    // descriptor.
    sigaction(SIGTERM, &_previous, nullptr);
    g_writeEnd = -1;
    _notifier.reset();
    ::close(_pipe[0]);
    ::close(_pipe[1]);
}
