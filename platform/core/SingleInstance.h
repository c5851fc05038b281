#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QSocketNotifier;

namespace platform {

// One copy of a program per user, as a phone runs one copy of an app. The first start holds a lock
// and listens on a socket beside it, in the user's own folder: the runtime folder ($XDG_RUNTIME_DIR),
// which every desktop session of the user shares, or without one a private folder in the temporary
// folder, named after the session bus when there is one (then each bus has its own copy). A later
// start hands its arguments to that copy over the socket and ends. The lock is the process's: once
// taken it is never let go by the program, only by the kernel as the process ends, after the last
// of its exit handlers has written what it writes; so no later start becomes the first while this
// one still runs, and a copy that was killed leaves nothing in the way: the next start takes the
// lock and replaces its socket. Two starts that race never both become the first.
class SingleInstance {
public:
    enum class Claim {
        First,      // this process is the session's copy: listen() once the application object exists
        HandedOver, // the copy that runs took the arguments: end now
        Running,    // another copy runs; nothing was handed over
        NoAnswer,   // another copy holds the session but did not take the arguments in time
        Alone,      // no place for the lock (said on standard error): run as if alone
    };

    // `name` names the lock and the socket: the program's name.
    explicit SingleInstance(const QString &name);
    // Removes the socket, when this process was the first: a later start then waits for the lock,
    // which stays held until the process has ended.
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // Before the application object, touching nothing but the lock and the socket. With no
    // arguments to hand over, another copy is only found (Running). A start waits for the copy that
    // runs to take its arguments (its event loop answers), up to 30 s, and stops waiting at a
    // termination signal (NoAnswer).
    Claim claim(const std::optional<QStringList> &handOver);

    // The first copy, on the main thread with the application object made: `received` gets each
    // later start's arguments there, once that start has been told they arrived.
    void listen(std::function<void(const QStringList &)> received);

private:
    // Closes the lock's file of a start that did not take the lock.
    Claim notFirst(Claim claim);
    bool listenOnSocket();

    QString m_name;
    QString m_socketPath;
    int m_lock = -1; // held by the first start; never closed by it
    int m_listening = -1;
    QPointer<QSocketNotifier> m_notifier; // the application's child, ended here when it outlives this
};

} // namespace platform
