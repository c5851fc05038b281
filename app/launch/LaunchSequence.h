#pragma once

#include "app/launch/LaunchServices.h"

#include <platform/bundle/Bundle.h>
#include <platform/defaults/UserDefaults.h>

namespace svk {

// The app's launch, in its fixed order: shared session time-outs and URL cache; the response-cache
// interceptor unless "cachingDisabled" is true; the session-end observers; with the token known
// absent (not merely unread), the claims store emptied and the signed-in deck's file deleted (an
// ended session's); on the first launch after an installation with a token left in the keychain,
// the stale device's unregistration; on later launches the cache migration when the stored database
// version is absent or not the app's, and the one-time clean-up of old public card pages; a
// sign-out's clearing of the customer's stores that an earlier process did not end, run again;
// with a token, the stored customer and the signed-in cookie; the system-version cookie; the
// location manager; "HasLaunchedPreviously".
// Main thread; never refuses a launch.
class LaunchSequence {
public:
    static constexpr double TIMEOUT_INTERVAL = 10.0;
    static constexpr qint64 URL_CACHE_MEMORY_CAPACITY = 10 * 1024 * 1024;
    static constexpr qint64 URL_CACHE_DISK_CAPACITY = 20 * 1024 * 1024;
    static constexpr char CACHING_DISABLED[] = "cachingDisabled";

    static bool run(LaunchServices &services, platform::UserDefaults &defaults = platform::UserDefaults::standard(),
                    const platform::Bundle &bundle = platform::Bundle::main());

    static void handleFirstTimeLaunchIfNeeded(LaunchServices &services, platform::UserDefaults &defaults);
};

} // namespace svk
