#include "app/session/CurrentDevice.h"

#include "app/session/KeychainManager.h"

#include <platform/keychain/KeychainSecretStore.h>

#include <QCoreApplication>
#include <QSysInfo>
#include <QUuid>

#include <mutex>
#include <optional>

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

// The identifier this process names the device by while the keychain cannot be read; stored as the
// installation's when the keychain, read again, holds none.
const QString &processIdentifier()
{
    static const QString made = CurrentDevice::makeDeviceIdentifier();
    return made;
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
    return installationIdentifier().value_or(processIdentifier());
}

std::optional<QString> CurrentDevice::installationIdentifier()
{
    // Read (or stored) once, then the same for the life of the process, as the platform's own is.
    static std::mutex mutex;
    static std::optional<QString> known;
    {
        std::lock_guard lock(mutex);
        if (known)
            return known;
    }
    auto error = platform::SecretStore::ReadError::NotFound;
    std::optional<QString> stored = vendorStore().text(vendorKey, &error);
    if (!stored || QUuid::fromString(*stored).isNull()) {
        // A keychain that cannot be read may hold this installation's identifier: it stays, and
        // the next call reads again.
        if (error == platform::SecretStore::ReadError::Unreadable)
            return std::nullopt;
        // None stored: this process's own becomes the installation's.
        stored = processIdentifier();
        vendorStore().setText(*stored, vendorKey);
    }
    std::lock_guard lock(mutex);
    if (!known)
        known = stored;
    return known;
}

bool CurrentDevice::namesADevice(const QString &identifier)
{
    // A path segment of its own in the registration's and the removal's address: an empty one, "."
    // or ".." would name the collection of devices or a folder above it.
    return !identifier.isEmpty() && identifier != QLatin1String(".") && identifier != QLatin1String("..");
}

QString CurrentDevice::getCurrentDeviceUUID()
{
    return installationDeviceUUID().value_or(processIdentifier());
}

QString CurrentDevice::makeDeviceIdentifier()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QString> CurrentDevice::installationDeviceUUID()
{
    platform::SecretStore &keychain = KeychainManager::sharedManager();
    auto error = platform::SecretStore::ReadError::NotFound;
    if (std::optional<QString> stored = keychain.text(devidKey, &error); stored && namesADevice(*stored))
        return stored;
    const std::optional<QString> installation = installationIdentifier();
    // The device the back end knows may be stored where the keychain cannot be read just now: it is
    // never written over then, and only the installation's identity is ever stored as the device,
    // never one made for this process while the installation's cannot be read.
    if (installation && error != platform::SecretStore::ReadError::Unreadable)
        keychain.setText(*installation, devidKey);
    return installation;
}

} // namespace svk
