/*
 * Lets tracking use a user manager that is registered later or replaced. shared() hands out one
 * lasting forwarder, which looks up the registered manager on each call and answers as signed out
 * when there is none. A mutex guards the registered pointer.
 */
#include "app/tracking/TrackingUserManager.h"

#include <mutex>

namespace svk {

namespace {

std::mutex registrationMutex;
std::shared_ptr<TrackingUserManager> registered;

std::shared_ptr<TrackingUserManager> current()
{
    // Returns a copy of the pointer, so the manager stays alive through the caller's use even if
    // another is registered meanwhile, and its methods run without the lock held.
    std::lock_guard lock(registrationMutex);
    return registered;
}

class ForwardingUserManager : public TrackingUserManager {
public:
    bool isLoggedIn() const override
    {
        const auto manager = current();
        return manager && manager->isLoggedIn();
    }
    TrackedUser getUser() const override
    {
        const auto manager = current();
        return manager ? manager->getUser() : TrackedUser{};
    }
};

} // namespace

std::shared_ptr<TrackingUserManager> TrackingUserManager::shared()
{
    static const auto forwarding = std::make_shared<ForwardingUserManager>();
    return forwarding;
}

void TrackingUserManager::registerShared(std::shared_ptr<TrackingUserManager> manager)
{
    std::lock_guard lock(registrationMutex);
    registered = std::move(manager);
}

} // namespace svk
