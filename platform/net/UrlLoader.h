#pragma once

#include "platform/net/HttpHeaders.h"
#include "platform/net/UrlProtocol.h"
#include "platform/net/UrlRequest.h"

#include <memory>

namespace platform {

class CookieStore;
class UrlCache;

// How loads behave; a session fills it from its configuration.
struct UrlLoadOptions {
    // Seconds without any progress before the load fails with TimedOut (a request's own
    // timeoutInterval, when not 0, wins).
    double timeoutIntervalForRequest = 60;
    // Seconds the whole load may take, redirects included.
    double timeoutIntervalForResource = 7 * 24 * 3600;
    // Once an answer has begun, each window of `minimumSpeedWindow` seconds must bring at least
    // `minimumSpeed` bytes a second on average, or the load fails with TimedOut. 0: no check.
    double minimumSpeed = 0;
    double minimumSpeedWindow = 0;
    // The largest body taken, in bytes; a larger answer fails with DataLengthExceedsMaximum as soon
    // as its Content-Length or the bytes read show it. 0: no limit.
    qint64 maximumResponseBytes = 0;
    // Added to requests that go to the network when the request has no field of that name.
    HttpHeaders additionalHeaders;
    // Whether cookies of CookieStore::shared() are sent and Set-Cookie answers stored there
    // (a request's httpShouldHandleCookies must also allow it).
    bool handleCookies = true;
    // The cookie jar to use; null: CookieStore::shared(). It must outlive the load, or the load
    // must be cancelled before it goes.
    CookieStore *cookieStore = nullptr;
    // Whether the URL cache answers and keeps answers; the cache used is `urlCache` or, when null,
    // UrlCache::shared() at the time of the load.
    bool useUrlCache = true;
    std::shared_ptr<UrlCache> urlCache;
    // Whether the registered protocol classes are asked (the shared session and the web bridge
    // ask them; other sessions go straight to the network).
    bool consultRegisteredProtocols = true;
    // Whether the protocol that takes the request starts, and an answer from the URL cache is
    // delivered, on the calling thread inside start(): the client may then hear the whole answer
    // before start() returns. For a caller whose thread only waits for the answer and whose
    // client takes no lock the caller holds (the web bridge). Otherwise both run on the loading
    // system's threads.
    bool startOnCallingThread = false;
};

// A running load; cancel() ends it: a protocol that runs it is stopped, the transfer is dropped,
// and the client hears nothing more (no failure either). Once cancel() has returned, a load that
// went to the network touches nothing its caller gave it (client, cookie store, cache): a call in
// progress on the network thread is waited for, later ones are dropped.
class UrlLoad {
public:
    virtual ~UrlLoad();
    virtual void cancel() = 0;
    // True once the client has had its finish or failure, or the load was cancelled.
    virtual bool isDone() const = 0;
};

// The URL-loading system: asks the registered protocol classes in order (can-init, then the
// chosen class's canonical request) and lets the first that accepts load the request; a request
// no protocol takes goes to the cache and the network (libcurl). What a protocol answers with a
// storage policy other than NotAllowed is kept in the URL cache. The client receives the answer
// streamed (see UrlProtocolClient); the first call may arrive before start() returns.
class UrlLoader {
public:
    static std::shared_ptr<UrlLoad> start(const UrlRequest &request, std::shared_ptr<UrlProtocolClient> client,
                                          const UrlLoadOptions &options = {});
};

} // namespace platform
