#include "app/session/CurrentDevice.h"

#include "app/session/KeychainManager.h"

#include <platform/keychain/KeychainSecretStore.h>

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QSysInfo>
#include <QUuid>

namespace svk {

namespace {
const QString devidKey = QStringLiteral("devid");
const QString vendorKey = QStringLiteral("identifierForVendor");

platform::SecretStore &vendorStore()
{
    const QString name = QCoreApplication::applicationName();
    static platform::KeychainSecretStore store((name.isEmpty() ? QStringLiteral("Solvarkin") : name)
                                                   + QStringLiteral(".vendor"),
                                               {vendorKey});
    return store;
}
} // namespace

QString CurrentDevice::getCurrentDeviceName()
{
    return QSysInfo::machineHostName();
}

QString CurrentDevice::getDeviceVersion()
{
    return QSysInfo::productVersion();
}

QString CurrentDevice::identifierForVendor()
{
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    std::optional<QString> stored = vendorStore().text(vendorKey);
    if (stored && !QUuid::fromString(*stored).isNull())
        return *stored;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    vendorStore().setText(made, vendorKey);
    return made;
}

QString CurrentDevice::getCurrentDeviceUUID()
{
    platform::SecretStore &keychain = KeychainManager::sharedManager();
    if (std::optional<QString> stored = keychain.text(devidKey))
        return *stored;
    const QString identifier = identifierForVendor();
    keychain.setText(identifier, devidKey);
    return identifier;
}

} // namespace svk
