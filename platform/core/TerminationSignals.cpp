#include "platform/core/TerminationSignals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// The pipe that hands a signal over to the main thread's event loop; a handler may run on any
// thread and may only write. A signal that comes before the loop runs waits in it.
int g_signalPipe[2] = {-1, -1};
// Set by the handler; lock-free, so a handler may set it.
std::atomic<bool> g_signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT};
// Which of them the handler took over (bit i for kTerminationSignals[i]): set before the handler is
// installed, read by it.
std::atomic<unsigned> g_caught{0};
static_assert(std::atomic<unsigned>::is_always_lock_free);

// Handled once, whichever of the three comes first: each of those caught takes its default action
// again before the main thread hears of it, so the next one ends the process. (SA_RESETHAND alone
// would reset only the signal that came.) sigaction() may be called from a handler.
void onTerminationSignal(int)
{
    const int savedErrno = errno;
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    const unsigned caught = g_caught.load();
    for (std::size_t i = 0; i < std::size(kTerminationSignals); ++i) {
        if (caught & (1u << i))
            ::sigaction(kTerminationSignals[i], &byDefault, nullptr);
    }
    g_signalled.store(true);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

void catchTerminationSignals()
{
    if (g_signalPipe[0] >= 0)
        return;
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_signalPipe[0] = g_signalPipe[1] = -1;
        qWarning("termination signals: no pipe (%s); they end the program at once", strerror(errno));
        return;
    }
    unsigned caught = 0;
    for (std::size_t i = 0; i < std::size(kTerminationSignals); ++i) {
        struct sigaction inherited = {};
        if (::sigaction(kTerminationSignals[i], nullptr, &inherited) == 0 && !(inherited.sa_flags & SA_SIGINFO)
            && inherited.sa_handler == SIG_IGN)
            continue;
        caught |= 1u << i;
    }
    g_caught.store(caught);
    struct sigaction action = {};
    action.sa_handler = &onTerminationSignal;
    // While the handler runs, the other two wait on its thread: they then find their default action.
    sigemptyset(&action.sa_mask);
    for (const int signal : kTerminationSignals)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kTerminationSignals); ++i) {
        if (caught & (1u << i))
            ::sigaction(kTerminationSignals[i], &action, nullptr);
    }
}

void quitOnTerminationSignals()
{
    static QPointer<QSocketNotifier> notifier;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || notifier)
        return;
    catchTerminationSignals();
    if (g_signalPipe[0] < 0)
        return;
    notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, application);
    QObject::connect(notifier, &QSocketNotifier::activated, application, [] {
        char drained[16];
        while (::read(g_signalPipe[0], drained, sizeof drained) > 0) {
        }
        QCoreApplication::quit();
    });
}

bool terminationSignalled()
{
    return g_signalled.load();
}

} // namespace platform
