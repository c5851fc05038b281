#include "platform/core/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// The write end of the pipe that hands a signal over to the main thread's event loop; a handler
// may run on any thread and may only write.
int g_signalPipe[2] = {-1, -1};
// Set by the handler; lock-free, so a handler may set it.
std::atomic<bool> g_signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Handled once, whichever of the three comes first: each of them takes its default action again
// before the main thread hears of it, so the next one ends the process. (SA_RESETHAND alone would
// reset only the signal that came.) sigaction() may be called from a handler.
void onTerminationSignal(int)
{
    const int savedErrno = errno;
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (const int signal : kTerminationSignals)
        ::sigaction(signal, &byDefault, nullptr);
    g_signalled.store(true);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

void quitOnTerminationSignals()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || g_signalPipe[0] >= 0)
        return;
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("termination signals: no pipe (%s); they end the program at once", strerror(errno));
        return;
    }
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, application);
    QObject::connect(notifier, &QSocketNotifier::activated, application, [] {
        char drained[16];
        while (::read(g_signalPipe[0], drained, sizeof drained) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = &onTerminationSignal;
    // While the handler runs, the other two wait on its thread: they then find their default action.
    sigemptyset(&action.sa_mask);
    for (const int signal : kTerminationSignals)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (const int signal : kTerminationSignals)
        ::sigaction(signal, &action, nullptr);
}

bool terminationSignalled()
{
    return g_signalled.load();
}

} // namespace platform
