#include "platform/keychain/KeychainSecretStore.h"

#include "platform/keychain/KeychainThread.h"
#include "platform/keychain/SecretServiceLocks.h"

#include <qt6keychain/keychain.h>

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace platform {
namespace {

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

// A read of the item `key` of `service`.
KeychainJob::Make readOf(const QString &service, const QString &key)
{
    return [service, key]() -> QKeychain::Job * {
        auto *job = new QKeychain::ReadPasswordJob(service);
        job->setKey(key);
        return job;
    };
}

// The keychain library answers for an item of a collection it may not open as for one that is not
// there: an absent item (with `orDone`, a removal done) is taken as such only once the Secret
// Service says so. Else the answer is a refusal.
KeychainJob::Confirm confirmNotFound(const QString &service, const QString &key, bool orDone = false)
{
    return [service, key, orDone](JobOutcome outcome, std::function<void(JobOutcome)> done) {
        if (outcome.error != QKeychain::EntryNotFound && !(orDone && outcome.error == QKeychain::NoError)) {
            done(std::move(outcome));
            return;
        }
        SecretServiceLocks::mayHoldItem(service, key, [outcome, done](bool mayHold) mutable {
            if (mayHold)
                outcome.error = QKeychain::AccessDenied;
            done(std::move(outcome));
        });
    };
}

// Keys written through any store of a service in this process, so that clear() reaches them.
QMutex writtenKeysMutex;
QHash<QString, QSet<QString>> &writtenKeys()
{
    static QHash<QString, QSet<QString>> keys;
    return keys;
}

QMutex afterChangeMutex;
std::function<void()> &afterChange()
{
    static std::function<void()> changed;
    return changed;
}

// A change the keychain carried out: heard by a test that asked.
SecretStore::Outcome changed(SecretStore::Outcome outcome)
{
    if (outcome == SecretStore::Outcome::Done) {
        std::function<void()> hook;
        {
            QMutexLocker lock(&afterChangeMutex);
            hook = afterChange();
        }
        if (hook)
            hook();
    }
    return outcome;
}

} // namespace

void KeychainSecretStore::setAfterChangeForTesting(std::function<void()> hook)
{
    QMutexLocker lock(&afterChangeMutex);
    afterChange() = std::move(hook);
}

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
    KeychainJob job;
    job.make = [service = m_service, key, data]() -> QKeychain::Job * {
        auto *write = new QKeychain::WritePasswordJob(service);
        write->setKey(key);
        write->setBinaryData(data);
        return write;
    };
    job.probe = readOf(m_service, key);
    const JobOutcome outcome = KeychainThread::instance().run(job);
    return changed(outcomeOf(outcome, outcome.error == QKeychain::NoError));
}

std::optional<QByteArray> KeychainSecretStore::data(const QString &key, ReadError *error)
{
    KeychainJob job;
    job.make = readOf(m_service, key);
    job.probe = job.make;
    job.collect = [](QKeychain::Job *read, JobOutcome &outcome) {
        if (read->error() == QKeychain::NoError)
            outcome.data = static_cast<QKeychain::ReadPasswordJob *>(read)->binaryData();
    };
    // The keychain library answers for an item of a collection it may not open as for one that is
    // not there: an absent item is taken as such only once the Secret Service says so.
    job.confirm = confirmNotFound(m_service, key);
    const JobOutcome outcome = KeychainThread::instance().run(job);
    const bool answered = outcome.ending == JobOutcome::Ending::Answered;
    if (answered && outcome.error == QKeychain::NoError)
        return outcome.data;
    if (error)
        *error = answered && outcome.error == QKeychain::EntryNotFound ? ReadError::NotFound : ReadError::Unreadable;
    return std::nullopt;
}

void KeychainSecretStore::whenAnsweringAgain(std::function<void()> heard)
{
    KeychainThread::instance().whenAnsweringAgain(std::move(heard));
}

bool KeychainSecretStore::endHasBegun()
{
    return KeychainThread::endHasBegun();
}

bool KeychainSecretStore::prepare(const QString &key)
{
    return KeychainThread::instance().start(readOf(m_service, key));
}

SecretStore::Outcome KeychainSecretStore::remove(const QString &key)
{
    KeychainJob job;
    job.make = [service = m_service, key]() -> QKeychain::Job * {
        auto *removal = new QKeychain::DeletePasswordJob(service);
        removal->setKey(key);
        return removal;
    };
    // The library says a removal is done, or found nothing, also when it left an item of a locked
    // collection alone: it is done once the Secret Service holds no such item.
    job.confirm = confirmNotFound(m_service, key, true);
    job.probe = readOf(m_service, key);
    const JobOutcome outcome = KeychainThread::instance().run(job);
    return changed(outcomeOf(outcome, outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound));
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
