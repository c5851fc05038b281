#pragma once

#include <QString>

#include <optional>

namespace svk {

// The phone as the back end knows it: the device identifier (keychain item "devid"), the name the
// owner gave the machine and the operating-system version.
class CurrentDevice {
public:
    static QString getCurrentDeviceName();
    // The stored identifier; when there is none (or it is not UTF-8, or names no device: empty, "."
    // or ".."), the vendor identifier, stored. When the keychain cannot be read, the vendor
    // identifier (this process's own when that cannot be read either), and nothing is written;
    // nor is anything while the vendor identifier cannot be read. Read anew on every call: once
    // the keychain answers again, the stored device is the device.
    static QString getCurrentDeviceUUID();
    // The same, and none where getCurrentDeviceUUID() would name the device by an identifier made
    // for this process: a device the back end may know under the installation's identity.
    static std::optional<QString> installationDeviceUUID();
    // A new device identifier, made as the vendor identifier is (DeviceRegistrations makes one for a
    // registration that cannot go under the installation's device).
    static QString makeDeviceIdentifier();
    static QString getDeviceVersion();
    // A random UUID made once per installation and kept in the keychain outside the app's own items,
    // so that clearing the app's items does not change it. Once read (or stored) the same for the
    // rest of the process. While the keychain cannot be read, an identifier made for this process,
    // never written over the stored one; each call reads again until the keychain answers, and
    // when it then holds none, the process's own is stored.
    static QString identifierForVendor();
    // The same, and none while the keychain cannot be read (where identifierForVendor() gives the
    // process's own): the installation's identity, which alone may be stored as the device.
    static std::optional<QString> installationIdentifier();
    // Whether a stored identifier can name a device in a request's address.
    static bool namesADevice(const QString &identifier);
};

} // namespace svk
