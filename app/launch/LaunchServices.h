#pragma once

#include "app/session/TokenStore.h"
#include "app/session/UserModel.h"

#include <QString>

#include <optional>

namespace svk {

// What the launch sequence does to the rest of the app, one operation per step, so that the order
// of the steps can be run and checked on its own. AppLaunchServices is the app's.
class LaunchServices {
public:
    virtual ~LaunchServices() = default;

    virtual void configureSharedSession(double requestTimeout, double resourceTimeout) = 0;
    virtual void installSharedUrlCache(qint64 memoryCapacity, qint64 diskCapacity) = 0;
    virtual void registerUrlProtocol() = 0;
    // "logoutevent" and "COULD_NOT_RETRIEVE_TOKEN" to the session-end alerts.
    virtual void observeSessionEndings() = 0;
    // Empties the claims framework's store, when there is one: at a signed-out start it is an
    // ended session's (a process that ended before its sign-out's reset, a token gone meanwhile).
    virtual void emptyClaimsStore() = 0;
    // Deletes the signed-in deck's file when there is one: at a signed-out start it is an ended
    // session's (a sign-out cut off before its clearing deleted it).
    virtual void deleteSignedInDeckFile() = 0;
    // Runs a sign-out's clearing of the customer's stores again (CustomerDataStores): an earlier
    // process began it and ended before it was done.
    virtual void finishSignOutClearing() = 0;
    // The session token; `state`, when given, says what came of the read (none known absent, or
    // none because the keychain cannot say).
    virtual std::optional<QString> token(TokenStore::State *state = nullptr) = 0;
    // Removes a device registration that an earlier installation left behind.
    virtual void unregisterDevice() = 0;
    virtual void migrateDatabase() = 0;
    virtual void deleteOldPublicData() = 0;
    virtual void restoreUser(const UserModel &user) = 0;
    virtual bool isLoggedIn() = 0;
    virtual void setLoggedInCookie(bool loggedIn) = 0;
    virtual void setOSVersionInCookie() = 0;
    // Creates the location manager and asks for when-in-use permission.
    virtual void prepareLocationManager() = 0;
};

} // namespace svk
