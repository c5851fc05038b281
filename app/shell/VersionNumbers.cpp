/*
 * Reads the app's version from its bundle and answers two questions: whether the version stored in
 * the user defaults is the app's, and whether one version is newer than another. The first
 * compares text, the second parsed versions.
 */
#include "app/shell/VersionNumbers.h"

#include "app/shell/Constants.h"
#include "app/shell/SemanticVersion.h"

#include <platform/bundle/Bundle.h>
#include <platform/defaults/UserDefaults.h>

namespace svk {

namespace {
const QString shortVersionKey = QStringLiteral("CFBundleShortVersionString");
}

std::optional<QString> AppVersion::current()
{
    return current(platform::Bundle::main());
}

std::optional<QString> AppVersion::current(const platform::Bundle &bundle)
{
    return bundle.infoString(shortVersionKey);
}

bool DatabaseVersion::isCurrent()
{
    return isCurrent(platform::UserDefaults::standard(), platform::Bundle::main());
}

bool DatabaseVersion::isCurrent(const platform::UserDefaults &defaults, const platform::Bundle &bundle)
{
    const auto stored = defaults.stringForKey(QString::fromLatin1(Constants::UserDefaultsKeys::MIGRATE));
    if (!stored)
        return false;
    const auto appVersion = AppVersion::current(bundle);
    if (!appVersion)
        return false;
    // Exact text, not precedence: a stored "1.2" does not match "1.2.0", nor does a newer stored
    // version count as current.
    return *stored == *appVersion;
}

bool VersionNumber::isNewer(const QString &version, const QString &other)
{
    const auto left = SemanticVersion::parse(version);
    const auto right = SemanticVersion::parse(other);
    // A text that does not parse makes the answer false whichever side it is on.
    return left && right && *left > *right;
}

} // namespace svk
