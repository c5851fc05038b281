#pragma once

#include "app/launch/LaunchPresenter.h"

#include <platform/defaults/UserDefaults.h>
#include <platform/location/LocationManager.h>

#include <memory>
#include <optional>

namespace svk {

// When-in-use location permission, remembered between runs. A desktop has no system prompt: the
// customer is asked once, through the screens, and the answer is kept in the user defaults; later
// runs take the kept answer without asking. Main thread.
class LocationPermission {
public:
    static constexpr char ALLOWED_KEY[] = "LocationWhenInUseAllowed";

    static std::optional<bool> storedAnswer(const platform::UserDefaults &defaults);
    // Applies the kept answer, or asks through `presenter` when there is none (no presenter: the
    // question waits for a later run). A yes given now starts the manager's updates, since the
    // activation that would start them has already come.
    static void request(platform::LocationManager *manager, platform::UserDefaults &defaults,
                        const std::shared_ptr<LaunchPresenter> &presenter);
    // The customer's change on the app's settings page: kept as the launch's answer is, and in
    // force at once (given, the updates asked for start; taken away, they stop).
    static void change(bool allowed, platform::UserDefaults &defaults);
};

} // namespace svk
