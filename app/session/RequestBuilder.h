#pragma once

#include <platform/net/UrlRequest.h>

namespace svk {

// Adds the app's identification headers (and, with a stored session token, "devid" and "token") to
// requests for the private area of the web host: the login service and the private-data prefixes.
// A header the request already carries is kept; other requests are returned unchanged.
class RequestBuilder {
public:
    static platform::UrlRequest &addHeadersForRequest(platform::UrlRequest &request);
};

} // namespace svk
