// The interceptor in the URL-loading system, against the sandbox, with a cache of its own.
#include "CacheTestSupport.h"
#include "SessionTestSupport.h"

#include <app/cache/UrlProtocol.h>
#include <app/session/AsyncRequest.h>
#include <app/session/CurrentDevice.h>
#include <app/session/KeychainManager.h>
#include <app/session/TokenRequests.h>
#include <app/session/TokenStore.h>
#include <app/session/UserManager.h>
#include <app/shell/Constants.h>

#include <platform/defaults/UserDefaults.h>
#include <platform/net/CookieStore.h>
#include <platform/net/Reachability.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QTest>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

using namespace svk;
using Constants::URLs::BASE;
using sessiontest::Backend;
using sessiontest::NotificationRecorder;
using sessiontest::send;

namespace interceptortest {
platform::UrlRequest get(const QString &address)
{
    return platform::UrlRequest(QUrl(address));
}

// Counts what reached the back end, whatever the client received. An answer served from the cache
// leaves this number unchanged, which is how the tests tell the two sources apart.
int requestsTo(const QString &path)
{
    return int(Backend::shared().requestsTo(path).size());
}

// GoogleTest builds a new fixture object for each test, so each one starts with an empty cache in
// its own folder. The interceptor is registered for the duration of the test and works on that
// cache through a plain pointer.
class Interceptor : public ::testing::Test {
protected:
    void SetUp() override
    {
        Backend::shared().startClean();
        // Set before the class is registered, so that no request is intercepted while there is no
        // cache to work with.
        UrlProtocol::setCacheManager(&cache.manager);
        platform::UrlProtocol::registerClass<svk::UrlProtocol>();
        platform::Reachability::setOverride(true);
    }
    void TearDown() override
    {
        platform::Reachability::setOverride(std::nullopt);
        // The interceptor is unregistered before its cache pointer is cleared, and both happen
        // before the cache member is destroyed, which comes after TearDown(). Otherwise a late
        // request could reach a cache that is gone.
        platform::UrlProtocol::unregisterClass<svk::UrlProtocol>();
        UrlProtocol::setCacheManager(nullptr);
        KeychainManager::sharedManager().clear();
    }

    cachetest::TempCache cache;
};

// The path begins with a slash and BASE() ends with one, so the tests join them with
// BASE().chopped(1) to avoid a double slash.
const QString cardPath = QStringLiteral("/_public/session-kort/reise.html");

platform::UrlRequest withMethod(const QString &address, const char *method)
{
    // The braces matter: with parentheses, request(QUrl(address)) would be parsed as the
    // declaration of a function.
    platform::UrlRequest request{QUrl(address)};
    request.httpMethod = QString::fromLatin1(method);
    return request;
}

// Answers are stored in the order they ended: once a later answer is stored, every earlier one
// was dealt with.
bool earlierAnswersDealtWith(svk::CacheManager &manager, const QString &tag)
{
    // The tag must be new for each call within a test. A marker that is already stored would
    // satisfy the wait at once and prove nothing about the answers before it. The callers store a
    // token first, since this address counts as a customer page and is stored while signed in.
    const QString marker = BASE() + "net/echo?etter=" + tag;
    return send(get(marker)).response && cachetest::storedSoon(manager, marker);
}

// The bytes are copied out inside perform() because the item belongs to the cache's queue. An
// address that is not stored gives an empty array.
QByteArray storedData(svk::CacheManager &manager, const QString &address)
{
    QByteArray data;
    manager.perform([&]() {
        if (const CachedItem item = manager.cachedExactVersionForUrl(address))
            data = item->value("data").toByteArray();
    });
    return data;
}

// Holds the response cache's context on a thread of its own until released, so that storing an
// answer waits.
class CacheHold {
public:
    explicit CacheHold(svk::CacheManager &manager)
        : m_thread([this, &manager]() {
            manager.perform([this]() {
                std::unique_lock lock(m_mutex);
                m_holding = true;
                m_changed.notify_all();
                // Waiting releases m_mutex but does not leave perform(), so the context stays
                // occupied while the destructor can still take the mutex to set m_released.
                m_changed.wait(lock, [this]() { return m_released; });
            });
        })
    {
        // The constructor returns once the thread is inside perform(). Without this wait, a test
        // could go on before the context is held and its answer might be stored straight away.
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this]() { return m_holding; });
    }
    // Joining is required because the thread uses the mutex and flags of this object. The manager
    // must outlive the hold for the same reason.
    ~CacheHold()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    bool m_released = false;
    // Declared last so that the mutex, the condition variable and both flags are initialised
    // before the thread starts using them.
    std::thread m_thread;
};

// The interceptor checks each answer after it has ended, one at a time in the order the answers
// ended: once an answer that ended later is stored, the checks of the ones before it have run.
void waitForChecksOfEarlierAnswers(cachetest::TempCache &cache)
{
    // Static, so the number keeps rising across tests: ?etter=1, ?etter=2 and so on. A repeated
    // address within one cache would already be stored, and the wait would end without proving
    // anything.
    static int later = 0;
    // A public card page is stored without a token, so this helper also works right after a forced
    // logout, when the token is gone.
    const QString address = BASE().chopped(1) + cardPath + QStringLiteral("?etter=%1").arg(++later);
    ASSERT_TRUE(send(get(address)).response);
    ASSERT_TRUE(cachetest::storedSoon(cache.manager, address));
}

TEST_F(Interceptor, StaticCardPageIsStoredThenAnsweredFromTheCache)
{
    const sessiontest::Reply first = send(get(BASE().chopped(1) + cardPath));
    ASSERT_TRUE(first.response);
    EXPECT_EQ(first.response->statusCode, 200);
    EXPECT_TRUE(first.data->contains("Reiseforsikring"));
    // Storing happens after the client has its answer. Without this wait the second request could
    // find no copy and go to the network, which would make the count 2.
    ASSERT_TRUE(cachetest::storedSoon(cache.manager, BASE().chopped(1) + cardPath));
    EXPECT_EQ(requestsTo(cardPath), 1);

    // Online, a stored static resource does not go to the network.
    const sessiontest::Reply second = send(get(BASE().chopped(1) + cardPath));
    ASSERT_TRUE(second.response);
    EXPECT_EQ(second.data, first.data);
    EXPECT_TRUE(second.response->allHeaderFields.contains("X-Date-Cached"));
    EXPECT_EQ(requestsTo(cardPath), 1);

    // Offline as well.
    platform::Reachability::setOverride(false);
    const sessiontest::Reply offline = send(get(BASE().chopped(1) + cardPath));
    ASSERT_TRUE(offline.response) << (offline.error ? offline.error->debugDescription().toStdString() : "");
    EXPECT_EQ(offline.response->statusCode, 200);
    EXPECT_EQ(offline.data, first.data);
    EXPECT_EQ(requestsTo(cardPath), 1);
}

TEST_F(Interceptor, PrivatePagesGoToTheNetworkWhileOnlineAndCarryTheHeaders)
{
    Backend::shared().signInOnTheWeb();
    TokenStore::storeToken("sesjon");
    const QString page = Constants::URLs::IP_WEB() + "kunde/oversikt";
    ASSERT_EQ(send(get(page)).response->statusCode, 200);
    ASSERT_TRUE(cachetest::storedSoon(cache.manager, page));
    // A copy exists by now, yet this request must reach the back end as well: the count of 2 below
    // is the difference from a static card page, which stays at 1.
    ASSERT_EQ(send(get(page)).response->statusCode, 200);
    const QJsonArray seen = Backend::shared().requestsTo("/ip-web/kunde/oversikt");
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.at(0).toObject().value("headers").toObject().value("token").toString(), "sesjon");

    platform::Reachability::setOverride(false);
    const sessiontest::Reply offline = send(get(page));
    ASSERT_TRUE(offline.response);
    EXPECT_TRUE(offline.data->contains("Mine forsikringer"));
    EXPECT_EQ(requestsTo("/ip-web/kunde/oversikt"), 2);

    // Without a stored answer, offline fails with the connection's error.
    const sessiontest::Reply missing = send(get(page + "?annen=1"));
    EXPECT_FALSE(missing.response);
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->code, platform::UrlErrorCode::NotConnectedToInternet);
    platform::Reachability::setOverride(true); // usage tracking sends its events only online
    EXPECT_TRUE(sessiontest::trackedEventContains("NET5"));
}

TEST_F(Interceptor, TheCsrfTokenReplyIsNeverStored)
{
    Backend::shared().signInOnTheWeb();
    TokenStore::storeToken("sesjon"); // signed in: private answers are stored
    const sessiontest::Reply csrf = send(TokenRequests::csrfTokenRequest());
    ASSERT_TRUE(csrf.response);
    EXPECT_TRUE(csrf.data->contains("csrfToken"));
    // Answers are stored in the order they ended: once a later page is stored, the CSRF reply was
    // dealt with.
    const QString page = Constants::URLs::IP_WEB() + "kunde/oversikt";
    ASSERT_EQ(send(get(page)).response->statusCode, 200);
    ASSERT_TRUE(cachetest::storedSoon(cache.manager, page));
    EXPECT_FALSE(cache.manager.cachedResponseForUrl(Constants::URLs::CSRF_TOKEN()));

    // Offline there is no stored CSRF token to answer with.
    platform::Reachability::setOverride(false);
    EXPECT_FALSE(send(TokenRequests::csrfTokenRequest()).response);
}

TEST_F(Interceptor, ErrorAnswersAreDeliveredButNotStored)
{
    TokenStore::storeToken("t");
    const QString page = BASE() + "finnes/ikke.html";
    // An earlier copy is planted so that the test covers more than a missing entry: the 404 must
    // leave these bytes in place.
    ASSERT_TRUE(cache.manager.addResponse(QUrl(page), "tidligere", platform::HttpResponse(QUrl(page), 200, {})));
    const sessiontest::Reply answer = send(get(page));
    ASSERT_TRUE(answer.response);
    EXPECT_EQ(answer.response->statusCode, 404);
    cache.manager.perform([&]() {
        const CachedItem kept = cache.manager.cachedExactVersionForUrl(page);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->value("data").toByteArray(), "tidligere");
    });
}

TEST_F(Interceptor, AHeadAnswerLeavesTheOfflineCopyOfThePage)
{
    Backend::shared().signInOnTheWeb();
    TokenStore::storeToken("sesjon");
    const QString page = Constants::URLs::IP_WEB() + "kunde/oversikt";
    const sessiontest::Reply full = send(get(page));
    ASSERT_TRUE(full.response);
    ASSERT_TRUE(full.data->contains("Mine forsikringer"));
    ASSERT_TRUE(cachetest::storedSoon(cache.manager, page));

    // A HEAD answer has status 200 but no body. Stored under the same address, it would replace
    // the page with nothing, and the offline request at the end would get an empty answer.
    const sessiontest::Reply head = send(withMethod(page, "HEAD"));
    ASSERT_TRUE(head.response);
    EXPECT_EQ(head.response->statusCode, 200);
    EXPECT_TRUE(head.data->isEmpty());
    EXPECT_EQ(requestsTo("/ip-web/kunde/oversikt"), 2);
    ASSERT_TRUE(earlierAnswersDealtWith(cache.manager, "head"));

    platform::Reachability::setOverride(false);
    const sessiontest::Reply offline = send(get(page));
    ASSERT_TRUE(offline.response);
    EXPECT_EQ(offline.response->statusCode, 200);
    EXPECT_EQ(offline.data, full.data);
}

TEST_F(Interceptor, OnlyAnswersThatCarryTheResourceReplaceTheStoredCopy)
{
    struct Case {
        const char *method;
        int status;
        bool replaces;
    };
    // A copy is replaced by a GET answer that carries the full content, 200 or 203. The others do
    // not: HEAD and 204 have no body, 206 has a part, 201 and 202 report on an operation, and 404
    // is an error.
    const Case cases[] = {
        {"GET", 200, true},   {"GET", 203, true},   {"HEAD", 200, false}, {"GET", 204, false},
        {"GET", 206, false},  {"GET", 202, false},  {"GET", 201, false},  {"GET", 404, false},
    };
    TokenStore::storeToken("t"); // signed in: customer pages are stored
    for (const Case &c : cases) {
        const QString tag = QString::fromLatin1(c.method) + QString::number(c.status);
        SCOPED_TRACE(tag.toStdString());
        // The tag puts method and status into the address, so GET 200 and HEAD 200 get separate
        // entries and no case sees the copy left by another.
        const QString address = BASE() + "net/echo?status=" + QString::number(c.status) + "&tilfelle=" + tag;
        ASSERT_TRUE(cache.manager.addResponse(QUrl(address), "tidligere", platform::HttpResponse(QUrl(address), 200, {})));

        // The client gets the answer as it came.
        const sessiontest::Reply answer = send(withMethod(address, c.method));
        ASSERT_TRUE(answer.response);
        EXPECT_EQ(answer.response->statusCode, c.status);
        EXPECT_FALSE(answer.response->allHeaderFields.contains("X-Date-Cached"));
        ASSERT_TRUE(earlierAnswersDealtWith(cache.manager, tag));

        // The echo service answers with JSON that names the request's method. The planted text is
        // not JSON and would give an empty string here, so "GET" can come from the new answer
        // alone.
        const QByteArray stored = storedData(cache.manager, address);
        if (c.replaces)
            EXPECT_EQ(QJsonDocument::fromJson(stored).object().value("method").toString(), "GET");
        else
            EXPECT_EQ(stored, "tidligere");
    }
}

TEST_F(Interceptor, ExchangeRatesAreForwardedWithoutThePrivateAreaHeaders)
{
    Backend::shared().signInOnTheWeb();
    TokenStore::storeToken("sesjon");
    const QString rates = Constants::URLs::EXCHANGE_RATES() + "/net/echo?valuta=EUR";
    const sessiontest::Reply answer = send(get(rates));
    ASSERT_TRUE(answer.response);
    ASSERT_EQ(answer.response->statusCode, 200);
    ASSERT_TRUE(cachetest::storedSoon(cache.manager, rates)); // taken over and forwarded, not bypassed
    // The echo body lists the headers the server received, so this checks what was really sent and
    // not what the client set on its request.
    const QJsonObject headers = QJsonDocument::fromJson(*answer.data).object().value("headers").toObject();
    EXPECT_EQ(headers.value("host").toString(), QUrl(rates).host());
    for (const char *name : {"token", "devid", "applikasjon", "x-klient-navn", "x-klient-versjon", "x-requested-by"})
        EXPECT_FALSE(headers.contains(name)) << name;

    // The same request to the web host's private area carries them.
    const sessiontest::Reply own = send(get(Constants::URLs::IP_WEB() + "kunde/oversikt"));
    ASSERT_TRUE(own.response);
    const QJsonArray seen = Backend::shared().requestsTo("/ip-web/kunde/oversikt");
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.at(0).toObject().value("headers").toObject().value("token").toString(), "sesjon");
}

TEST_F(Interceptor, Net5IsReportedBeforeTheClientHearsOfTheFailure)
{
    // Storing answers waits while the cache is held; a failure must not wait for that, nor reach
    // its client before its report.
    TokenStore::storeToken("t"); // signed in: customer pages are stored
    // Kept in an optional so that the hold can be released in the middle of the test, before the
    // final wait for the delayed store.
    std::optional<CacheHold> hold(std::in_place, cache.manager);
    const QString waiting = BASE() + "net/echo?venter=1";
    ASSERT_TRUE(send(get(waiting)).response); // its store now waits

    // With logging on, reports are written to standard output, where the capture below can pick
    // them up.
    platform::UserDefaults::standard().setBool(true, QStringLiteral("loggingEnabled"));
    struct Outcome {
        QMutex mutex;
        std::optional<platform::NetError> error;
        QString loggedBefore;
        bool done = false;
    };
    // Shared with the callback, which may still run after the test has given up waiting; a local
    // variable would be gone by then.
    auto outcome = std::make_shared<Outcome>();
    platform::UrlRequest slow(QUrl(BASE() + "net/slow?ms=3000"));
    // The address asks for 3000 ms and the request allows one second, so it ends with a timeout.
    slow.timeoutInterval = 1;
    testing::internal::CaptureStdout();
    svk::AsyncRequest::send(slow, [outcome](auto, auto, auto error) {
        // Reading the capture as the callback's first step fixes the order: the text holds what
        // was logged before the client heard of the failure, and later output cannot slip in.
        const QString logged = QString::fromStdString(testing::internal::GetCapturedStdout());
        QMutexLocker lock(&outcome->mutex);
        outcome->error = error;
        outcome->loggedBefore = logged;
        outcome->done = true;
    });
    const bool done = QTest::qWaitFor([&]() {
        QMutexLocker lock(&outcome->mutex);
        return outcome->done;
    }, 20000);
    // Reading the capture also ends it and must happen once per capture. The callback has done so
    // if it ran; otherwise it is done here, so that later output is not swallowed.
    if (!done)
        testing::internal::GetCapturedStdout();
    platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("loggingEnabled"));
    // The waiting store cannot finish while the context is held, so the hold goes first. The
    // assertions that can end the test come after this cleanup.
    hold.reset();
    EXPECT_TRUE(cachetest::storedSoon(cache.manager, waiting)); // nothing of it outlives the cache
    ASSERT_TRUE(done);
    QMutexLocker lock(&outcome->mutex);
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->code, platform::UrlErrorCode::TimedOut);
    EXPECT_TRUE(outcome->loggedBefore.contains("NET5")) << outcome->loggedBefore.toStdString();
}

TEST_F(Interceptor, WhichRequestsAreTakenOver)
{
    struct Case {
        QString url;
        const char *method;
        bool taken;
    };
    // Being on the own host is not enough: other methods than GET and HEAD, the login address and
    // the login-success ping are left alone there. The exchange-rate service is taken over
    // although it has an address of its own.
    const Case cases[] = {
        {BASE() + "_public/kort/a.html", "GET", true},
        {BASE() + "_public/kort/a.html", "HEAD", true},
        {Constants::URLs::EXCHANGE_RATES() + "/kurser", "GET", true},
        {BASE() + "_public/kort/a.html", "POST", false},
        {BASE() + "ip-web/kunde/devicer/x/", "DELETE", false},
        {Constants::URLs::LOGIN_BANKID(), "GET", false},
        {BASE() + "ip-web/forsikringer/ping?TAM_OP=login_success", "GET", false},
        {"https://annen.example/", "GET", false},
        {"data:text/html;base64,PGh0bWw+PC9odG1sPg==", "GET", false},
    };
    for (const Case &c : cases) {
        platform::UrlRequest request(QUrl(c.url));
        request.httpMethod = c.method;
        EXPECT_EQ(UrlProtocol::canInitWithRequest(request), c.taken) << c.url.toStdString() << " " << c.method;
    }
    platform::UrlRequest forwarded(QUrl(BASE() + "_public/kort/a.html"));
    // This property marks a request that the interceptor has sent on itself. If such a request
    // were taken over again, it would be forwarded again without end.
    platform::UrlProtocol::setProperty(true, UrlProtocol::handledKey, forwarded);
    EXPECT_FALSE(UrlProtocol::canInitWithRequest(forwarded));
}

TEST_F(Interceptor, TheDeviceIdentifierStaysOutOfTheLog)
{
    platform::UserDefaults::standard().setBool(true, QStringLiteral("loggingEnabled"));
    const platform::UrlRequest registration = TokenRequests::registerDeviceRequest("csrf");
    // The capture starts after the request is built, so the log under test comes from
    // canInitWithRequest() alone. The registration address contains the device identifier, and the
    // log must show a placeholder in its place.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(UrlProtocol::canInitWithRequest(registration));
    const QString logged = QString::fromStdString(testing::internal::GetCapturedStdout());
    platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("loggingEnabled"));
    EXPECT_TRUE(logged.contains(Constants::URLs::DEVICES() + "<devid>/")) << logged.toStdString();
    EXPECT_FALSE(logged.contains(CurrentDevice::getCurrentDeviceUUID())) << logged.toStdString();
}

TEST_F(Interceptor, Gat03ForcesOneLogoutForTheWebHostOnly)
{
    TokenStore::storeToken("t");
    // The return value is not needed; the call makes sure that the shared user manager exists
    // before the first expired address is seen.
    UserManager::sharedInstance();
    NotificationRecorder recorder({"tokeninvalidated", "logoutevent"});
    platform::UrlRequest expired(QUrl(BASE() + "eai/feil?ERROR_CODE=GAT-03"));
    // The same request may be put to the interceptor several times. Three plain asks and one
    // marked as handled make four, and together they must give one logout.
    for (int ask = 0; ask < 3; ++ask)
        EXPECT_FALSE(UrlProtocol::canInitWithRequest(expired));
    platform::UrlProtocol::setProperty(true, UrlProtocol::handledKey, expired);
    EXPECT_FALSE(UrlProtocol::canInitWithRequest(expired));
    EXPECT_EQ(recorder.count("tokeninvalidated"), 1);
    EXPECT_EQ(recorder.count("logoutevent"), 1);
    EXPECT_FALSE(TokenStore::getToken());

    EXPECT_FALSE(UrlProtocol::canInitWithRequest(platform::UrlRequest(QUrl("https://annen.example/?ERROR_CODE=GAT-03"))));
    // The exchange-rate service's addresses are taken over, but never one with the code, and it
    // ends no session.
    const QString rates = Constants::URLs::EXCHANGE_RATES() + "/kurser";
    EXPECT_TRUE(UrlProtocol::canInitWithRequest(platform::UrlRequest(QUrl(rates))));
    EXPECT_FALSE(UrlProtocol::canInitWithRequest(platform::UrlRequest(QUrl(rates + "?ERROR_CODE=GAT-03"))));
    EXPECT_EQ(recorder.count("tokeninvalidated"), 1);
    EXPECT_TRUE(sessiontest::trackedEventContains("FORCED_LOGOUT"));
    // The forced logout sends the removals owed (its session's device among them): their answers.
    EXPECT_TRUE(sessiontest::owedRemovalsEnded());
}

TEST_F(Interceptor, LoginServiceAnsweringPrivateDataForcesLogoutAndIsNotStored)
{
    TokenStore::storeToken("utløpt");
    NotificationRecorder recorder({"tokeninvalidated"});
    const QString page = Constants::URLs::IP_WEB() + "kunde/oversikt";
    // The login page arrives with status 200, so the status alone would let it pass as the
    // customer page and be stored under that address.
    const sessiontest::Reply answer = send(get(page)); // no web session: sent to the login page
    ASSERT_TRUE(answer.response);
    EXPECT_EQ(answer.response->statusCode, 200);
    EXPECT_TRUE(answer.data->contains("Logg inn med BankID"));
    ASSERT_TRUE(recorder.waitFor("tokeninvalidated"));
    // The first notification may arrive before the checks are finished. Waiting for them makes the
    // count of 1 and the missing copy final results rather than early readings.
    waitForChecksOfEarlierAnswers(cache);
    EXPECT_EQ(recorder.count("tokeninvalidated"), 1);
    EXPECT_FALSE(cache.manager.cachedExactVersionForUrl(page));

    // The same request answered by the back end itself raises nothing.
    Backend::shared().signInOnTheWeb();
    // The forced logout ended the earlier session, so a new token is stored before the same
    // address is asked for again.
    TokenStore::storeToken("gyldig");
    ASSERT_EQ(send(get(page)).response->statusCode, 200);
    // A mistaken logout would come after the answer, during its check. The count is therefore read
    // once that check has run, and it must still be the 1 from the first part.
    waitForChecksOfEarlierAnswers(cache);
    EXPECT_EQ(recorder.count("tokeninvalidated"), 1);
}

TEST_F(Interceptor, BankIdInfoPagesAreDropped)
{
    const sessiontest::Reply dropped = send(get(Constants::URLs::LOGINPAGE_BANKID_MOBIL()));
    EXPECT_FALSE(dropped.response);
    EXPECT_TRUE(dropped.error);
    // The client gets an error instead of an answer, and a count of zero shows that the request
    // was stopped before it was sent, not rejected by the back end.
    EXPECT_EQ(requestsTo("/no/0/ajax/loginpage-bankid-mobil"), 0);
}

} // namespace interceptortest
