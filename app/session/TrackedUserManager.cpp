#include "app/session/TrackedUserManager.h"

#include "app/session/UserManager.h"

#include <memory>

namespace svk {

bool TrackedUserManager::isLoggedIn() const
{
    return UserManager::sharedInstance().isLoggedIn();
}

TrackedUser TrackedUserManager::getUser() const
{
    const UserModelPtr user = UserManager::sharedInstance().getUser();
    return TrackedUser{user->partref(), user->kundeForhold()};
}

void TrackedUserManager::install()
{
    TrackingUserManager::registerShared(std::make_shared<TrackedUserManager>());
}

} // namespace svk
