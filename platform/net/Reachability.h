#pragma once

#include <optional>

namespace platform {

// Whether the machine has a usable route off itself (a default route, up, over an interface that is
// not loopback), the way the app means "connected". Asked afresh on every call; callable from any thread.
// Development builds and tests may override the answer; with an override of false, loads that
// would go to the network fail at once with NotConnectedToInternet. A development build
// (DevelopmentOverrides::isEnabled()) also reads the environment variable SVK_REACHABILITY
// ("offline" or "online") at first use.
class Reachability {
public:
    static bool isConnected();

    static void setOverride(std::optional<bool> connected);
    static std::optional<bool> currentOverride();
    // The answer of the machine, ignoring any override.
    static bool systemIsConnected();
};

} // namespace platform
