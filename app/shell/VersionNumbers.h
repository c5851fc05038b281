#pragma once

#include <QString>

#include <optional>

namespace platform {
class Bundle;
class UserDefaults;
} // namespace platform

namespace svk {

// The app's own version: the short version text of the main bundle's information.
struct AppVersion {
    static std::optional<QString> current();
    static std::optional<QString> current(const platform::Bundle &bundle);
};

// Whether the response-cache database was made for this app version: the stored version
// ("MIGRATE") and the app version must be the same text exactly.
struct DatabaseVersion {
    static bool isCurrent();
    static bool isCurrent(const platform::UserDefaults &defaults, const platform::Bundle &bundle);
};

struct VersionNumber {
    // True when `version` ranks above `other` by semantic-version precedence; false when either
    // text is no semantic version.
    static bool isNewer(const QString &version, const QString &other);
};

} // namespace svk
