#pragma once

#include <platform/dispatch/Dispatch.h>
#include <platform/net/UrlSession.h>

namespace svk {

// Sends a request on the shared URL session from a global queue and hands the raw outcome to the
// handler, on the session's delegate queue (never the main thread). No retry, no status check.
class AsyncRequest {
public:
    static void send(const platform::UrlRequest &request, platform::DataTaskCompletion completionHandler);
    static void send(const platform::UrlRequest &request, platform::QueuePriority priority,
                     platform::DataTaskCompletion completionHandler);
};

// Whether the device has a usable network route.
class NetworkManager {
public:
    static bool isConnected();
};

} // namespace svk
