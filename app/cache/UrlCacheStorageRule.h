#pragma once

#include <platform/net/CachedUrlResponse.h>
#include <platform/net/UrlRequest.h>

namespace svk {

// What the app lets the shared URL cache keep of an answer, whichever path brought it there (the
// response cache's forwarded copy, a request no protocol took, a web page through the bridge):
//   - nothing of the CSRF token's answer, a session secret;
//   - in memory only, so that the sign-out can drop it and it never reaches the disk, an answer of
//     the customer's: from the web host, but its "_public" and "cms" pages (what the response
//     cache counts as customer data; the login service's and the private area's among it), or to
//     a request that carries the session's headers (or an Authorization field);
//   - everything else as its own policy says.
// Given to the shared URL cache as the app installs it; any thread may ask.
class UrlCacheStorageRule {
public:
    static platform::UrlCacheStoragePolicy policyFor(const platform::UrlRequest &request, const platform::HttpResponse &response);
};

} // namespace svk
