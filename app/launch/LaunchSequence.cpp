#include "app/launch/LaunchSequence.h"

#include "app/session/StoredPreferences.h"
#include "app/shell/VersionNumbers.h"

namespace svk {

bool LaunchSequence::run(LaunchServices &services, platform::UserDefaults &defaults, const platform::Bundle &bundle)
{
    StoredPreferences preferences(defaults);

    services.configureSharedSession(TIMEOUT_INTERVAL, TIMEOUT_INTERVAL);
    services.installSharedUrlCache(URL_CACHE_MEMORY_CAPACITY, URL_CACHE_DISK_CAPACITY);
    if (!defaults.boolForKey(QString::fromLatin1(CACHING_DISABLED)))
        services.registerUrlProtocol();
    services.observeSessionEndings();
    // Signed out, no session owns what the claims store holds: it is emptied before any screen opens.
    if (!services.token())
        services.emptyClaimsStore();

    handleFirstTimeLaunchIfNeeded(services, defaults);

    if (preferences.hasLaunchedPreviously()) {
        if (!DatabaseVersion::isCurrent(defaults, bundle))
            services.migrateDatabase();
        if (!preferences.hasDeletedOldPublicData()) {
            services.deleteOldPublicData();
            preferences.setHasDeletedOldPublicData();
        }
    }

    if (services.token()) {
        services.restoreUser(preferences.getUserModel());
        services.setLoggedInCookie(services.isLoggedIn());
    }
    services.setOSVersionInCookie();
    services.prepareLocationManager();
    preferences.setHasLaunchedPreviously();
    return true;
}

void LaunchSequence::handleFirstTimeLaunchIfNeeded(LaunchServices &services, platform::UserDefaults &defaults)
{
    if (StoredPreferences(defaults).hasLaunchedPreviously())
        return;
    if (!services.token())
        return;
    services.unregisterDevice();
}

} // namespace svk
