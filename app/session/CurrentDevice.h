#pragma once

#include <QString>

namespace svk {

// The phone as the back end knows it: the device identifier (keychain item "devid"), the name the
// owner gave the machine and the operating-system version.
class CurrentDevice {
public:
    static QString getCurrentDeviceName();
    // The stored identifier; when there is none (or it is not UTF-8), the vendor identifier, stored.
    // When the keychain cannot be read, the vendor identifier, and nothing is written.
    static QString getCurrentDeviceUUID();
    static QString getDeviceVersion();
    // A random UUID made once per installation and kept in the keychain outside the app's own items,
    // so that clearing the app's items does not change it. Read (or made) once per process and the
    // same for the rest of it, kept by the keychain or not; when the keychain cannot be read, one
    // made for this process alone, and the stored one is left as it is.
    static QString identifierForVendor();
};

} // namespace svk
