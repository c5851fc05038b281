#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QSocketNotifier;

namespace platform {

// One copy of a program per desktop session, as a phone runs one copy of an app. The first start
// in a session holds a lock and listens on a socket beside it, in the session's own folder: its
// runtime folder ($XDG_RUNTIME_DIR), or without one a private folder in the temporary folder, named
// after the session bus when there is one. A later start hands its arguments to that copy over the
// socket and ends. The lock goes with the process that holds it, so a copy that was killed leaves
// nothing in the way: the next start takes the lock and replaces its socket. Two starts that race
// never both become the first.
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
    // Removes the socket and lets the lock go, when this process was the first.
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
    bool listenOnSocket();

    QString m_name;
    QString m_socketPath;
    int m_lock = -1;
    int m_listening = -1;
    QPointer<QSocketNotifier> m_notifier; // the application's child, ended here when it outlives this
};

} // namespace platform
