#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

class QDBusServiceWatcher;

namespace platform {

// How a keychain job ended, as its caller hears of it.
struct JobOutcome {
    enum class Ending {
        NotStarted, // refused before it was posted: the keychain is closed or does not answer, nothing
                    // was done
        Answered,   // the job ended, with `error`
        Abandoned,  // the caller stopped waiting while the job was under way (the application went,
                    // or no answer in time): what it did is not known
    };
    Ending ending = Ending::NotStarted;
    QKeychain::Error error = QKeychain::OtherError;
    QByteArray data;
};

// One keychain job as a caller asks for it. The functions run on the keychain thread.
struct KeychainJob {
    using Make = std::function<QKeychain::Job *()>;
    // Makes the job.
    Make make;
    // Takes what the caller needs of the ended job into the outcome (a read's bytes); may be empty.
    std::function<void(QKeychain::Job *, JobOutcome &)> collect;
    // Runs after the job's end and before the caller hears of it, and hands the outcome on, changed
    // or not, to `done`, at once or later on the keychain thread; may be empty.
    using Confirm = std::function<void(JobOutcome, std::function<void(JobOutcome)> done)>;
    Confirm confirm;
    // Makes a read of the same item: once the keychain has left a caller without an answer, it is
    // asked again in the background with this, until it answers (see KeychainThread).
    Make probe;
};

struct PendingJob;

// The one thread that runs every keychain job of the process.
//
// The keychain library's jobs need the application object: they run event loops of their own,
// which refuse to run without one. Once the application object has begun to go (its destructor
// waits for the global queues' threads, one of which may wait here), a job started then never
// ends. So from then on every job waiting is abandoned, and every job asked for is refused, for
// the rest of the process, and the thread ends, while the session bus's connection still lives. A
// thread that has not ended within kThreadEnd then (its event loop held by a job) is said so in the
// log and left to end with the process: nothing waits for it again, the exit handlers included.
//
// The keychain library runs its jobs one after another, so a keychain that does not answer one
// (a hung daemon, an unlock prompt nobody answers) holds every later one too. Once a caller has
// stopped waiting for an answer, the keychain is silent: every call is refused at once, without a
// job, until one of its jobs has answered within the time limit. When the job that went unanswered
// ends late, a read of the same item is started in the background, and again after each one that
// ends late; the first that ends in time opens the keychain again.
//
// A Secret Service that comes on the session bus again (its daemon started again under the process)
// opens the keychain again too: the keychain library's connection to the one that went, which it
// keeps for the process and which answers every later job with an error, is dropped first, so the
// next job reaches the new one. Whoever asked (whenAnsweringAgain()) hears of either: a silent
// keychain answering in time again, and a service come back.
class KeychainThread {
public:
    // How long a caller waits for the keychain before it stops waiting (the job goes on).
    static constexpr auto kJobTimeout = std::chrono::seconds(15);
    // How often a waiting caller looks whether a termination signal has come, which shortens its wait.
    static constexpr auto kSignalLook = std::chrono::milliseconds(100);
    // How long a caller waits for the keychain once a termination signal has come, or the
    // application's event loop has quit (its window closed): a keychain that answers does the
    // app's end's work within it, one that does not holds the end no longer.
    static constexpr auto kSignalGrace = std::chrono::seconds(2);
    // How long the application's end waits for the keychain thread to end.
    static constexpr int kThreadEnd = 2000; // ms

    static KeychainThread &instance();

    // Tests: another limit than kJobTimeout for every wait from now on, the waits under way included
    // (a waiting caller looks at it every kSignalLook); none: kJobTimeout again.
    static void setJobTimeoutForTesting(std::optional<std::chrono::milliseconds> limit);

    // Starts the job on the keychain thread and waits for its end, at most kJobTimeout. Once a
    // termination signal has come, or the application has quit (QCoreApplication::aboutToQuit),
    // at most kSignalGrace from then on, and not at all once a wait after that has gone
    // unanswered; such a wait does not make the keychain silent.
    JobOutcome run(const KeychainJob &job);
    // Whether the app's end has begun: a termination signal has come, or the application's event
    // loop has quit. A caller's wait is a grace from then on, and the keychain closes as the
    // application object goes, so work left to later (a global queue) would find it closed.
    static bool endHasBegun();
    // Starts a job on the keychain thread without waiting for it; none (false) when the keychain is
    // closed or silent.
    bool start(const KeychainJob::Make &make);
    // `heard` runs on the keychain thread each time the keychain can reach the keyring again after
    // it could not: a silent keychain whose job ended in time, or the Secret Service come on the
    // session bus again (once the keychain can reach it). It must not wait for the keychain.
    void whenAnsweringAgain(std::function<void()> heard);

private:
    KeychainThread();
    ~KeychainThread();

    // Under m_mutex. Without an application object no job could end: before the first one is
    // made, and after one has begun to go (which closes the keychain for good).
    bool closed() const;
    // On the keychain thread: starts `make`'s job; `ended` hears whether it ended within the time
    // limit, after `confirm`, with its outcome.
    void startJob(const KeychainJob &job, std::function<void(bool inTime, JobOutcome)> ended);
    // On the keychain thread, when a job ended: `inTime` opens a silent keychain, a late end asks
    // again in the background.
    void jobEnded(bool inTime, bool probe, const KeychainJob::Make &probeJob);
    // On the keychain thread, as the first job ends, before anyone hears of it: hears from then on
    // when the Secret Service leaves the bus and comes on it again.
    void watchService();
    // On the keychain thread: the Secret Service has come on the bus again.
    void serviceReturned();
    // On the keychain thread: tells whoever asked that the keychain answers again.
    void tellAnsweringAgain();
    // The limit of a caller's wait: kJobTimeout, or a test's.
    static std::chrono::steady_clock::duration jobTimeout();
    static void applicationEnds();
    // Under m_mutex, with the keychain open: hears when the application object quits.
    void watchQuit();
    // Ends the thread's event loop and waits for the thread until `deadline`; true when it ended.
    // Once a stop has timed out, it does not wait again.
    bool stop(QDeadlineTimer deadline);

    // Not destroyed while it runs (a thread that did not end in time is left to the process's end).
    QThread *m_thread = nullptr;
    bool m_stopTimedOut = false; // a stop did not see the thread end in time (the caller's thread)
    QObject *m_context = nullptr;
    std::mutex m_mutex;
    bool m_applicationEnding = false;               // under m_mutex
    bool m_silent = false;                          // under m_mutex: a caller went without an answer
    bool m_probing = false;                         // under m_mutex: a background read is under way
    QCoreApplication *m_quitWatched = nullptr; // under m_mutex: the application watchQuit() heard
    std::atomic_bool m_quitting{false};        // the application's event loop has quit
    // A wait after a termination signal had no answer; written under m_mutex, read by waiting
    // callers, which hold their job's lock and so may not take m_mutex.
    std::atomic_bool m_endUnanswered{false};
    std::set<std::shared_ptr<PendingJob>> m_waiting; // under m_mutex
    QDBusServiceWatcher *m_serviceWatcher = nullptr; // on the keychain thread, a child of m_context
    bool m_serviceWent = false;                      // on the keychain thread: the service left the bus
    std::vector<std::function<void()>> m_answeringHeard; // under m_mutex
};

} // namespace platform
