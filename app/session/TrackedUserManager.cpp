#include "app/session/TrackedUserManager.h"

#include "app/session/TokenStore.h"
#include "app/session/UserManager.h"

#include <memory>

namespace svk {

bool TrackedUserManager::isLoggedIn() const
{
    // What the process knows, never a wait for the keyring: usage tracking's parameters are drawn on
    // the main thread (the window's activation, the application's end).
    return TokenStore::knownTokenState() == TokenStore::State::Present;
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
