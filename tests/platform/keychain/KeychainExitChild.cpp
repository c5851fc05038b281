// Programs whose application object goes while a global queue's thread uses the keychain; the
// application's end waits for that thread. The first argument names the case:
//
//   read-in-flight, write-in-flight, remove-in-flight: the call starts before the application goes
//     and is still under way when it goes;
//   after-the-end: the calls are made once the application object has begun to go;
//   before-the-application: the calls are made before any application object was made;
//   after-no-answer: a read waits for the keychain's time limit, then the calls are made while the
//     keychain has answered none since;
//   signal-no-answer: a termination signal has come, then the calls are made;
//   held-at-the-end: a job holds the keychain thread when the application goes, and never lets go.
//
// A case whose calls are under way when the application goes prints "keychain thread still
// running" when the keychain thread has not ended with the application object: the exit handlers
// would destroy the session bus's connection under it.
//
// These cases run against a session bus that accepts the keychain's connection and never answers,
// so a job that was started never ends by itself: a call that reached the keychain would wait for
// the keychain's time limit. The others use the session bus of the environment and its keyring:
//
//   after-a-signal: a termination signal has come, then an item is written, read, removed and read;
//   store: writes the item "token";
//   read: reads the item "token", and one that was never written;
//   remove: removes the item "token".
//
// Each prints what the calls gave, one line each.
#include <platform/core/TerminationSignals.h>
#include <platform/keychain/KeychainSecretStore.h>
#include <platform/keychain/KeychainThread.h>

#include "../../support/ProcessThreads.h"

#include <QCoreApplication>
#include <QTest>
#include <QTemporaryDir>
#include <QThreadPool>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using platform::KeychainSecretStore;
using platform::SecretStore;
using Outcome = SecretStore::Outcome;

namespace {

const char *nameOf(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Done:
        return "done";
    case Outcome::Failed:
        return "failed";
    case Outcome::Unknown:
        return "unknown";
    }
    return "?";
}

// A read's answer: the item's bytes, or why there are none.
const char *readOf(KeychainSecretStore &store, const QString &key = QStringLiteral("token"))
{
    SecretStore::ReadError error = SecretStore::ReadError::NotFound;
    if (store.data(key, &error))
        return "answered";
    switch (error) {
    case SecretStore::ReadError::NotFound:
        return "not found";
    case SecretStore::ReadError::NotText:
        return "not text";
    case SecretStore::ReadError::Unreadable:
        return "unreadable";
    }
    return "?";
}

void say(const char *what, const char *outcome)
{
    std::printf("%s: %s\n", what, outcome);
    std::fflush(stdout);
}

// A session bus of this process's own that takes connections and never says a word: a keychain
// job that connects to it stays under way until the connection closes.
class SilentBus {
public:
    SilentBus()
    {
        const QByteArray path = m_folder.filePath(QStringLiteral("bus")).toLocal8Bit();
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listener, 8) != 0) {
            std::printf("no bus: %s\n", std::strerror(errno));
            std::exit(5);
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path);
    }
    ~SilentBus()
    {
        if (m_caller >= 0)
            ::close(m_caller);
        ::close(m_listener);
    }

    // Waits until the keychain connects: its job is then under way.
    bool waitForCaller()
    {
        pollfd ready = {m_listener, POLLIN, 0};
        if (::poll(&ready, 1, 30000) != 1)
            return false;
        m_caller = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        return m_caller >= 0;
    }

private:
    QTemporaryDir m_folder;
    int m_listener = -1;
    int m_caller = -1;
};

// Makes the application object, starts `call` on a global queue's thread, waits until the
// keychain's job has connected to the bus (so that the call is under way) and lets the application
// go while it is.
int untilTheEnd(int argc, char *argv[], SilentBus &bus, const std::function<void()> &call)
{
    std::atomic_bool called{false};
    {
        QCoreApplication application(argc, argv);
        QThreadPool::globalInstance()->start([&] {
            call();
            called = true;
        });
        if (!bus.waitForCaller()) {
            std::printf("the keychain never connected\n");
            return 3;
        }
    }
    // The thread has ended by now; the system lets go of it a moment after.
    if (!QTest::qWaitFor([] { return testsupport::threadsNamed("keychain") == 0; }, 2000))
        std::printf("keychain thread still running\n");
    // The bus closes with `bus`: the job, still open on the keychain thread, then ends.
    return called ? 0 : 4;
}

int inFlight(int argc, char *argv[], const std::function<void(KeychainSecretStore &)> &call)
{
    SilentBus bus;
    KeychainSecretStore store(QStringLiteral("svk-keychain-exit"), {});
    return untilTheEnd(argc, argv, bus, [&] { call(store); });
}

// Every call a caller can make, each of which must be refused.
void callEveryWay(KeychainSecretStore &store)
{
    say("prepare", store.prepare(QStringLiteral("token")) ? "started" : "refused");
    say("read", readOf(store));
    say("write", nameOf(store.setData("late", QStringLiteral("token"))));
    say("remove", nameOf(store.remove(QStringLiteral("token"))));
}

int afterTheEnd(int argc, char *argv[])
{
    SilentBus bus;
    std::atomic_bool called{false};
    KeychainSecretStore store(QStringLiteral("svk-keychain-exit"), {});
    {
        QCoreApplication application(argc, argv);
        // The keychain prepared at the start, as the app's is.
        if (!store.prepare(QStringLiteral("token")) || !bus.waitForCaller()) {
            std::printf("the keychain never connected\n");
            return 3;
        }
        QThreadPool::globalInstance()->start([&] {
            // The application object has begun to go (and waits for this thread).
            while (QCoreApplication::instance())
                std::this_thread::yield();
            callEveryWay(store);
            called = true;
        });
    }
    return called ? 0 : 4;
}

} // namespace

int main(int argc, char *argv[])
{
    const QByteArray which = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (which == "read-in-flight")
        return inFlight(argc, argv, [](KeychainSecretStore &store) {
            say("read", readOf(store));
        });
    if (which == "write-in-flight")
        return inFlight(argc, argv, [](KeychainSecretStore &store) {
            say("write", nameOf(store.setData("new", QStringLiteral("token"))));
        });
    if (which == "remove-in-flight")
        return inFlight(argc, argv, [](KeychainSecretStore &store) {
            say("remove", nameOf(store.remove(QStringLiteral("token"))));
        });
    if (which == "after-the-end")
        return afterTheEnd(argc, argv);
    if (which == "before-the-application") {
        SilentBus bus;
        KeychainSecretStore store(QStringLiteral("svk-keychain-exit"), {});
        callEveryWay(store);
        return 0;
    }
    if (which == "after-no-answer") {
        SilentBus bus;
        QCoreApplication application(argc, argv);
        KeychainSecretStore store(QStringLiteral("svk-keychain-exit"), {});
        say("first read", readOf(store));
        callEveryWay(store);
        return 0;
    }
    if (which == "held-at-the-end") {
        static std::atomic_bool holding{false};
        {
            QCoreApplication application(argc, argv);
            platform::KeychainThread::instance().start([]() -> QKeychain::Job * {
                holding = true;
                for (;;)
                    ::pause();
            });
            while (!holding)
                std::this_thread::yield();
        }
        std::printf("ended\n");
        return 0;
    }
    if (which == "signal-no-answer") {
        SilentBus bus;
        QCoreApplication application(argc, argv);
        platform::quitOnTerminationSignals();
        std::raise(SIGTERM);
        KeychainSecretStore store(QStringLiteral("svk-keychain-exit"), {});
        say("read", readOf(store));
        say("write", nameOf(store.setData("late", QStringLiteral("token"))));
        say("read", readOf(store));
        return 0;
    }
    if (which == "after-a-signal") {
        QCoreApplication application(argc, argv);
        platform::quitOnTerminationSignals();
        std::raise(SIGTERM);
        KeychainSecretStore store(QStringLiteral("svk-keychain-signal-%1").arg(QCoreApplication::applicationPid()), {});
        say("write", nameOf(store.setData("kept", QStringLiteral("token"))));
        say("read", readOf(store));
        say("remove", nameOf(store.remove(QStringLiteral("token"))));
        say("read", readOf(store));
        return 0;
    }
    if (which == "store" || which == "read" || which == "remove") {
        QCoreApplication application(argc, argv);
        KeychainSecretStore store(QStringLiteral("svk-keychain-locked"), {});
        if (which == "store") {
            say("write", nameOf(store.setData("kept", QStringLiteral("token"))));
        } else if (which == "remove") {
            say("remove", nameOf(store.remove(QStringLiteral("token"))));
        } else {
            say("read", readOf(store));
            say("read never written", readOf(store, QStringLiteral("never-written")));
        }
        return 0;
    }
    std::printf("no such case\n");
    return 2;
}
