#include "app/session/CurrentDevice.h"

#include "app/session/KeychainManager.h"

#include <platform/keychain/KeychainSecretStore.h>

#include <QCoreApplication>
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
    // Read or made once, then the same for the life of the process, as the platform's own is: where
    // the keychain keeps nothing (no keyring, or a locked one), the device identifier falls back to
    // this on every call, and a registration and its removal must name the same device.
    static const QString identifier = [] {
        std::optional<QString> stored = vendorStore().text(vendorKey);
        if (stored && !QUuid::fromString(*stored).isNull())
            return *stored;
        QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        vendorStore().setText(made, vendorKey);
        return made;
    }();
    return identifier;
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
