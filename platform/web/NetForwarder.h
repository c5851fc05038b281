#pragma once

#include "platform/web/BridgeForwarder.h"

#include <platform/net/HttpCookie.h>
#include <platform/net/UrlLoader.h>

#include <optional>

namespace platform {
class CookieStore;
}

namespace platform::web {

// Hands bridge requests to the URL-loading system, so registered protocols, the URL cache and the
// cookie jar see web traffic as they see the app's own. Redirects are not followed here: the
// engine follows them itself, so the page ends at the right address.
//
// Cookies: the jar (CookieStore) is the one the app sees. A request carries the engine's cookies
// together with those of the jar that the engine does not have yet (a cookie the app just set);
// every Set-Cookie of an answer is stored in the jar and passed on to the engine.
//
// Loads start on the bridge's worker (startOnCallingThread), whatever the options given say.
class NetForwarder final : public BridgeForwarder {
public:
    // cookieStore null: CookieStore::shared().
    explicit NetForwarder(UrlLoadOptions options = {}, CookieStore *cookieStore = nullptr);

    std::function<void()> forward(BridgeRequest request, std::shared_ptr<BridgeExchange> exchange) override;

    // The Cookie value for a request: the engine's cookies (the values it sent) followed by the
    // jar's cookies of other names; none when both are empty.
    static std::optional<QString> mergedCookieHeader(const QList<QByteArray> &engineCookieFields,
                                                     const QList<HttpCookie> &jarCookies);

private:
    UrlLoadOptions m_options;
    CookieStore *m_cookieStore;
};

} // namespace platform::web
