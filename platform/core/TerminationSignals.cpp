#include "platform/core/TerminationSignals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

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

// Installed with SA_RESETHAND: the kernel gives the signal that came its default action again
// before the handler runs, so the next of its kind ends the process, while the other kinds are still
// caught and ask for the same end.
void onTerminationSignal(int)
{
    const int savedErrno = errno;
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
    struct sigaction action = {};
    action.sa_handler = &onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int signal : kTerminationSignals) {
        struct sigaction inherited = {};
        if (::sigaction(signal, nullptr, &inherited) == 0 && !(inherited.sa_flags & SA_SIGINFO)
            && inherited.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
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
        // Not quit(): a GUI application's quit first asks its windows to close and is dropped when
        // one refuses (a message box with no escape button), and a logout waits for no answer.
        QCoreApplication::exit(0);
    });
}

bool terminationSignalled()
{
    return g_signalled.load();
}

} // namespace platform
