#include "platform/net/UrlLoader.h"

#include "platform/net/CacheFreshness.h"
#include "platform/net/CookieStore.h"
#include "platform/net/NetworkThread.h"
#include "platform/net/Reachability.h"
#include "platform/net/UrlCache.h"

#include <QSet>
#include <QThreadPool>

#include <mutex>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMaximumRedirects = 16;

// Protocols start and stop here, and answers that do not come from the network (cache hits,
// early failures) are delivered from here, so that no client call happens inside start().
QThreadPool &loadingPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(8);
        p->setExpiryTimeout(30000);
        return p;
    }();
    return *pool;
}

void onLoadingThread(std::function<void()> work)
{
    loadingPool().start(std::move(work));
}

bool isHttpScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool isGet(const UrlRequest &request)
{
    return request.httpMethod.compare(QLatin1String("GET"), Qt::CaseInsensitive) == 0;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    auto port = [](const QUrl &url) { return url.port(url.scheme().toLower() == QLatin1String("https") ? 443 : 80); };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && port(a) == port(b);
}

// Fields that say what is asked for and how the body is written, and nothing about who asks:
// the ones a redirect to another site may carry.
bool isDescriptiveHeader(const QString &name)
{
    static const QStringList descriptive{
        QStringLiteral("Accept"),         QStringLiteral("Accept-Encoding"), QStringLiteral("Accept-Language"),
        QStringLiteral("Cache-Control"),  QStringLiteral("Content-Language"), QStringLiteral("Content-Length"),
        QStringLiteral("Content-Type"),   QStringLiteral("Pragma"),          QStringLiteral("User-Agent"),
    };
    return descriptive.contains(name, Qt::CaseInsensitive);
}

// A stored answer may stand in for the network while its own headers say it is fresh.
bool isFresh(const CachedUrlResponse &cached, const UrlRequest &request)
{
    return cachefreshness::isFresh(cached.response.allHeaderFields, request.allHttpHeaderFields, cached.storedAt,
                                   QDateTime::currentDateTimeUtc());
}

// Serialises one load's calls to its client and drops everything after the end or a cancel.
class LoadGate {
public:
    explicit LoadGate(std::shared_ptr<UrlProtocolClient> client)
        : m_client(std::move(client))
    {
    }

    void response(const HttpResponse &response, UrlCacheStoragePolicy policy)
    {
        std::lock_guard lock(m_mutex);
        if (auto client = liveClient())
            client->urlProtocolDidReceiveResponse(response, policy);
    }
    void data(const QByteArray &data)
    {
        std::lock_guard lock(m_mutex);
        if (auto client = liveClient())
            client->urlProtocolDidLoadData(data);
    }
    void finish()
    {
        std::lock_guard lock(m_mutex);
        if (auto client = end())
            client->urlProtocolDidFinishLoading();
    }
    void fail(const NetError &error)
    {
        std::lock_guard lock(m_mutex);
        if (auto client = end())
            client->urlProtocolDidFailWithError(error);
    }
    // True when the load was still live.
    bool cancel()
    {
        std::lock_guard lock(m_mutex);
        const auto client = end();
        return client != nullptr;
    }
    bool isDone() const
    {
        std::lock_guard lock(m_mutex);
        return m_ended;
    }
    void keepAliveUntilDone(std::shared_ptr<void> owner)
    {
        std::lock_guard lock(m_mutex);
        if (!m_ended)
            m_keepAlive = std::move(owner);
    }

private:
    std::shared_ptr<UrlProtocolClient> liveClient() const { return m_ended ? nullptr : m_client; }

    std::shared_ptr<UrlProtocolClient> end()
    {
        if (m_ended)
            return nullptr;
        m_ended = true;
        if (m_keepAlive) {
            // Let go later, off this call stack: the owner may be the very protocol calling us.
            onLoadingThread([owner = std::move(m_keepAlive)]() mutable { owner.reset(); });
        }
        return std::move(m_client);
    }

    mutable std::recursive_mutex m_mutex;
    std::shared_ptr<UrlProtocolClient> m_client;
    std::shared_ptr<void> m_keepAlive;
    bool m_ended = false;
};

class LoadHandle final : public UrlLoad {
public:
    LoadHandle(std::shared_ptr<LoadGate> gate, std::function<void()> stop)
        : m_gate(std::move(gate))
        , m_stop(std::move(stop))
    {
    }
    void cancel() override
    {
        if (m_gate->cancel() && m_stop)
            m_stop();
    }
    bool isDone() const override { return m_gate->isDone(); }

private:
    std::shared_ptr<LoadGate> m_gate;
    std::function<void()> m_stop;
};

void deliverCached(const std::shared_ptr<LoadGate> &gate, const CachedUrlResponse &cached, bool onCallingThread)
{
    auto deliver = [gate, cached] {
        gate->response(cached.response, cached.storagePolicy);
        if (!cached.data.isEmpty())
            gate->data(cached.data);
        gate->finish();
    };
    if (onCallingThread)
        deliver();
    else
        onLoadingThread(std::move(deliver));
}

void failSoon(const std::shared_ptr<LoadGate> &gate, const NetError &error)
{
    onLoadingThread([gate, error] { gate->fail(error); });
}

// A request that no protocol took: the cache, then the network, one transfer per redirect hop.
class NetworkLoad final : public netdetail::TransferHandler, public std::enable_shared_from_this<NetworkLoad> {
public:
    NetworkLoad(const UrlRequest &request, const UrlLoadOptions &options, std::shared_ptr<LoadGate> gate)
        : m_current(request)
        , m_options(options)
        , m_gate(std::move(gate))
        , m_cookies(options.cookieStore ? *options.cookieStore : CookieStore::shared())
    {
        if (m_options.useUrlCache)
            m_cache = m_options.urlCache ? m_options.urlCache : UrlCache::shared();
        // Noted as the request begins: an answer that completes after a drop of the cache's
        // memory-only answers (a sign-out) is not kept there.
        if (m_cache)
            m_begunAt = m_cache->memoryDrops();
        const double resource = m_options.timeoutIntervalForResource > 0 ? m_options.timeoutIntervalForResource : 7 * 24 * 3600.0;
        m_deadline = Clock::now() + std::chrono::milliseconds(qint64(resource * 1000));
    }

    void start()
    {
        if (!m_current.url.isValid() || m_current.url.host().isEmpty()) {
            failSoon(m_gate, NetError(UrlErrorCode::BadUrl, m_current.url));
            return;
        }
        if (!isHttpScheme(m_current.url)) {
            failSoon(m_gate, NetError(UrlErrorCode::UnsupportedUrl, m_current.url));
            return;
        }
        if (m_cache && isGet(m_current)) {
            const auto policy = m_current.cachePolicy;
            if (policy != UrlRequestCachePolicy::ReloadIgnoringLocalCacheData) {
                const auto cached = m_cache->cachedResponseForRequest(m_current);
                if (cached
                    && (policy != UrlRequestCachePolicy::UseProtocolCachePolicy || isFresh(*cached, m_current))) {
                    deliverCached(m_gate, *cached, m_options.startOnCallingThread);
                    return;
                }
            }
            if (policy == UrlRequestCachePolicy::ReturnCacheDataDontLoad) {
                failSoon(m_gate, NetError(UrlErrorCode::ResourceUnavailable, m_current.url));
                return;
            }
        }
        startHop();
    }

    // Waits for a transfer call in progress on the network thread; after it, the load touches
    // nothing of its caller's (cookie store, cache, client), though the network thread may still
    // deliver the current hop's pieces until it has taken the cancel.
    void cancel()
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        if (m_transferId)
            netdetail::NetworkThread::instance().cancel(m_transferId);
    }

    void transferDidReceiveHead(int statusCode, const HttpHeaders &headers) override
    {
        std::lock_guard lock(m_mutex);
        if (m_cancelled)
            return;
        const QUrl url = m_current.url;
        if (handlesCookies())
            m_cookies.setCookiesFromResponseHeaders(headers, url);
        const QString location = headers.value(QStringLiteral("Location"));
        const bool redirect = statusCode == 301 || statusCode == 302 || statusCode == 303 || statusCode == 307
                              || statusCode == 308;
        if (m_current.followRedirects && redirect && !location.isEmpty()) {
            m_redirectTo = url.resolved(QUrl(location));
            m_redirectStatus = statusCode;
            return;
        }
        const HttpResponse response(url, statusCode, headers);
        m_response = response;
        m_keepForCache = m_cache && isGet(m_current) && statusCode >= 200 && statusCode < 300 && statusCode != 206
                         && !cachefreshness::cacheControlHas(headers, QLatin1String("no-store"))
                         && !cachefreshness::cacheControlHas(m_current.allHttpHeaderFields, QLatin1String("no-store"));
        m_gate->response(response, UrlCacheStoragePolicy::Allowed);
    }

    void transferDidReceiveData(const char *data, size_t length) override
    {
        std::lock_guard lock(m_mutex);
        if (m_cancelled || m_redirectTo)
            return;
        const QByteArray chunk(data, qsizetype(length));
        if (m_keepForCache) {
            m_cacheBody += chunk;
            if (m_cacheBody.size() > std::max(m_cache->memoryCapacity(), m_cache->diskCapacity())) {
                m_keepForCache = false;
                m_cacheBody.clear();
            }
        }
        m_gate->data(chunk);
    }

    void transferDidComplete(const std::optional<NetError> &error) override
    {
        std::lock_guard lock(m_mutex);
        if (m_cancelled)
            return;
        if (error) {
            m_gate->fail(*error);
            return;
        }
        if (m_redirectTo) {
            followRedirect();
            return;
        }
        if (m_keepForCache && m_response && !m_gate->isDone())
            m_cache->storeCachedResponse({*m_response, m_cacheBody, UrlCacheStoragePolicy::Allowed,
                                          QDateTime::currentDateTimeUtc()},
                                         cacheKeyRequest(), m_begunAt);
        m_gate->finish();
    }

private:
    UrlRequest cacheKeyRequest() const { return m_first ? *m_first : m_current; }

    bool handlesCookies() const { return m_options.handleCookies && m_current.httpShouldHandleCookies; }

    void followRedirect()
    {
        const QUrl target = *m_redirectTo;
        m_redirectTo.reset();
        if (++m_redirectCount > kMaximumRedirects) {
            m_gate->fail(NetError(UrlErrorCode::HttpTooManyRedirects, target));
            return;
        }
        if (!isHttpScheme(target) || target.host().isEmpty()) {
            m_gate->fail(NetError(UrlErrorCode::UnsupportedUrl, target));
            return;
        }
        if (!m_first)
            m_first = m_current;
        UrlRequest next = m_current;
        next.url = target;
        const QString method = next.httpMethod.toUpper();
        if (((m_redirectStatus == 301 || m_redirectStatus == 302) && method == QLatin1String("POST"))
            || (m_redirectStatus == 303 && method != QLatin1String("HEAD"))) {
            next.httpMethod = QStringLiteral("GET");
            next.httpBody.clear();
            next.allHttpHeaderFields.remove(QStringLiteral("Content-Type"));
            next.allHttpHeaderFields.remove(QStringLiteral("Content-Length"));
        }
        if (!sameOrigin(m_current.url, target)) {
            // Credentials the caller gave for one site do not travel to another. Which of its own
            // fields carry them (a session token under a name of the back end's choosing) the
            // loader cannot tell, so only fields that describe the request itself go on.
            HttpHeaders kept;
            for (const auto &[name, value] : next.allHttpHeaderFields.fields()) {
                if (isDescriptiveHeader(name))
                    kept.add(name, value);
            }
            next.allHttpHeaderFields = kept;
            m_leftFirstOrigin = true;
        }
        m_current = next;
        startHop();
    }

    void startHop()
    {
        std::lock_guard lock(m_mutex);
        if (m_cancelled)
            return;
        if (Reachability::currentOverride() == false) {
            failSoon(m_gate, NetError(UrlErrorCode::NotConnectedToInternet, m_current.url));
            return;
        }
        netdetail::TransferRequest transfer;
        transfer.url = m_current.url;
        transfer.method = m_current.httpMethod.toLatin1();
        transfer.headers = m_current.allHttpHeaderFields;
        for (const auto &[name, value] : m_options.additionalHeaders.fields()) {
            // The session's own fields follow the same rule as the request's once a redirect left
            // the site the request was made for.
            if (!transfer.headers.contains(name) && (!m_leftFirstOrigin || isDescriptiveHeader(name)))
                transfer.headers.add(name, value);
        }
        if (handlesCookies()) {
            const QList<HttpCookie> stored = m_cookies.cookiesForUrl(m_current.url);
            if (!stored.isEmpty()) {
                // Cookies the caller sent itself come first; stored ones of other names follow.
                const QString given = transfer.headers.value(QStringLiteral("Cookie")).trimmed();
                QSet<QString> names;
                for (const QString &pair : given.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                    names.insert(pair.section(QLatin1Char('='), 0, 0).trimmed());
                QList<HttpCookie> extra;
                for (const auto &cookie : stored) {
                    if (!names.contains(cookie.name))
                        extra.append(cookie);
                }
                if (!extra.isEmpty()) {
                    const QString added = HttpCookie::requestHeaderValue(extra);
                    transfer.headers.set(QStringLiteral("Cookie"), given.isEmpty() ? added : given + QStringLiteral("; ") + added);
                }
            }
        }
        transfer.body = m_current.httpBody;
        const double idle = m_current.timeoutInterval > 0 ? m_current.timeoutInterval : m_options.timeoutIntervalForRequest;
        transfer.idleTimeout = std::chrono::milliseconds(qint64((idle > 0 ? idle : 60) * 1000));
        transfer.deadline = m_deadline;
        transfer.minimumSpeed = m_options.minimumSpeed;
        transfer.minimumSpeedWindow = std::chrono::milliseconds(qint64(std::max(0.0, m_options.minimumSpeedWindow) * 1000));
        transfer.maximumBodyBytes = m_options.maximumResponseBytes;
        m_response.reset();
        m_keepForCache = false;
        m_cacheBody.clear();
        m_transferId = netdetail::NetworkThread::instance().start(std::move(transfer), shared_from_this());
    }

    UrlRequest m_current;
    std::optional<UrlRequest> m_first;
    UrlLoadOptions m_options;
    std::shared_ptr<LoadGate> m_gate;
    CookieStore &m_cookies;
    std::shared_ptr<UrlCache> m_cache;
    quint64 m_begunAt = 0; // the cache's memory drops as the load began
    Clock::time_point m_deadline;

    // Held by cancel() and by every transfer call, so that a cancel never overlaps one: the caller
    // may free its cookie store the moment cancel() returns. Recursive: a client may cancel its own
    // load from inside a call, and a redirect starts the next hop from inside one.
    std::recursive_mutex m_mutex;
    quint64 m_transferId = 0;
    bool m_cancelled = false;

    // The current hop; touched on the network thread only.
    int m_redirectCount = 0;
    std::optional<QUrl> m_redirectTo;
    int m_redirectStatus = 0;
    bool m_leftFirstOrigin = false;
    std::optional<HttpResponse> m_response;
    bool m_keepForCache = false;
    QByteArray m_cacheBody;
};

// Stands between a protocol and the gate: keeps what the storage policy allows in the URL cache.
class ProtocolClient final : public UrlProtocolClient {
public:
    ProtocolClient(std::shared_ptr<LoadGate> gate, std::shared_ptr<UrlCache> cache, UrlRequest request)
        : m_gate(std::move(gate))
        , m_cache(std::move(cache))
        , m_request(std::move(request))
        , m_begunAt(m_cache ? m_cache->memoryDrops() : 0) // as the load begins, as a network load's
    {
    }

    void urlProtocolDidReceiveResponse(const HttpResponse &response, UrlCacheStoragePolicy policy) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_response = response;
            m_policy = policy;
            m_keep = m_cache && policy != UrlCacheStoragePolicy::NotAllowed && isGet(m_request)
                     && response.statusCode >= 200 && response.statusCode < 300;
            m_body.clear();
        }
        m_gate->response(response, policy);
    }
    void urlProtocolDidLoadData(const QByteArray &data) override
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_keep)
                m_body += data;
        }
        m_gate->data(data);
    }
    void urlProtocolDidFinishLoading() override
    {
        std::optional<CachedUrlResponse> toStore;
        {
            std::lock_guard lock(m_mutex);
            if (m_keep && m_response && !m_gate->isDone())
                toStore = CachedUrlResponse{*m_response, m_body, m_policy, QDateTime::currentDateTimeUtc()};
            m_keep = false;
            m_body.clear();
        }
        if (toStore)
            m_cache->storeCachedResponse(*toStore, m_request, m_begunAt);
        m_gate->finish();
    }
    void urlProtocolDidFailWithError(const NetError &error) override { m_gate->fail(error); }

private:
    std::shared_ptr<LoadGate> m_gate;
    std::shared_ptr<UrlCache> m_cache;
    UrlRequest m_request;
    quint64 m_begunAt;
    std::mutex m_mutex;
    std::optional<HttpResponse> m_response;
    UrlCacheStoragePolicy m_policy = UrlCacheStoragePolicy::Allowed;
    bool m_keep = false;
    QByteArray m_body;
};

// Runs one protocol instance: startLoading once, stopLoading once on cancel, never at once.
class ProtocolLoad final : public std::enable_shared_from_this<ProtocolLoad> {
public:
    ProtocolLoad(std::shared_ptr<LoadGate> gate, std::shared_ptr<UrlProtocol> protocol)
        : m_gate(std::move(gate))
        , m_protocol(std::move(protocol))
    {
    }

    void start(bool onCallingThread)
    {
        auto run = [self = shared_from_this()] {
            std::lock_guard lock(self->m_callMutex);
            if (self->m_cancelled)
                return;
            self->m_started = true;
            self->m_protocol->startLoading();
        };
        if (onCallingThread)
            run();
        else
            onLoadingThread(std::move(run));
    }

    void cancel()
    {
        onLoadingThread([self = shared_from_this()] {
            std::lock_guard lock(self->m_callMutex);
            self->m_cancelled = true;
            if (self->m_started && !self->m_stopped) {
                self->m_stopped = true;
                self->m_protocol->stopLoading();
            }
        });
    }

private:
    std::shared_ptr<LoadGate> m_gate;
    std::shared_ptr<UrlProtocol> m_protocol;
    std::mutex m_callMutex;
    bool m_started = false;
    bool m_stopped = false;
    bool m_cancelled = false;
};

} // namespace

UrlLoad::~UrlLoad() = default;

std::shared_ptr<UrlLoad> UrlLoader::start(const UrlRequest &request, std::shared_ptr<UrlProtocolClient> client,
                                          const UrlLoadOptions &options)
{
    auto gate = std::make_shared<LoadGate>(std::move(client));
    if (options.consultRegisteredProtocols) {
        if (const auto protocolClass = UrlProtocolRegistry::classForRequest(request)) {
            const UrlRequest canonical = protocolClass->canonicalRequestForRequest(request);
            std::shared_ptr<UrlCache> cache;
            if (options.useUrlCache)
                cache = options.urlCache ? options.urlCache : UrlCache::shared();
            std::optional<CachedUrlResponse> cached;
            if (cache && protocolClass->readsCachedResponse())
                cached = cache->cachedResponseForRequest(canonical);
            auto protocolClient = std::make_shared<ProtocolClient>(gate, cache, canonical);
            auto load = std::make_shared<ProtocolLoad>(
                gate, protocolClass->makeProtocol(canonical, std::move(cached), std::move(protocolClient)));
            gate->keepAliveUntilDone(load);
            load->start(options.startOnCallingThread);
            return std::make_shared<LoadHandle>(gate, [load] { load->cancel(); });
        }
    }
    auto load = std::make_shared<NetworkLoad>(request, options, gate);
    load->start();
    return std::make_shared<LoadHandle>(gate, [load] { load->cancel(); });
}

} // namespace platform
