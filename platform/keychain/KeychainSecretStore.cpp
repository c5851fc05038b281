#include "platform/keychain/KeychainSecretStore.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QSet>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace platform {
namespace {

// How long a caller waits for the keychain daemon before it stops waiting (the job goes on).
constexpr auto kJobTimeout = std::chrono::seconds(15);

struct JobOutcome {
    enum class Ending {
        NotStarted, // refused before it was posted: the keychain is closed, nothing was done
        Answered,   // the job ended, with `error`
        Abandoned,  // the caller stopped waiting while the job was under way (the application went,
                    // or no answer in time): what it did is not known
    };
    Ending ending = Ending::NotStarted;
    QKeychain::Error error = QKeychain::OtherError;
    QByteArray data;
};

// A job's outcome, handed from the keychain thread to the caller that waits for it.
struct PendingJob {
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<JobOutcome> outcome; // under mutex: set once, by the job or by the application's end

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

// The one thread that runs every keychain job of the process.
//
// The keychain library's jobs need the application object: they run event loops of their own,
// which refuse to run without one. Once the application object has begun to go (its destructor
// waits for the global queues' threads, one of which may wait here), a job started then never
// ends. So from then on every job waiting is abandoned, and every job asked for is refused, for
// the rest of the process.
class KeychainThread {
public:
    static KeychainThread &instance()
    {
        static KeychainThread thread;
        return thread;
    }

    // Runs `makeJob` on the keychain thread, starts the job and waits for its end.
    template <typename MakeJob, typename Collect>
    JobOutcome run(MakeJob makeJob, Collect collect)
    {
        auto pending = std::make_shared<PendingJob>();
        {
            // Posted under the lock, so that no job is posted once the application's end has
            // answered the callers waiting.
            std::lock_guard lock(m_mutex);
            if (closed())
                return JobOutcome{};
            m_waiting.insert(pending);
            QMetaObject::invokeMethod(m_context, [makeJob, collect, pending]() {
                QKeychain::Job *job = makeJob();
                job->setAutoDelete(true);
                QObject::connect(job, &QKeychain::Job::finished, job, [collect, pending](QKeychain::Job *finished) {
                    JobOutcome outcome;
                    outcome.ending = JobOutcome::Ending::Answered;
                    outcome.error = finished->error();
                    collect(finished, outcome);
                    pending->end(std::move(outcome));
                });
                job->start();
            });
        }
        JobOutcome outcome;
        outcome.ending = JobOutcome::Ending::Abandoned;
        {
            std::unique_lock lock(pending->mutex);
            if (pending->ended.wait_for(lock, kJobTimeout, [&] { return pending->outcome.has_value(); }))
                outcome = *pending->outcome;
        }
        std::lock_guard lock(m_mutex);
        m_waiting.erase(pending);
        return outcome;
    }

    // Starts a job on the keychain thread without waiting for it; none (false) once the keychain
    // is closed.
    template <typename MakeJob>
    bool start(MakeJob makeJob)
    {
        std::lock_guard lock(m_mutex);
        if (closed())
            return false;
        QMetaObject::invokeMethod(m_context, [makeJob]() {
            QKeychain::Job *job = makeJob();
            job->setAutoDelete(true);
            job->start();
        });
        return true;
    }

private:
    KeychainThread()
    {
        m_thread.setObjectName(QStringLiteral("keychain"));
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        m_thread.start();
        // Run as the application object begins to go, before it waits for the global queues.
        qAddPostRoutine(&KeychainThread::applicationEnds);
    }
    ~KeychainThread()
    {
        QMetaObject::invokeMethod(m_context, [context = m_context]() { delete context; });
        m_thread.quit();
        m_thread.wait();
    }

    // Under m_mutex. Without an application object no job could end: before the first one is
    // made, and after one has begun to go (which closes the keychain for good).
    bool closed() const { return m_applicationEnding || !QCoreApplication::instance(); }

    static void applicationEnds()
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
    }

    QThread m_thread;
    QObject *m_context = nullptr;
    std::mutex m_mutex;
    bool m_applicationEnding = false;                  // under m_mutex
    std::set<std::shared_ptr<PendingJob>> m_waiting;   // under m_mutex
};

// A write's or a removal's outcome; `done` tells which answers of the keychain mean it is done.
SecretStore::Outcome outcomeOf(const JobOutcome &job, bool done)
{
    switch (job.ending) {
    case JobOutcome::Ending::NotStarted:
        return SecretStore::Outcome::Failed;
    case JobOutcome::Ending::Abandoned:
        return SecretStore::Outcome::Unknown;
    case JobOutcome::Ending::Answered:
        break;
    }
    return done ? SecretStore::Outcome::Done : SecretStore::Outcome::Failed;
}

// Keys written through any store of a service in this process, so that clear() reaches them.
QMutex writtenKeysMutex;
QHash<QString, QSet<QString>> &writtenKeys()
{
    static QHash<QString, QSet<QString>> keys;
    return keys;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service, QStringList knownKeys)
    : m_service(std::move(service))
    , m_knownKeys(std::move(knownKeys))
{
}

SecretStore::Outcome KeychainSecretStore::setData(const QByteArray &data, const QString &key)
{
    {
        QMutexLocker lock(&writtenKeysMutex);
        writtenKeys()[m_service].insert(key);
    }
    const QString service = m_service;
    const JobOutcome outcome = KeychainThread::instance().run(
        [service, key, data]() {
            auto *job = new QKeychain::WritePasswordJob(service);
            job->setKey(key);
            job->setBinaryData(data);
            return job;
        },
        [](QKeychain::Job *, JobOutcome &) {});
    return outcomeOf(outcome, outcome.error == QKeychain::NoError);
}

std::optional<QByteArray> KeychainSecretStore::data(const QString &key, ReadError *error)
{
    const QString service = m_service;
    const JobOutcome outcome = KeychainThread::instance().run(
        [service, key]() {
            auto *job = new QKeychain::ReadPasswordJob(service);
            job->setKey(key);
            return job;
        },
        [](QKeychain::Job *job, JobOutcome &outcome) {
            if (job->error() == QKeychain::NoError)
                outcome.data = static_cast<QKeychain::ReadPasswordJob *>(job)->binaryData();
        });
    const bool answered = outcome.ending == JobOutcome::Ending::Answered;
    if (answered && outcome.error == QKeychain::NoError)
        return outcome.data;
    if (error)
        *error = answered && outcome.error == QKeychain::EntryNotFound ? ReadError::NotFound : ReadError::Unreadable;
    return std::nullopt;
}

bool KeychainSecretStore::prepare(const QString &key)
{
    const QString service = m_service;
    return KeychainThread::instance().start([service, key]() {
        auto *job = new QKeychain::ReadPasswordJob(service);
        job->setKey(key);
        return job;
    });
}

SecretStore::Outcome KeychainSecretStore::remove(const QString &key)
{
    const QString service = m_service;
    const JobOutcome outcome = KeychainThread::instance().run(
        [service, key]() {
            auto *job = new QKeychain::DeletePasswordJob(service);
            job->setKey(key);
            return job;
        },
        [](QKeychain::Job *, JobOutcome &) {});
    return outcomeOf(outcome, outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound);
}

SecretStore::Outcome KeychainSecretStore::clear()
{
    QSet<QString> keys(m_knownKeys.cbegin(), m_knownKeys.cend());
    {
        QMutexLocker lock(&writtenKeysMutex);
        keys.unite(writtenKeys().value(m_service));
    }
    bool failed = false;
    bool unknown = false;
    for (const QString &key : std::as_const(keys)) {
        const Outcome removed = remove(key);
        failed = failed || removed == Outcome::Failed;
        unknown = unknown || removed == Outcome::Unknown;
    }
    return failed ? Outcome::Failed : unknown ? Outcome::Unknown : Outcome::Done;
}

} // namespace platform
