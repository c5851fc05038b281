/*
 * Loads a bridge request through the app's URL loader and feeds the answer back into the bridge's
 * exchange. forward() builds the request with one merged Cookie field and starts the load; an
 * ExchangeClient then relays head, data and end. Both work on the same cookie store, which is held
 * by plain pointer and must outlive the forwarder and its loads.
 */
#include "platform/web/NetForwarder.h"

#include <platform/net/CookieStore.h>

#include <QSet>

namespace platform::web {

namespace {

class ExchangeClient final : public UrlProtocolClient {
public:
    ExchangeClient(std::shared_ptr<BridgeExchange> exchange, QUrl url, CookieStore *cookieStore)
        : m_exchange(std::move(exchange))
        , m_url(std::move(url))
        , m_cookieStore(cookieStore)
    {
    }

    void urlProtocolDidReceiveResponse(const HttpResponse &response, UrlCacheStoragePolicy policy) override
    {
        // Cookies go into the jar before respond() wakes the waiting worker, so a request the page
        // makes after seeing this answer finds them there. The request's own address stands in
        // when the response has no valid one.
        m_cookieStore->setCookiesFromResponseHeaders(response.allHeaderFields,
                                                     response.url.isValid() ? response.url : m_url);
        BridgeResponseHead head;
        head.status = response.statusCode;
        for (const auto &[name, value] : response.allHeaderFields.fields())
            head.headers.append({name.toLatin1(), value.toUtf8()});
        head.noStore = policy == UrlCacheStoragePolicy::NotAllowed;
        // The head has to precede the data: Exchange drops chunks sent before it.
        m_exchange->respond(std::move(head));
    }

    void urlProtocolDidLoadData(const QByteArray &data) override { m_exchange->send(data); }
    void urlProtocolDidFinishLoading() override { m_exchange->finish(); }
    void urlProtocolDidFailWithError(const NetError &error) override
    {
        m_exchange->fail(error.debugDescription());
    }

private:
    std::shared_ptr<BridgeExchange> m_exchange;
    QUrl m_url;
    CookieStore *m_cookieStore;
};

} // namespace

NetForwarder::NetForwarder(UrlLoadOptions options, CookieStore *cookieStore)
    : m_options(std::move(options))
    , m_cookieStore(cookieStore ? cookieStore : &CookieStore::shared())
{
    // The forwarder deals with cookies itself (see mergedCookieHeader).
    m_options.cookieStore = m_cookieStore;
    // The bridge's worker only waits for the answer: an answer at hand (a stored page) is given
    // on it at once, without a hand-off to another thread and back.
    m_options.startOnCallingThread = true;
}

// The engine's cookies win over the jar's: "a=1; b=2" with jar cookies b=3 and c=4 gives "a=1;
// b=2; c=4". Repeated names within the engine's fields all stay, but of jar cookies sharing a name
// only the first is taken.
std::optional<QString> NetForwarder::mergedCookieHeader(const QList<QByteArray> &engineCookieFields,
                                                        const QList<HttpCookie> &jarCookies)
{
    QStringList pairs;
    QSet<QString> names;
    for (const QByteArray &field : engineCookieFields) {
        for (const QByteArray &pair : field.split(';')) {
            const QString text = QString::fromUtf8(pair.trimmed());
            if (text.isEmpty())
                continue;
            // Only the text before the first "=" is the name; a pair without one counts whole as a
            // name.
            names.insert(text.section(QLatin1Char('='), 0, 0).trimmed());
            pairs.append(text);
        }
    }
    for (const HttpCookie &cookie : jarCookies) {
        if (names.contains(cookie.name))
            continue;
        names.insert(cookie.name);
        pairs.append(cookie.name + QLatin1Char('=') + cookie.value);
    }
    if (pairs.isEmpty())
        return std::nullopt;
    return pairs.join(QStringLiteral("; "));
}

std::function<void()> NetForwarder::forward(BridgeRequest request, std::shared_ptr<BridgeExchange> exchange)
{
    UrlRequest forwarded(request.url);
    forwarded.httpMethod = QString::fromLatin1(request.method);
    QList<QByteArray> engineCookies;
    for (const auto &[name, value] : request.headers) {
        if (name.compare("cookie", Qt::CaseInsensitive) == 0)
            engineCookies.append(value);
        else
            forwarded.allHttpHeaderFields.add(QString::fromLatin1(name), QString::fromUtf8(value));
    }
    if (const auto cookies = mergedCookieHeader(engineCookies, m_cookieStore->cookiesForUrl(request.url)))
        forwarded.allHttpHeaderFields.set(QStringLiteral("Cookie"), *cookies);
    forwarded.httpBody = std::move(request.body);
    // A redirect goes back to the engine as an answer, so the engine itself sees the new address
    // and asks for it.
    forwarded.followRedirects = false;
    forwarded.httpShouldHandleCookies = false;

    auto client = std::make_shared<ExchangeClient>(std::move(exchange), request.url, m_cookieStore);
    const std::shared_ptr<UrlLoad> load = UrlLoader::start(forwarded, std::move(client), m_options);
    // The returned function shares ownership of the load, so cancelling stays possible for as long
    // as the caller keeps it.
    return [load] {
        if (load)
            load->cancel();
    };
}

} // namespace platform::web
