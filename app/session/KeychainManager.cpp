#include "app/session/KeychainManager.h"

#include <platform/keychain/KeychainSecretStore.h>

#include <QCoreApplication>
#include <QtGlobal>

#include <atomic>

namespace svk {

namespace {
// The service is the application's name, so that every program (and every test executable) keeps
// its own items.
QString serviceName()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Solvarkin") : name;
}

// The app's keychain, which says once in the log when the keychain does not keep what the session
// writes (a desktop without an unlocked keyring): a sign-in then lasts no longer than the process.
// Neither the key nor the value is logged.
class SessionKeychain final : public platform::KeychainSecretStore {
public:
    using KeychainSecretStore::KeychainSecretStore;

    Outcome setData(const QByteArray &data, const QString &key) override
    {
        const Outcome outcome = KeychainSecretStore::setData(data, key);
        if (outcome == Outcome::Failed && !m_saidNotKept.exchange(true))
            qWarning("keychain: no keychain keeps the session's items; the session cannot be kept across starts");
        return outcome;
    }

private:
    std::atomic_bool m_saidNotKept{false};
};

SessionKeychain &keychain()
{
    static SessionKeychain store(serviceName(),
                                 {QStringLiteral("token"), QStringLiteral("csrf-token"), QStringLiteral("devid")});
    return store;
}
} // namespace

platform::SecretStore &KeychainManager::sharedManager()
{
    return keychain();
}

void KeychainManager::prepare()
{
    keychain().prepare(QStringLiteral("token"));
}

} // namespace svk
