#pragma once

#include <platform/net/UrlLoader.h>
#include <platform/net/UrlProtocol.h>

#include <memory>

namespace platform {
struct FetchedValues;
}

namespace svk {

class CacheManager;

// The app's URL-loading interceptor. Registered in the loading system at launch (unless the user
// default "cachingDisabled" is true), it takes over the GET and HEAD requests to the web host and
// the exchange-rate service, from the app's own session and, through the web bridge, the web views:
//  - online it forwards them (with the app's headers for the private area) and stores the answers
//    that carry the resource (a GET answered 200 or 203) in the response cache;
//  - online, a static resource ("_public" path segment) with an exact stored copy is answered from
//    the cache; offline, any stored copy the cache finds answers;
//  - an address carrying "ERROR_CODE=GAT-03" is never taken over; on the web host it, like a
//    private-data request that the login service answered, forces a logout ("tokeninvalidated");
//  - a failed forwarding is reported to usage tracking (NET5) before the client hears of it.
class UrlProtocol : public platform::UrlProtocol {
public:
    static constexpr char handledKey[] = "MyURLProtocolHandledKey";
    // It answers from the response cache; the URL cache's copy of a page is never looked up for it.
    static constexpr bool readsCachedResponse = false;

    UrlProtocol(platform::UrlRequest request, std::optional<platform::CachedUrlResponse> cachedResponse,
                std::shared_ptr<platform::UrlProtocolClient> client);
    ~UrlProtocol() override;

    static bool canInitWithRequest(const platform::UrlRequest &request);
    static platform::UrlRequest canonicalRequestForRequest(const platform::UrlRequest &request);

    void startLoading() override;
    void stopLoading() override;

    // The cache the interceptor reads and writes; CacheManager::sharedInstance() unless set (tests,
    // benchmarks). Not owned.
    static void setCacheManager(CacheManager *manager);
    static CacheManager &cacheManager();

private:
    struct Forwarder;

    void createNewRequest();
    bool loadCachedResponse(const std::optional<platform::FetchedValues> &item);
    void failAtOnce(platform::UrlErrorCode code);

    std::shared_ptr<Forwarder> m_forwarder;
    std::shared_ptr<platform::UrlLoad> m_connection;
};

} // namespace svk
