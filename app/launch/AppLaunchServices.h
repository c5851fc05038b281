#pragma once

#include "app/launch/LaunchServices.h"

namespace svk {

class AppDelegate;

// The launch steps over the app's real parts: the shared URL session and cache, the response-cache
// interceptor, the user manager, the migrator and cache manager, the cookie store, and the
// delegate's own observers and location manager.
class AppLaunchServices : public LaunchServices {
public:
    explicit AppLaunchServices(AppDelegate &delegate);

    void configureSharedSession(double requestTimeout, double resourceTimeout) override;
    void installSharedUrlCache(qint64 memoryCapacity, qint64 diskCapacity) override;
    void registerUrlProtocol() override;
    void observeSessionEndings() override;
    void emptyClaimsStore() override;
    void deleteSignedInDeckFile() override;
    void finishSignOutClearing() override;
    std::optional<QString> token(TokenStore::State *state = nullptr) override;
    void unregisterDevice() override;
    void migrateDatabase() override;
    void deleteOldPublicData() override;
    void restoreUser(const UserModel &user) override;
    bool isLoggedIn() override;
    void setLoggedInCookie(bool loggedIn) override;
    void setOSVersionInCookie() override;
    void prepareLocationManager() override;

private:
    AppDelegate &m_delegate;
};

} // namespace svk
