#pragma once

#include "app/tracking/TrackingUserManager.h"

namespace svk {

// What usage tracking reads of the signed-in customer, answered by the session: signed in while a
// session token is stored; the current customer's partner reference and relationship codes.
// Tracking lies below the session, so the session hands this view down instead of tracking
// reaching up for the user manager.
class TrackedUserManager final : public TrackingUserManager {
public:
    bool isLoggedIn() const override;
    TrackedUser getUser() const override;

    // Registers it as TrackingUserManager::shared(). The app calls it first at launch, so that an
    // event reported before anything else has touched the session (a cache failure early in the
    // launch) still tells a stored token as signed in.
    static void install();
};

} // namespace svk
