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
        auto error = platform::SecretStore::ReadError::NotFound;
        const std::optional<QString> stored = vendorStore().text(vendorKey, &error);
        if (stored && !QUuid::fromString(*stored).isNull())
            return *stored;
        QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        // A keychain that cannot be read may hold this installation's identifier: it stays, and the
        // one made here lasts as long as the process.
        if (error != platform::SecretStore::ReadError::Unreadable)
            vendorStore().setText(made, vendorKey);
        return made;
    }();
    return identifier;
}

QString CurrentDevice::getCurrentDeviceUUID()
{
    platform::SecretStore &keychain = KeychainManager::sharedManager();
    auto error = platform::SecretStore::ReadError::NotFound;
    if (std::optional<QString> stored = keychain.text(devidKey, &error))
        return *stored;
    const QString identifier = identifierForVendor();
    // The device the back end knows may be stored where the keychain cannot be read just now: it is
    // never written over then.
    if (error != platform::SecretStore::ReadError::Unreadable)
        keychain.setText(identifier, devidKey);
    return identifier;
}

} // namespace svk
