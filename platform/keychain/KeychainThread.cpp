#include "platform/keychain/KeychainThread.h"

#include "platform/core/TerminationSignals.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDeadlineTimer>
#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <optional>
#include <utility>

#include <dlfcn.h>

namespace platform {

// A job's outcome, handed from the keychain thread to the caller that waits for it.
struct PendingJob {
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<JobOutcome> outcome; // under mutex: set once, by the job or by the application's end
    bool abandoned = false;            // under KeychainThread::m_mutex: its caller had no answer in time

    void end(JobOutcome value)
    {
        {
            std::lock_guard lock(mutex);
            if (outcome)
                return;
            outcome = std::move(value);
        }
        ended.notify_all();
    }
};

namespace {
// A test's limit of a caller's wait, in milliseconds; 0: kJobTimeout.
std::atomic<qint64> testJobTimeoutMs{0};
} // namespace

void KeychainThread::setJobTimeoutForTesting(std::optional<std::chrono::milliseconds> limit)
{
    testJobTimeoutMs = limit ? std::max<qint64>(1, limit->count()) : 0;
}

std::chrono::steady_clock::duration KeychainThread::jobTimeout()
{
    const qint64 test = testJobTimeoutMs.load();
    return test > 0 ? std::chrono::steady_clock::duration(std::chrono::milliseconds(test))
                    : std::chrono::steady_clock::duration(kJobTimeout);
}

KeychainThread &KeychainThread::instance()
{
    static KeychainThread thread;
    return thread;
}

KeychainThread::KeychainThread()
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("keychain"));
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    m_thread->start();
    // Run as the application object begins to go, before it waits for the global queues.
    qAddPostRoutine(&KeychainThread::applicationEnds);
}

KeychainThread::~KeychainThread()
{
    // Without an application object ever made, the thread ran no job and ends at once; one that
    // did not end at the application's end is not waited for again.
    if (stop(QDeadlineTimer(kThreadEnd)))
        delete m_thread;
}

bool KeychainThread::stop(QDeadlineTimer deadline)
{
    if (m_thread->isFinished())
        return true;
    if (m_stopTimedOut)
        return false;
    QObject *context = nullptr;
    {
        std::lock_guard lock(m_mutex);
        std::swap(context, m_context);
    }
    if (context)
        QMetaObject::invokeMethod(context, [context]() { delete context; });
    m_thread->quit();
    if (m_thread->wait(deadline))
        return true;
    m_stopTimedOut = true;
    qWarning("keychain: the keychain thread did not end within %d ms; it is left to end with the process", kThreadEnd);
    return false;
}

bool KeychainThread::closed() const
{
    return m_applicationEnding || !QCoreApplication::instance();
}

JobOutcome KeychainThread::run(const KeychainJob &job)
{
    auto pending = std::make_shared<PendingJob>();
    {
        // Posted under the lock, so that no job is posted once the application's end has answered
        // the callers waiting.
        std::lock_guard lock(m_mutex);
        if (closed() || m_silent)
            return JobOutcome{};
        watchQuit();
        m_waiting.insert(pending);
        QMetaObject::invokeMethod(m_context, [this, job, pending]() {
            startJob(job, [this, probe = job.probe, pending](bool inTime, JobOutcome outcome) {
                bool late = !inTime;
                {
                    std::lock_guard lock(m_mutex);
                    pending->end(std::move(outcome));
                    late = late || pending->abandoned;
                }
                jobEnded(!late, false, probe);
            });
        });
    }
    JobOutcome outcome;
    outcome.ending = JobOutcome::Ending::Abandoned;
    bool answered = false;
    bool cutBySignal = false;
    {
        std::unique_lock lock(pending->mutex);
        // A termination signal, or the application's own quit, shortens the wait to a grace: the
        // main thread may be the one waiting, and the program is to end within seconds whatever
        // the keyring does, while a keyring that answers still reads, writes and removes for the
        // app's end. Neither wakes this wait, so it looks for them every kSignalLook.
        const auto started = std::chrono::steady_clock::now();
        std::optional<std::chrono::steady_clock::time_point> graceEnd;
        while (!pending->outcome) {
            const auto now = std::chrono::steady_clock::now();
            const auto limit = started + jobTimeout();
            if (!graceEnd && (terminationSignalled() || m_quitting.load())) {
                graceEnd = now + (m_endUnanswered.load() ? std::chrono::steady_clock::duration::zero()
                                                         : std::chrono::steady_clock::duration(kSignalGrace));
            }
            cutBySignal = graceEnd && *graceEnd < limit;
            const auto deadline = cutBySignal ? *graceEnd : limit;
            if (now >= deadline)
                break;
            pending->ended.wait_until(lock, std::min(deadline, now + kSignalLook));
        }
        answered = pending->outcome.has_value();
        if (answered)
            outcome = *pending->outcome;
    }
    std::lock_guard lock(m_mutex);
    if (!answered) {
        // Under m_mutex, as the job's end: either it has ended by now, or its end finds it abandoned.
        std::lock_guard ending(pending->mutex);
        if (pending->outcome) {
            outcome = *pending->outcome;
        } else if (!m_applicationEnding) {
            pending->abandoned = true;
            // A wait the signal cut short says only that the keyring did not answer within the
            // grace: the end's later calls do not wait for it, and nothing is refused.
            if (cutBySignal)
                m_endUnanswered = true;
            else
                m_silent = true;
        }
    }
    m_waiting.erase(pending);
    return outcome;
}

void KeychainThread::watchQuit()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (m_quitWatched == application)
        return;
    m_quitWatched = application;
    QObject::connect(application, &QCoreApplication::aboutToQuit, application, [this] { m_quitting = true; });
}

bool KeychainThread::endHasBegun()
{
    return terminationSignalled() || instance().m_quitting.load();
}

bool KeychainThread::start(const KeychainJob::Make &make)
{
    std::lock_guard lock(m_mutex);
    if (closed() || m_silent)
        return false;
    watchQuit();
    QMetaObject::invokeMethod(m_context, [this, make]() {
        KeychainJob job;
        job.make = make;
        startJob(job, [this](bool inTime, JobOutcome) { jobEnded(inTime, false, {}); });
    });
    return true;
}

void KeychainThread::startJob(const KeychainJob &job, std::function<void(bool, JobOutcome)> ended)
{
    const auto started = std::chrono::steady_clock::now();
    QKeychain::Job *keychainJob = job.make();
    keychainJob->setAutoDelete(true);
    QObject::connect(keychainJob, &QKeychain::Job::finished, keychainJob,
                     [this, collect = job.collect, confirm = job.confirm, ended, started](QKeychain::Job *finished) {
                         // Before anyone hears of the first answer: a service that leaves the bus
                         // after it is heard of.
                         watchService();
                         JobOutcome outcome;
                         outcome.ending = JobOutcome::Ending::Answered;
                         outcome.error = finished->error();
                         if (collect)
                             collect(finished, outcome);
                         auto handOver = [ended, started](JobOutcome confirmed) {
                             ended(std::chrono::steady_clock::now() - started < jobTimeout(), std::move(confirmed));
                         };
                         if (confirm)
                             confirm(std::move(outcome), handOver);
                         else
                             handOver(std::move(outcome));
                     });
    keychainJob->start();
}

void KeychainThread::jobEnded(bool inTime, bool probe, const KeychainJob::Make &probeJob)
{
    if (inTime) {
        bool wasSilent = false;
        {
            std::lock_guard lock(m_mutex);
            if (probe)
                m_probing = false;
            wasSilent = std::exchange(m_silent, false);
            m_endUnanswered = false;
        }
        // What the keychain refused while it was silent may be made now.
        if (wasSilent)
            tellAnsweringAgain();
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        if (probe)
            m_probing = false;
        if (!m_silent || m_probing || closed() || !probeJob)
            return;
        m_probing = true;
    }
    KeychainJob again;
    again.make = probeJob;
    startJob(again, [this, probeJob](bool answered, JobOutcome) { jobEnded(answered, true, probeJob); });
}

void KeychainThread::whenAnsweringAgain(std::function<void()> heard)
{
    std::lock_guard lock(m_mutex);
    m_answeringHeard.push_back(std::move(heard));
}

void KeychainThread::tellAnsweringAgain()
{
    std::vector<std::function<void()>> heard;
    {
        std::lock_guard lock(m_mutex);
        heard = m_answeringHeard;
    }
    for (const auto &tell : heard)
        tell();
}

void KeychainThread::watchService()
{
    // Only once a job has ended: the session bus answers then (one that does not would hold this
    // thread while its connection is made).
    if (m_serviceWatcher)
        return;
    {
        std::lock_guard lock(m_mutex);
        if (closed())
            return;
    }
    const QString secrets = QStringLiteral("org.freedesktop.secrets");
    QDBusConnection bus = QDBusConnection::sessionBus();
    m_serviceWatcher = new QDBusServiceWatcher(secrets, bus, QDBusServiceWatcher::WatchForOwnerChange, m_context);
    // Only a service that went and came back leaves the keychain library with a connection to the
    // one that went: one that comes for the first time (started on demand) is reached as it is.
    QObject::connect(m_serviceWatcher, &QDBusServiceWatcher::serviceOwnerChanged, m_serviceWatcher,
                     [this](const QString &, const QString &oldOwner, const QString &newOwner) {
                         if (!oldOwner.isEmpty())
                             m_serviceWent = true;
                         if (!newOwner.isEmpty() && std::exchange(m_serviceWent, false))
                             serviceReturned();
                     });
    // Asked after the watch was set up, so the bus has it in place by the answer; a service gone
    // since the job's answer is one that went.
    if (bus.isConnected() && bus.interface() && !bus.interface()->isServiceRegistered(secrets).value())
        m_serviceWent = true;
}

void KeychainThread::serviceReturned()
{
    // The keychain library's Secret Service backend (libsecret, which it loads itself) keeps its
    // proxy of the service and the session it opened there for the process: against a service
    // started again, every job fails for want of that session. Dropped, the next job opens one with
    // the new service. Only when the library has it loaded (the reference taken here goes at once).
    if (void *library = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_NOLOAD)) {
        if (auto disconnect = reinterpret_cast<void (*)()>(dlsym(library, "secret_service_disconnect")))
            disconnect();
        dlclose(library);
    }
    {
        std::lock_guard lock(m_mutex);
        m_silent = false;
    }
    tellAnsweringAgain();
}

void KeychainThread::applicationEnds()
{
    KeychainThread &self = instance();
    std::set<std::shared_ptr<PendingJob>> waiting;
    {
        std::lock_guard lock(self.m_mutex);
        self.m_applicationEnding = true;
        waiting.swap(self.m_waiting);
    }
    JobOutcome abandoned;
    abandoned.ending = JobOutcome::Ending::Abandoned;
    for (const auto &pending : waiting)
        pending->end(abandoned);
    // No job is posted any more. The thread ends now, while the session bus's connection still
    // lives: its objects (the keychain library's jobs, the Secret Service's pending replies) go on
    // their thread as it finishes. Left to the exit handlers, the thread would run on while the
    // bus's connection, made after it, is destroyed before it.
    self.stop(QDeadlineTimer(kThreadEnd));
}

} // namespace platform
