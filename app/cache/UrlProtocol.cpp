#include "app/cache/UrlProtocol.h"

#include "app/cache/CacheManager.h"
#include "app/cache/CachedResponseMapper.h"
#include "app/session/AsyncRequest.h"
#include "app/session/RequestBuilder.h"
#include "app/session/RequestClassification.h"
#include "app/shell/Constants.h"
#include "app/shell/ErrorCodes.h"
#include "app/shell/Logging.h"
#include "app/shell/NotificationNames.h"
#include "app/shell/UrlCategorizer.h"
#include "app/tracking/Tracking.h"

#include <platform/dispatch/Dispatch.h>
#include <platform/dispatch/OperationQueue.h>
#include <platform/notifications/NotificationCenter.h>

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace svk {

namespace {
namespace rc = RequestClassification;

std::atomic<CacheManager *> injectedCacheManager{nullptr};

QString absoluteString(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}

bool isWebHost(const QUrl &url)
{
    return !url.host().isEmpty() && url.host().toLower() == Constants::WEB_HOST().toLower();
}

// The loading system may ask the predicate several times for one request; the forced logout of an
// address is raised once for all the asks that come together.
bool firstSignalFor(const QString &address)
{
    static QMutex mutex;
    static QHash<QString, qint64> lastSignal;
    constexpr qint64 windowMs = 3000;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QMutexLocker lock(&mutex);
    for (auto it = lastSignal.begin(); it != lastSignal.end();)
        it = now - it.value() > windowMs ? lastSignal.erase(it) : std::next(it);
    if (lastSignal.contains(address))
        return false;
    lastSignal.insert(address, now);
    return true;
}

void raiseForcedLogout()
{
    Tracking::sharedInstance().trackLogout(LogoutEvent::FORCED_LOGOUT);
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(Notification::TOKEN_INVALIDATED));
}

// Answers from the network arrive on the network thread, which must not block: storing them, the
// checks that follow and their reports run here, in the order the answers ended.
platform::OperationQueue &afterAnswerQueue()
{
    static platform::OperationQueue *queue = []() {
        auto *made = new platform::OperationQueue(QStringLiteral("UrlProtocol")); // lives for the process
        made->setMaxConcurrentOperationCount(1);
        return made;
    }();
    return *queue;
}

// Whether an answer is the resource itself, so that it may replace the stored copy of its address:
// the answer to a GET with status 200, or 203 (the same representation, passed through a
// transforming proxy). A HEAD answer has no body; 204 and 205 carry none, 206 a part only, 201 and
// 202 describe an action, and a 1xx is no final answer. Stored, any of these would take the place
// of the page's offline copy with something that is not the page.
bool carriesTheResource(const platform::UrlRequest &request, const platform::HttpResponse &response)
{
    if (request.httpMethod.compare(QLatin1String("GET"), Qt::CaseInsensitive) != 0)
        return false;
    return response.statusCode == 200 || response.statusCode == 203;
}
} // namespace

// Receives the forwarded load and passes it on to the client; stores the answer and checks for the
// login service at the end. It holds all it needs, so it may outlive the protocol instance.
struct UrlProtocol::Forwarder final : platform::UrlProtocolClient, std::enable_shared_from_this<Forwarder> {
    platform::UrlRequest request;
    std::shared_ptr<platform::UrlProtocolClient> client;
    std::optional<platform::HttpResponse> response;
    QByteArray mutableData;

    void urlProtocolDidReceiveResponse(const platform::HttpResponse &received, platform::UrlCacheStoragePolicy) override
    {
        client->urlProtocolDidReceiveResponse(received, platform::UrlCacheStoragePolicy::NotAllowed);
        response = received;
        mutableData = QByteArray();
    }

    void urlProtocolDidLoadData(const QByteArray &data) override
    {
        client->urlProtocolDidLoadData(data);
        mutableData.append(data);
    }

    void urlProtocolDidFinishLoading() override
    {
        client->urlProtocolDidFinishLoading();
        afterAnswerQueue().addOperation([self = shared_from_this()]() {
            self->saveCachedResponse();
            self->checkForEAIRedirect();
        });
    }

    void urlProtocolDidFailWithError(const platform::NetError &error) override
    {
        // NET5 is reported before the client hears of the failure. Both leave the network thread,
        // since usage tracking reads the sign-in state and writes its queue; a global queue rather
        // than the answer queue, so that a failure does not wait behind other answers' stores.
        const QString message = absoluteString(request.url) + QStringLiteral(": ") + error.localizedDescription();
        platform::GlobalQueue::async(platform::QueuePriority::UserInitiated, [message, error, client = client]() {
            Tracking::sharedInstance().trackError(QString::fromLatin1(GA_ERROR_CODES::NET5), message);
            client->urlProtocolDidFailWithError(error);
        });
    }

    bool answeredByLoginService() const
    {
        return response && !response->url.isEmpty()
            && UrlCategorizer::isLoginUrl(response->url);
    }

    void saveCachedResponse()
    {
        if (!response || !carriesTheResource(request, *response) || request.url.isEmpty())
            return;
        // A login page that answered another address is not that address's content: stored under
        // it, it would be served offline in its place.
        if (answeredByLoginService() && !UrlCategorizer::isLoginUrl(request.url))
            return;
        // The CSRF token is a secret: it is kept in the keychain only, never in the response cache.
        if (rc::isCsrfTokenAddress(request.url))
            return;
        cacheManager().addResponse(request.url, mutableData, *response);
    }

    void checkForEAIRedirect()
    {
        if (!response || response->url.isEmpty() || request.url.isEmpty())
            return;
        if (!answeredByLoginService() || !UrlCategorizer::isPrivateAreaUrl(request.url))
            return;
        if (response->statusCode >= 300 && response->statusCode <= 399)
            return;
        logError(QStringLiteral("Requested private data, got EAI and no redirect"), "checkForEAIRedirect()");
        raiseForcedLogout();
    }
};

UrlProtocol::UrlProtocol(platform::UrlRequest request, std::optional<platform::CachedUrlResponse> cachedResponse,
                         std::shared_ptr<platform::UrlProtocolClient> client)
    : platform::UrlProtocol(std::move(request), std::move(cachedResponse), std::move(client))
{
}

UrlProtocol::~UrlProtocol() = default;

void UrlProtocol::setCacheManager(CacheManager *manager)
{
    injectedCacheManager = manager;
}

CacheManager &UrlProtocol::cacheManager()
{
    if (CacheManager *manager = injectedCacheManager.load())
        return *manager;
    return CacheManager::sharedInstance();
}

bool UrlProtocol::canInitWithRequest(const platform::UrlRequest &request)
{
    const QUrl &url = request.url;
    if (!url.isEmpty()) {
        QString address = absoluteString(url);
        if (address.startsWith(QLatin1String("data:")))
            address.truncate(30);
        else if (address.startsWith(Constants::URLs::DEVICES()))
            address = Constants::URLs::DEVICES() + QStringLiteral("<devid>/…"); // the device identifier stays out of the log
        logInfo(address + QStringLiteral(", ") + request.httpMethod, "canInitWithRequest");
    }
    if (rc::urlContainsErrorCode(url)) {
        // Never taken over, on any host. Only the web host's own address ends the session: any
        // page of any web view could carry the code, and another host has no say over it.
        if (isWebHost(url)) {
            logError(QStringLiteral("GAT-03 Error code found. Should log out user now"), "canInitWithRequest");
            if (firstSignalFor(absoluteString(url)))
                raiseForcedLogout();
        }
        return false;
    }
    if (!rc::cachable(url, request.httpMethod)) {
        logInfo(QStringLiteral("Request is not cachable"), "canInitWithRequest");
        return false;
    }
    if (propertyForKey(QString::fromLatin1(handledKey), request))
        return false;
    return true;
}

platform::UrlRequest UrlProtocol::canonicalRequestForRequest(const platform::UrlRequest &request)
{
    return request;
}

void UrlProtocol::failAtOnce(platform::UrlErrorCode code)
{
    client()->urlProtocolDidFailWithError(platform::NetError(code, request().url));
}

void UrlProtocol::startLoading()
{
    const QUrl &url = request().url;
    const QString address = absoluteString(url);
    if (rc::isHttpRequest(url)) {
        logError(QStringLiteral("*********** The following request want to load over http: ") + address
                     + QStringLiteral(". Request should be denied. **********"),
                 "startLoading()");
        failAtOnce(platform::UrlErrorCode::SecureConnectionFailed);
        return;
    }
    if (address == Constants::URLs::LOGINPAGE_BANKID() || address == Constants::URLs::LOGINPAGE_BANKID_MOBIL()) {
        logInfo(QStringLiteral("Dropping request for info-page on login-page because they contain links we dont want to show"),
                "startLoading()");
        failAtOnce(platform::UrlErrorCode::ResourceUnavailable);
        return;
    }
    CacheManager &cache = cacheManager();
    if (NetworkManager::isConnected()) {
        if (rc::isRequestToStaticResource(url) && loadCachedResponse(cache.cachedValuesForUrl(address, false)))
            return;
    } else if (loadCachedResponse(cache.cachedValuesForUrl(address, true))) {
        return;
    }
    createNewRequest();
}

bool UrlProtocol::loadCachedResponse(const std::optional<platform::FetchedValues> &item)
{
    if (!item)
        return false;
    const std::optional<std::pair<platform::HttpResponse, QByteArray>> answer = CachedResponseMapper::map(*item, request().url);
    if (!answer)
        return false; // an item that cannot be rebuilt: the network answers instead
    client()->urlProtocolDidReceiveResponse(answer->first, platform::UrlCacheStoragePolicy::NotAllowed);
    client()->urlProtocolDidLoadData(answer->second);
    client()->urlProtocolDidFinishLoading();
    return true;
}

void UrlProtocol::createNewRequest()
{
    platform::UrlRequest copy = request();
    if (isWebHost(copy.url))
        RequestBuilder::addHeadersForRequest(copy);
    setProperty(true, QString::fromLatin1(handledKey), copy);
    // The forwarding connection follows redirects itself: the client gets the final answer under
    // the address it asked for, and the login service's answer is seen by the redirect check.
    copy.followRedirects = true;

    m_forwarder = std::make_shared<Forwarder>();
    m_forwarder->request = request();
    m_forwarder->client = client();
    // The forwarded copy keeps the shared session's time-outs and limits.
    const platform::UrlSessionConfiguration configuration = platform::UrlSession::shared()->configuration();
    platform::UrlLoadOptions options;
    options.timeoutIntervalForRequest = configuration.timeoutIntervalForRequest;
    options.timeoutIntervalForResource = configuration.timeoutIntervalForResource;
    options.minimumSpeed = configuration.minimumSpeed;
    options.minimumSpeedWindow = configuration.minimumSpeedWindow;
    options.maximumResponseBytes = configuration.maximumResponseBytes;
    m_connection = platform::UrlLoader::start(copy, m_forwarder, options);
}

void UrlProtocol::stopLoading()
{
    if (m_connection)
        m_connection->cancel();
    m_connection.reset();
}

} // namespace svk
