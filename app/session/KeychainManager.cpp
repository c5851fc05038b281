#include "app/session/KeychainManager.h"

#include <platform/keychain/KeychainSecretStore.h>

#include <QCoreApplication>

namespace svk {

namespace {
// The service is the application's name, so that every program (and every test executable) keeps
// its own items.
QString serviceName()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Solvarkin") : name;
}


platform::KeychainSecretStore &keychain()
{
    static platform::KeychainSecretStore store(
        serviceName(), {QStringLiteral("token"), QStringLiteral("csrf-token"), QStringLiteral("devid")});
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
