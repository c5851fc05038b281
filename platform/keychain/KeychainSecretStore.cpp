#include "platform/keychain/KeychainSecretStore.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QSet>
#include <QThread>

#include <chrono>
#include <future>
#include <memory>

namespace platform {
namespace {

// How long a caller waits for the keychain daemon before treating the call as failed.
constexpr auto kJobTimeout = std::chrono::seconds(15);

struct JobOutcome {
    QKeychain::Error error = QKeychain::OtherError;
    QByteArray data;
};

// The one thread that runs every keychain job of the process.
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
        auto promise = std::make_shared<std::promise<JobOutcome>>();
        std::future<JobOutcome> future = promise->get_future();
        QMetaObject::invokeMethod(m_context, [makeJob, collect, promise]() {
            QKeychain::Job *job = makeJob();
            job->setAutoDelete(true);
            QObject::connect(job, &QKeychain::Job::finished, job, [collect, promise](QKeychain::Job *finished) {
                JobOutcome outcome;
                outcome.error = finished->error();
                collect(finished, outcome);
                promise->set_value(std::move(outcome));
            });
            job->start();
        });
        if (future.wait_for(kJobTimeout) != std::future_status::ready)
            return JobOutcome{};
        return future.get();
    }

    // Starts a job on the keychain thread without waiting for it.
    template <typename MakeJob>
    void start(MakeJob makeJob)
    {
        QMetaObject::invokeMethod(m_context, [makeJob]() {
            QKeychain::Job *job = makeJob();
            job->setAutoDelete(true);
            job->start();
        });
    }

private:
    KeychainThread()
    {
        m_thread.setObjectName(QStringLiteral("keychain"));
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        m_thread.start();
    }
    ~KeychainThread()
    {
        QMetaObject::invokeMethod(m_context, [context = m_context]() { delete context; });
        m_thread.quit();
        m_thread.wait();
    }

    QThread m_thread;
    QObject *m_context = nullptr;
};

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

bool KeychainSecretStore::setData(const QByteArray &data, const QString &key)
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
    return outcome.error == QKeychain::NoError;
}

std::optional<QByteArray> KeychainSecretStore::data(const QString &key)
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
    if (outcome.error != QKeychain::NoError)
        return std::nullopt;
    return outcome.data;
}

void KeychainSecretStore::prepare(const QString &key)
{
    const QString service = m_service;
    KeychainThread::instance().start([service, key]() {
        auto *job = new QKeychain::ReadPasswordJob(service);
        job->setKey(key);
        return job;
    });
}

bool KeychainSecretStore::remove(const QString &key)
{
    const QString service = m_service;
    const JobOutcome outcome = KeychainThread::instance().run(
        [service, key]() {
            auto *job = new QKeychain::DeletePasswordJob(service);
            job->setKey(key);
            return job;
        },
        [](QKeychain::Job *, JobOutcome &) {});
    return outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound;
}

bool KeychainSecretStore::clear()
{
    QSet<QString> keys(m_knownKeys.cbegin(), m_knownKeys.cend());
    {
        QMutexLocker lock(&writtenKeysMutex);
        keys.unite(writtenKeys().value(m_service));
    }
    bool allGone = true;
    for (const QString &key : std::as_const(keys))
        allGone = remove(key) && allGone;
    return allGone;
}

} // namespace platform
