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
    // Signed out, no session owns what the claims store and the signed-in deck's file hold: they go
    // before any screen reads them. Only a token known absent says so: a keychain that cannot answer
    // now (a locked keyring whose prompt nobody answers, a daemon not up yet) says nothing of the
    // customer, whose stores stay.
    auto tokenState = TokenStore::State::NotKnown;
    services.token(&tokenState);
    if (tokenState == TokenStore::State::Absent) {
        services.emptyClaimsStore();
        services.deleteSignedInDeckFile();
    }

    handleFirstTimeLaunchIfNeeded(services, defaults);

    if (preferences.hasLaunchedPreviously()) {
        if (!DatabaseVersion::isCurrent(defaults, bundle))
            services.migrateDatabase();
        if (!preferences.hasDeletedOldPublicData()) {
            services.deleteOldPublicData();
            preferences.setHasDeletedOldPublicData();
        }
    }
    // A sign-out's clearing that an earlier process began and did not end (a kill, a power loss) is
    // run again, on the cache as migrated, before anything reads the stores.
    if (preferences.customerDataClearingOwed())
        services.finishSignOutClearing();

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
