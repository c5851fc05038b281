#pragma once

#include <QString>

#include <memory>

namespace svk {

// What usage tracking reads of the signed-in customer: whether a session token is stored, and the
// customer's partner reference and relationship codes. Never the token itself.
struct TrackedUser {
    QString partref;
    QString kundeForhold;
};

class TrackingUserManager {
public:
    virtual ~TrackingUserManager() = default;
    virtual bool isLoggedIn() const = 0;
    virtual TrackedUser getUser() const = 0;

    // The app's user manager, as the session registers it at launch (TrackedUserManager::install()
    // in app/session: tracking lies below the session and never reaches up to it). Until one is
    // registered it answers a signed-out customer. The returned object forwards every call to the
    // registered manager of the moment.
    static std::shared_ptr<TrackingUserManager> shared();
    static void registerShared(std::shared_ptr<TrackingUserManager> manager);
};

} // namespace svk
