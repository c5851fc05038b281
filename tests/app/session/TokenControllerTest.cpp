#include "LateTrafficCheck.h"
#include "SessionTestSupport.h"

#include <app/session/AsyncRequest.h>
#include <app/session/CurrentDevice.h>
#include <app/session/DeviceRegistrations.h>
#include <app/session/KeychainManager.h>
#include <app/session/RequestBuilder.h>
#include <app/session/StoredPreferences.h>
#include <app/session/TokenController.h>
#include <app/session/TokenRequests.h>
#include <app/session/TokenStore.h>
#include <app/session/UserManager.h>
#include <app/shell/Constants.h>
#include <app/tracking/ErrorMessageSanitizer.h>

#include <platform/defaults/UserDefaults.h>
#include <platform/net/Reachability.h>
#include <platform/notifications/NotificationCenter.h>
#include <platform/net/UrlProtocol.h>
#include <platform/net/UrlSession.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

using namespace svk;
using sessiontest::Backend;
using sessiontest::NotificationRecorder;
using sessiontest::owedRemovalsEnded;

namespace {
platform::HttpResponse httpResponse(int status, const QString &contentType)
{
    return platform::HttpResponse(QUrl("https://www.solvarkin.test/x"), status, {{"Content-Type", contentType}});
}
const QStringList tokenNotifications = {"tokencreated", "tokendeletedfinished", "COULD_NOT_RETRIEVE_TOKEN"};

// The text usage tracking sends for an error: code, "_", the message as the analytics service takes it.
QString trackedError(const char *code, const QString &message)
{
    return QString::fromLatin1(code) + '_' + TrackingMetaCreator::ErrorMessageSanitizer::stringToTrackingString(message);
}

// Counts the runs of the travel-card prefetch hook, and what it found when it ran; removed with the object.
struct PrefetchHook {
    struct Runs {
        QMutex mutex;
        int count = 0;
        bool sawToken = false;
        QStringList notificationsBefore;
    };
    explicit PrefetchHook(const NotificationRecorder &recorder)
        : runs(std::make_shared<Runs>())
    {
        TokenController::setAfterRegistration([runs = runs, &recorder]() {
            QMutexLocker lock(&runs->mutex);
            ++runs->count;
            runs->sawToken = TokenStore::getToken().has_value();
            runs->notificationsBefore = recorder.names();
        });
    }
    ~PrefetchHook() { TokenController::setAfterRegistration(nullptr); }
    int count() const
    {
        QMutexLocker lock(&runs->mutex);
        return runs->count;
    }
    std::shared_ptr<Runs> runs;
};

// Answers the device registration with a body and no HTTP response at all, as a loader for another
// kind of address would.
class AnswerWithoutResponse : public platform::UrlProtocol {
public:
    using platform::UrlProtocol::UrlProtocol;
    static bool canInitWithRequest(const platform::UrlRequest &request)
    {
        return request.httpMethod == QLatin1String("POST")
            && request.url.toString().startsWith(Constants::URLs::DEVICES());
    }
    void startLoading() override
    {
        client()->urlProtocolDidLoadData("token-without-response");
        client()->urlProtocolDidFinishLoading();
    }
    void stopLoading() override {}
};
} // namespace

TEST(TokenReplies, CsrfReply)
{
    using Type = CSRFTokenError::Type;
    const QByteArray good = "<?xml version=\"1.0\"?><csrfToken><value>abc</value></csrfToken>";
    // No token, and the reason why.
    const auto failure = [](std::optional<QByteArray> data, std::optional<platform::NetError> error = std::nullopt) {
        CSRFTokenError reason{};
        EXPECT_FALSE(TokenController::parseCSRFResponse(data, std::nullopt, error, &reason));
        return reason.type;
    };

    // The status of the reply does not matter.
    EXPECT_EQ(TokenController::parseCSRFResponse(good, httpResponse(500, "text/html"), std::nullopt), QStringLiteral("abc"));
    EXPECT_EQ(failure(good, platform::NetError(platform::UrlErrorCode::TimedOut)), Type::ErrorReturnedFromService);
    EXPECT_EQ(failure(std::nullopt), Type::NoDataRetrieved);
    for (const QByteArray &body : {QByteArray("<html><body>Feil</body></html>"), QByteArray("<csrfToken><value/></csrfToken>"),
                                  QByteArray("<csrfToken><annen>x</annen></csrfToken>"), QByteArray("<svar><value>x</value></svar>"),
                                  QByteArray("ikke xml")})
        EXPECT_EQ(failure(body), Type::ParseError) << body.constData();
}

TEST(TokenReplies, RegistrationReply)
{
    using Type = RegisterTokenError::Type;
    // No token, and the reason why.
    const auto check = [](std::optional<QByteArray> data, std::optional<platform::HttpResponse> response,
                          std::optional<platform::NetError> error = std::nullopt) {
        RegisterTokenError reason{};
        EXPECT_FALSE(TokenController::checkForErrorsAndUnwrapAuthToken(data, response, error, &reason));
        return reason;
    };
    EXPECT_EQ(TokenController::checkForErrorsAndUnwrapAuthToken("tok", httpResponse(200, "application/xml;charset=UTF-8"),
                                                                 std::nullopt),
              QByteArray("tok"));

    const auto failed = [](const RegisterTokenError &reason) { return reason; };
    EXPECT_EQ(failed(check("tok", std::nullopt, platform::NetError(platform::UrlErrorCode::TimedOut))).type,
              Type::ErrorReturnedFromService);
    EXPECT_EQ(failed(check(std::nullopt, httpResponse(200, "application/xml"))).type, Type::NoDataRetrieved);
    EXPECT_EQ(failed(check("tok", std::nullopt)).type, Type::NoResponse);
    const RegisterTokenError status = failed(check("tok", httpResponse(201, "application/xml")));
    EXPECT_EQ(status.type, Type::StatusCodeNotMatching);
    EXPECT_EQ(status.statusCode, 201);
    const RegisterTokenError json = failed(check("tok", httpResponse(200, "application/json")));
    EXPECT_EQ(json.type, Type::MIMETypeNotMatching);
    EXPECT_EQ(json.mimeType, QStringLiteral("application/json"));
    EXPECT_EQ(failed(check("tok", httpResponse(200, "Application/XML"))).type, Type::MIMETypeNotMatching);
    EXPECT_FALSE(failed(check("tok", httpResponse(200, ""))).mimeType.has_value());
    // An empty body is no token; an error status or type is still reported as such.
    EXPECT_EQ(failed(check("", httpResponse(200, "application/xml"))).type, Type::NoDataRetrieved);
    EXPECT_EQ(failed(check("", httpResponse(500, "application/xml"))).type, Type::StatusCodeNotMatching);
    EXPECT_EQ(failed(check("", httpResponse(200, "text/html"))).type, Type::MIMETypeNotMatching);
}

namespace {
// Holds the sandbox's answers to `path` until the app's request to it has arrived; then the shared
// session's requests that start from then on give up after a second without an answer, and the
// held answer goes: the request that follows it (the next step of a flow) has the short time-out,
// the one held and those before it the usual one. The time-out is restored as the object goes.
class ShortTimeOutAfter {
public:
    explicit ShortTimeOutAfter(QString path)
        : m_path(std::move(path))
        , m_original(platform::UrlSession::shared()->configuration())
    {
        EXPECT_TRUE(Backend::shared().holdAnswers(m_path));
    }
    ~ShortTimeOutAfter()
    {
        platform::UrlSession::shared()->setConfiguration(m_original);
        if (!m_released)
            Backend::shared().letAnswersGo(m_path);
    }
    ShortTimeOutAfter(const ShortTimeOutAfter &) = delete;
    ShortTimeOutAfter &operator=(const ShortTimeOutAfter &) = delete;

    bool shortenAndLetGo()
    {
        const bool arrived = QTest::qWaitFor([&] {
            for (const QJsonValue &request : Backend::shared().arrivedRequests()) {
                if (request.toObject().value("path").toString() == m_path)
                    return true;
            }
            return false;
        }, 15000);
        platform::UrlSessionConfiguration quick = m_original;
        quick.timeoutIntervalForRequest = 1;
        platform::UrlSession::shared()->setConfiguration(quick);
        m_released = true;
        return Backend::shared().letAnswersGo(m_path) && arrived;
    }

private:
    QString m_path;
    platform::UrlSessionConfiguration m_original;
    bool m_released = false;
};
} // namespace

class TokenFlows : public ::testing::Test {
protected:
    void SetUp() override
    {
        Backend::shared().startClean();
        Backend::shared().signInOnTheWeb();
        StoredPreferences().setOwedDeviceRemovals({});
        StoredPreferences().setDeviceRequestsInDoubt({});
        // A removal whose registration is in doubt goes again only where a test asks for it.
        DeviceRegistrations::setRetryForTesting(std::nullopt);
    }
    void TearDown() override
    {
        EXPECT_TRUE(owedRemovalsEnded());
        DeviceRegistrations::setRetryForTesting(
            DeviceRegistrations::Backoff{DeviceRegistrations::firstRetryMs, DeviceRegistrations::longestRetryMs});
        KeychainManager::sharedManager().clear();
    }
};

TEST_F(TokenFlows, RegistrationStoresTheSessionToken)
{
    NotificationRecorder recorder(tokenNotifications);
    TokenController::create()->registerDevice();
    ASSERT_TRUE(recorder.waitFor("tokencreated"));
    EXPECT_EQ(recorder.names(), QStringList{"tokencreated"});

    const QString device = CurrentDevice::getCurrentDeviceUUID();
    EXPECT_TRUE(TokenStore::getToken().has_value());
    EXPECT_TRUE(CsrfTokenStore::getCsrfToken().has_value());
    const QJsonArray registrations = Backend::shared().requestsTo("/ip-web/kunde/devicer/" + device + "/"
                                                                  + CurrentDevice::getCurrentDeviceName());
    ASSERT_EQ(registrations.size(), 1);
    const QJsonObject headers = registrations.at(0).toObject().value("headers").toObject();
    EXPECT_EQ(headers.value("x-requested-by").toString(), *CsrfTokenStore::getCsrfToken());
    EXPECT_FALSE(headers.contains("token"));
}

TEST_F(TokenFlows, FailedRepliesEndInTheirCodes)
{
    struct Case {
        const char *mode;
        const char *code;
        QString message;
    };
    const Case cases[] = {
        {"csrf=novalue", "TOK5", "Failed to parse csrf token"},
        {"csrf=html", "TOK5", "Failed to parse csrf token"},
        {"csrf=empty", "TOK5", "Failed to parse csrf token"},
        {"register=json", "TOK8", "Token service: Unexpected MIMEType. application/json"},
        {"register=status201", "TOK9", "Token service: Unexpected status code: 201"},
        {"register=error500", "TOK9", "Token service: Unexpected status code: 500"},
        // An empty token is no session: a failure, never "tokencreated".
        {"register=empty", "TOK6", "Token service: No data returned"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        Backend::shared().set(QStringLiteral("reset=1&") + c.mode);
        Backend::shared().signInOnTheWeb();
        KeychainManager::sharedManager().clear();
        NotificationRecorder recorder(tokenNotifications);
        PrefetchHook prefetch(recorder);
        TokenController::create()->registerDevice();
        ASSERT_TRUE(recorder.waitFor("COULD_NOT_RETRIEVE_TOKEN"));
        ASSERT_TRUE(owedRemovalsEnded());
        EXPECT_FALSE(TokenStore::getToken());
        EXPECT_TRUE(sessiontest::trackedEventContains(trackedError(c.code, c.message)));
        EXPECT_EQ(recorder.names(), QStringList{"COULD_NOT_RETRIEVE_TOKEN"});
        EXPECT_EQ(prefetch.count(), 0);
    }
}

TEST_F(TokenFlows, NoAnswerAtAllEndsInItsCode)
{
    const QString token = QStringLiteral("tidligere-sesjon");
    struct Case {
        const char *name;
        std::function<void()> arrange;
        std::function<void()> restore;
        const char *code;
        QString message;
    };
    const Case cases[] = {
        // Offline: the CSRF request fails before any registration is sent.
        {"offline", [] { platform::Reachability::setOverride(false); },
         [] { platform::Reachability::setOverride(std::nullopt); }, "TOK2",
         platform::NetError(platform::UrlErrorCode::NotConnectedToInternet).localizedDescription()},
        // The registration reply comes without a response to judge.
        {"no response", [] { platform::UrlProtocol::registerClass<AnswerWithoutResponse>(); },
         [] { platform::UrlProtocol::unregisterClass<AnswerWithoutResponse>(); }, "TOK7",
         "Token service: No response returned"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Backend::shared().clearRequests();
        TokenStore::storeToken(token);
        NotificationRecorder recorder(tokenNotifications);
        PrefetchHook prefetch(recorder);
        c.arrange();
        TokenController::create()->registerDevice();
        const bool reported = recorder.waitFor("COULD_NOT_RETRIEVE_TOKEN") && owedRemovalsEnded();
        c.restore();
        ASSERT_TRUE(reported);
        EXPECT_EQ(recorder.names(), QStringList{"COULD_NOT_RETRIEVE_TOKEN"});
        EXPECT_EQ(TokenStore::getToken(), token); // a failed registration leaves the stored token as it was
        EXPECT_EQ(prefetch.count(), 0);
        for (const QJsonValue &request : Backend::shared().requests())
            EXPECT_NE(request.toObject().value("method").toString(), "POST"); // no registration reached the back end
        EXPECT_TRUE(sessiontest::trackedEventContains(trackedError(c.code, c.message)));
    }
}

TEST_F(TokenFlows, TheTravelCardPrefetchFollowsAnAcceptedRegistration)
{
    struct Case {
        const char *mode;
        bool tokenStored;
    };
    // A body that is not UTF-8 stores nothing, yet the reply passed its checks: the prefetch runs
    // and finds no token.
    const Case cases[] = {{"register=ok", true}, {"register=badutf8", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        Backend::shared().set(QStringLiteral("reset=1&") + c.mode);
        Backend::shared().signInOnTheWeb();
        KeychainManager::sharedManager().clear();
        NotificationRecorder recorder(tokenNotifications);
        PrefetchHook prefetch(recorder);
        TokenController::create()->registerDevice();
        ASSERT_TRUE(QTest::qWaitFor([&]() { return prefetch.count() == 1; }, 15000));
        ASSERT_TRUE(owedRemovalsEnded());
        QMutexLocker lock(&prefetch.runs->mutex);
        // It runs last: after the token was stored and announced.
        EXPECT_EQ(prefetch.runs->sawToken, c.tokenStored);
        EXPECT_EQ(prefetch.runs->notificationsBefore, c.tokenStored ? QStringList{"tokencreated"} : QStringList{});
    }
}

TEST_F(TokenFlows, ABodyThatIsNotUtf8StoresNothing)
{
    Backend::shared().set("register=badutf8");
    NotificationRecorder recorder(tokenNotifications);
    TokenController::create()->registerDevice();
    // The registration was answered; nothing follows from it.
    ASSERT_TRUE(QTest::qWaitFor([]() { return CsrfTokenStore::getCsrfToken().has_value(); }, 10000));
    // The session runs its completions one at a time in the order the answers came: once the
    // back end has sent the registration's answer and a request sent after it has its own, the
    // registration's handler has run.
    const auto registrationAnswered = [] {
        for (const QJsonValue &entry : Backend::shared().requests()) {
            if (entry.toObject().value("method").toString() == "POST")
                return true;
        }
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(registrationAnswered, 10000));
    ASSERT_TRUE(sessiontest::send(platform::UrlRequest(QUrl(Backend::shared().baseUrl() + "/_public/session-kort/reise.html"))).response);
    EXPECT_TRUE(recorder.names().isEmpty());
    EXPECT_FALSE(TokenStore::getToken());
}

TEST_F(TokenFlows, RegistrationTimeOutIsTok1)
{
    Backend::shared().set("register=slow");
    NotificationRecorder recorder(tokenNotifications);
    {
        // The registration alone gives up after a second: the CSRF token's answer comes as usual.
        ShortTimeOutAfter csrf(QUrl(Constants::URLs::CSRF_TOKEN()).path());
        TokenController::create()->registerDevice();
        ASSERT_TRUE(csrf.shortenAndLetGo());
        EXPECT_TRUE(recorder.waitFor("COULD_NOT_RETRIEVE_TOKEN"));
    }
    EXPECT_TRUE(sessiontest::trackedEventContains("TOK1"));
    // The back end's late answer is waited for: it makes the registration the app gave up on.
    EXPECT_TRUE(QTest::qWaitFor([] { return !Backend::shared().registeredDevices().isEmpty(); }, 15000));
    EXPECT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
}

TEST_F(TokenFlows, RemovalDeletesEveryItemWhateverTheAnswer)
{
    struct Case {
        const char *mode;
        QStringList notifications;
        int deleteRequests; // without a CSRF token no delete request goes out
    };
    const Case cases[] = {
        {"remove=ok", {"tokendeletedfinished"}, 1},
        {"remove=error500", {"tokendeletedfinished"}, 1},
        {"csrf=novalue", {"COULD_NOT_RETRIEVE_TOKEN", "tokendeletedfinished"}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        Backend::shared().set(QStringLiteral("reset=1&") + c.mode);
        Backend::shared().clearRequests();
        TokenStore::storeToken("gammel");
        const QString device = CurrentDevice::getCurrentDeviceUUID();
        NotificationRecorder recorder(tokenNotifications);
        TokenController::create()->unregisterDevice();
        ASSERT_TRUE(recorder.waitFor("tokendeletedfinished"));
        EXPECT_EQ(recorder.names(), c.notifications);
        EXPECT_FALSE(TokenStore::getToken());
        EXPECT_FALSE(KeychainManager::sharedManager().text("devid"));
        int deletes = 0;
        for (const QJsonValue &request : Backend::shared().requests())
            deletes += request.toObject().value("method").toString() == "DELETE";
        EXPECT_EQ(deletes, c.deleteRequests);
        EXPECT_EQ(Backend::shared().requestsTo("/ip-web/kunde/devicer/" + device + "/").size(), c.deleteRequests);
    }
    EXPECT_TRUE(sessiontest::trackedEventContains("TOK3"));
}

// A sign-out that could not remove the device (no CSRF token) leaves the removal owed; a later start
// that is signed out sends it, under the device's identity, and then owes nothing. Signed in, it
// sends none: the registration is the current one.
TEST_F(TokenFlows, ARemovalASignOutCouldNotMakeIsMadeByALaterSignedOutStart)
{
    StoredPreferences preferences;
    Backend::shared().set(QStringLiteral("reset=1&csrf=novalue"));
    TokenStore::storeToken("gammel");
    const QString device = CurrentDevice::getCurrentDeviceUUID();
    NotificationRecorder recorder(tokenNotifications);
    TokenController::create()->unregisterDevice();
    ASSERT_TRUE(recorder.waitFor("tokendeletedfinished"));
    ASSERT_TRUE(preferences.deviceRemovalOwed());

    // Signed in again (a registration the keychain kept makes it false; here the token alone).
    Backend::shared().set(QStringLiteral("reset=1"));
    Backend::shared().clearRequests();
    TokenStore::storeToken("ny");
    // Nothing is sent: the call has ended (a request it sent would have had its answer first).
    auto ended = std::make_shared<std::atomic_bool>(false);
    TokenController::create()->removeOwedDeviceRegistration([ended] { *ended = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended->load(); }, 15000));
    const QJsonArray arrived = Backend::shared().arrivedRequests();
    EXPECT_TRUE(std::none_of(arrived.begin(), arrived.end(), [](const QJsonValue &request) {
        return request.toObject().value("path").toString().startsWith(QLatin1String("/ip-web/kunde/"));
    })) << "a signed-in start asked to remove the device";
    EXPECT_TRUE(preferences.deviceRemovalOwed());

    TokenStore::deleteToken();
    ASSERT_FALSE(TokenStore::getToken());
    Backend::shared().clearRequests();
    TokenController::create()->removeOwedDeviceRegistration();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !preferences.deviceRemovalOwed(); }, 15000)) << "the removal was not made";
    EXPECT_EQ(Backend::shared().requestsTo("/ip-web/kunde/devicer/" + device + "/").size(), 1);
    // Nothing else of a sign-out: no logout page.
    EXPECT_EQ(Backend::shared().requestsTo("/pkmslogout").size(), 0);
}

// A stored device identifier that is empty, "." or ".." names no device in the removal's address
// (it would name the devices' collection or the folder above): the installation's identity stands for
// it, and is stored over it.
TEST_F(TokenFlows, AStoredDeviceThatNamesNoDeviceIsReplacedByTheInstallations)
{
    const QString installation = CurrentDevice::identifierForVendor();
    for (const char *stored : {"", ".", ".."}) {
        SCOPED_TRACE(stored);
        Backend::shared().set(QStringLiteral("reset=1"));
        Backend::shared().clearRequests();
        TokenStore::storeToken("gammel");
        KeychainManager::sharedManager().setText(QString::fromLatin1(stored), QStringLiteral("devid"));
        NotificationRecorder recorder(tokenNotifications);
        TokenController::create()->unregisterDevice();
        ASSERT_TRUE(recorder.waitFor("tokendeletedfinished"));
        QStringList deletes;
        for (const QJsonValue &request : Backend::shared().requests()) {
            if (request.toObject().value("method").toString() == "DELETE")
                deletes << request.toObject().value("path").toString();
        }
        EXPECT_TRUE(deletes == QStringList{"/ip-web/kunde/devicer/" + installation + "/"})
            << deletes.size() << " removals, not the installation's device";
    }
}

namespace {
// A start's owed removals, waited for until each one begun has its answer.
bool removeOwedRegistrations()
{
    auto done = std::make_shared<std::atomic_bool>(false);
    TokenController::create()->removeOwedDeviceRegistration([done] { *done = true; });
    return QTest::qWaitFor([&] { return done->load(); }, 20000);
}

// Holds the sandbox's answers to requests to `path` until release(), or until the object goes.
class HeldAnswers {
public:
    explicit HeldAnswers(QString path)
        : m_path(std::move(path))
    {
        EXPECT_TRUE(Backend::shared().holdAnswers(m_path)) << "the sandbox holds no answers";
    }
    ~HeldAnswers() { release(); }
    HeldAnswers(const HeldAnswers &) = delete;
    HeldAnswers &operator=(const HeldAnswers &) = delete;
    void release()
    {
        if (!std::exchange(m_released, true)) {
            EXPECT_TRUE(Backend::shared().letAnswersGo(m_path));
        }
    }

private:
    QString m_path;
    bool m_released = false;
};

int arrivedCount(const char *method, const QString &path)
{
    const QJsonArray requests = Backend::shared().arrivedRequests();
    return int(std::count_if(requests.begin(), requests.end(), [&](const QJsonValue &request) {
        return request.toObject().value("method").toString() == QLatin1String(method)
            && request.toObject().value("path").toString() == path;
    }));
}

bool arrived(const char *method, const QString &path)
{
    return arrivedCount(method, path) > 0;
}

// Sends the request as the token controller sends its own (the same queue, the same session) and
// waits for its answer.
bool answeredAsTheAppSendsIt(const platform::UrlRequest &request)
{
    auto answered = std::make_shared<std::atomic_bool>(false);
    AsyncRequest::send(request, platform::QueuePriority::UserInitiated, [answered](auto, auto, auto) { *answered = true; });
    return QTest::qWaitFor([&] { return answered->load(); }, 15000);
}

} // namespace

// An owed removal is settled by an answer that says the registration is gone (2xx) or was never
// there (404); one the back end refused or failed stays owed for a later start (before, any answer
// settled it), until the back end has refused it a bounded number of times. The customer's own
// sign-out follows the same rule.
TEST_F(TokenFlows, AnOwedRemovalSettlesOnlyWhenTheBackEndConfirmsIt)
{
    const QString device = QStringLiteral("5F0C2E4A-9B1D-4C77-8E21-3A6D0B9F4C10");
    const QString address = "/ip-web/kunde/devicer/" + device + "/";
    struct Case {
        const char *mode;
        bool settled;
    };
    for (const Case &c : {Case{"remove=ok", true}, Case{"remove=notfound", true}, Case{"remove=error500", false},
                          Case{"remove=error403", false}}) {
        SCOPED_TRACE(c.mode);
        Backend::shared().set(QStringLiteral("reset=1&") + c.mode);
        Backend::shared().clearRequests();
        TokenStore::deleteToken();
        StoredPreferences().setOwedDeviceRemovals({{device, 0}});
        ASSERT_TRUE(removeOwedRegistrations());
        EXPECT_EQ(Backend::shared().requestsTo(address).size(), 1);
        EXPECT_EQ(DeviceRegistrations::isOwed(device), !c.settled);
    }

    // Refused by the back end at every start: tried at each, and given up after the bound.
    Backend::shared().set(QStringLiteral("reset=1&remove=error403"));
    Backend::shared().clearRequests();
    StoredPreferences().setOwedDeviceRemovals({{device, 0}});
    for (int start = 1; start <= DeviceRegistrations::maximumFailures; ++start) {
        ASSERT_TRUE(removeOwedRegistrations());
        EXPECT_EQ(Backend::shared().requestsTo(address).size(), start);
        EXPECT_EQ(DeviceRegistrations::isOwed(device), start < DeviceRegistrations::maximumFailures) << "start " << start;
    }
    ASSERT_TRUE(removeOwedRegistrations());
    EXPECT_EQ(Backend::shared().requestsTo(address).size(), DeviceRegistrations::maximumFailures) << "tried without end";

    // The customer's sign-out that the back end refused leaves its removal owed. A sign-out ends with
    // the web session's logout (the user manager's, made here if no test before made it): each case
    // waits for its answer and for what that answer starts.
    UserManager::sharedInstance();
    for (const Case &c : {Case{"remove=error500", false}, Case{"remove=error403", false}, Case{"remove=notfound", true}}) {
        SCOPED_TRACE(c.mode);
        Backend::shared().set(QStringLiteral("reset=1&") + c.mode);
        StoredPreferences().setOwedDeviceRemovals({});
        TokenStore::storeToken("gammel");
        const QString current = CurrentDevice::getCurrentDeviceUUID();
        const qsizetype logouts = Backend::shared().requestsTo("/pkmslogout").size();
        NotificationRecorder recorder(tokenNotifications);
        TokenController::create()->unregisterDevice();
        ASSERT_TRUE(recorder.waitFor("tokendeletedfinished"));
        EXPECT_EQ(DeviceRegistrations::isOwed(current), !c.settled);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Backend::shared().requestsTo("/pkmslogout").size() > logouts; }, 20000))
            << "no logout of the web session";
        EXPECT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
    }
}

// A sign-in while the start's owed removal is on its way waits for its answer, so the back end
// never takes the removal after the new registration (before, the registration went at once and the
// late removal removed it: signed in, with no device at the back end). A sign-in begun before the
// removal goes keeps it from going: the registration replaces the device's.
TEST_F(TokenFlows, ASignInIsNeverRemovedByTheStartsOwedRemoval)
{
    const QString device = CurrentDevice::getCurrentDeviceUUID();
    const QString address = "/ip-web/kunde/devicer/" + device + "/";
    TokenStore::deleteToken();
    StoredPreferences().setOwedDeviceRemovals({{device, 0}});
    const QString csrfPath = QUrl(Constants::URLs::CSRF_TOKEN()).path();
    auto done = std::make_shared<std::atomic_bool>(false);
    {
        HeldAnswers removal(address);
        TokenController::create()->removeOwedDeviceRegistration([done] { *done = true; });
        // The removal has reached the back end, which holds its answer while the sign-in begins.
        ASSERT_TRUE(QTest::qWaitFor([&] { return arrived("DELETE", address); }, 15000));
        NotificationRecorder recorder(tokenNotifications);
        TokenController::create()->registerDevice();
        // Nothing of the sign-in has gone while the removal is held: a request sent as its first
        // would be, and sent after it, has had its answer, and is the only one since the removal's.
        ASSERT_TRUE(answeredAsTheAppSendsIt(TokenRequests::csrfTokenRequest()));
        EXPECT_EQ(arrivedCount("GET", csrfPath), 2) << "the sign-in did not wait for the removal's answer";
        removal.release();
        ASSERT_TRUE(recorder.waitFor("tokencreated", 1, 30000));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->load(); }, 15000));
    EXPECT_TRUE(Backend::shared().registeredDevices().contains(device)) << "the owed removal removed the new registration";
    EXPECT_FALSE(DeviceRegistrations::isOwed(device));
    EXPECT_EQ(TokenStore::knownTokenState(), TokenStore::State::Present);

    // Signed out again, the removal owed once more; the sign-in begins while the removal's CSRF
    // token is held at the back end: no removal goes (before, it went whatever happened meanwhile).
    TokenStore::deleteToken();
    Backend::shared().set(QStringLiteral("reset=1"));
    Backend::shared().signInOnTheWeb();
    Backend::shared().clearRequests();
    StoredPreferences().setOwedDeviceRemovals({{device, 0}});
    NotificationRecorder again(tokenNotifications);
    done->store(false);
    {
        HeldAnswers csrf(csrfPath);
        TokenController::create()->removeOwedDeviceRegistration([done] { *done = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return arrived("GET", csrfPath); }, 15000));
        TokenController::create()->registerDevice();
    }
    ASSERT_TRUE(again.waitFor("tokencreated", 1, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->load(); }, 15000));
    EXPECT_EQ(Backend::shared().requestsTo(address).size(), 0) << "the removal went after the sign-in had begun";
    EXPECT_TRUE(Backend::shared().registeredDevices().contains(device));
    EXPECT_FALSE(DeviceRegistrations::isOwed(device)) << "the kept registration replaced the owed one";
}

namespace {
// A sign-in as the web login's success starts it: the device its session goes by, none when the
// registration failed.
std::optional<QString> signIn()
{
    Backend::shared().signInOnTheWeb();
    NotificationRecorder recorder(tokenNotifications);
    TokenController::create()->registerDevice();
    // Its end sends the owed removals it held back: their answers are waited for too.
    if (!QTest::qWaitFor([&] { return !recorder.names().isEmpty(); }, 20000) || !owedRemovalsEnded()
        || recorder.names() != QStringList{"tokencreated"})
        return std::nullopt;
    return DeviceRegistrations::deviceOfSession(TokenStore::getToken());
}

// "Logg ut" as the window starts it, waited for to its end (the logout page's answer, and what
// that starts).
bool logOut()
{
    UserManager::sharedInstance();
    NotificationRecorder logouts({"logoutevent"});
    UserManager::sharedInstance().unregisterDevice();
    return logouts.waitFor("logoutevent", 1, 20000) && testsupport::waitUntilNoRequestUnderWay(20000);
}

// Whether a private request with the session's headers is let in (not sent to the login).
bool sessionLetIn()
{
    platform::UrlRequest ping(QUrl(Constants::URLs::IP_WEB() + QStringLiteral("kunde/ping")));
    RequestBuilder::addHeadersForRequest(ping);
    const sessiontest::Reply reply = sessiontest::send(ping);
    return reply.response && reply.response->statusCode == 200
        && !reply.response->url.path().startsWith(QLatin1String("/eai/"));
}

// The notes of the requests in doubt, as if every one had gone `minutes` earlier.
void ageRequestsInDoubt(int minutes)
{
    StoredPreferences preferences;
    QMap<QString, QStringList> requests = preferences.deviceRequestsInDoubt();
    for (QStringList &notes : requests) {
        for (QString &note : notes)
            note = note.section('@', 0, 0) + '@' + QString::number(note.section('@', 1).toLongLong() - qint64(minutes) * 60000);
    }
    preferences.setDeviceRequestsInDoubt(requests);
}
} // namespace

// "Logg ut", its removal answered in each way the back end or what stands in front of it can (or not
// at all), then a sign-in again. Only the back end's own decision settles the removal; a gateway's
// 5xx, a 408 or 429, or no answer, leave it as one the back end may still carry out, so the next
// registration goes under another device, which a late removal cannot take (before: every HTTP
// answer settled it, the sign-in went under the same device, and the late removal took it: signed
// in with no registration at the back end).
TEST_F(TokenFlows, OnlyTheBackEndsOwnAnswerSettlesARemoval)
{
    struct Case {
        const char *mode; // none: no answer (the back end carries the removal out after the app gave up)
        bool removed;     // the back end said the registration is gone
        bool inDoubt;     // the back end may still carry it out
        bool late;        // and does, after its answer
    };
    const Case cases[] = {
        {"remove=ok", true, false, false},        {"remove=notfound", true, false, false},
        {"remove=error403", false, false, false}, {"remove=error500", false, true, false},
        {"remove=status502", false, true, false}, {"remove=status503", false, true, false},
        {"remove=late504", false, true, true},    {"remove=status408", false, true, false},
        {"remove=status429", false, true, false}, {nullptr, false, true, true},
    };
    UserManager::sharedInstance(); // a sign-out ends with the web session's logout, as the app's
    const QString csrfPath = QUrl(Constants::URLs::CSRF_TOKEN()).path();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode ? c.mode : "no answer");
        Backend::shared().startClean();
        StoredPreferences().setOwedDeviceRemovals({});
        StoredPreferences().setDeviceRequestsInDoubt({});
        const std::optional<QString> device = signIn();
        ASSERT_TRUE(device);
        ASSERT_TRUE(*device == CurrentDevice::identifierForVendor());
        const QString address = "/ip-web/kunde/devicer/" + *device + "/";
        if (c.mode) {
            Backend::shared().set(QString::fromLatin1(c.mode));
            ASSERT_TRUE(logOut());
        } else {
            // The removal alone gives up after a second, while the back end holds it.
            HeldAnswers removal(address);
            NotificationRecorder logouts({"logoutevent"});
            {
                ShortTimeOutAfter csrf(csrfPath);
                UserManager::sharedInstance().unregisterDevice();
                ASSERT_TRUE(csrf.shortenAndLetGo());
                ASSERT_TRUE(QTest::qWaitFor([&] { return arrived("DELETE", address); }, 15000));
            }
            ASSERT_TRUE(logouts.waitFor("logoutevent", 1, 20000));
            ASSERT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
            ASSERT_EQ(Backend::shared().requestsTo(address).size(), 0);
            removal.release();
        }
        EXPECT_EQ(DeviceRegistrations::isOwed(*device), !c.removed);
        EXPECT_EQ(DeviceRegistrations::isInDoubt(*device), c.inDoubt);

        // Signed in again, while a removal in doubt may still come.
        Backend::shared().set(QStringLiteral("remove=ok"));
        const std::optional<QString> again = signIn();
        ASSERT_TRUE(again);
        EXPECT_EQ(*again == *device, !c.inDoubt) << "the sign-in went under a device a late removal may take";
        // The back end carries out what it still had (the late removal, or the held one).
        if (c.late) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !Backend::shared().registeredDevices().contains(*device); }, 15000))
                << "the back end never carried the removal out";
        }
        EXPECT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
        EXPECT_TRUE(Backend::shared().registeredDevices().contains(*again)) << "the session's registration is gone";
        EXPECT_TRUE(sessionLetIn());
        EXPECT_FALSE(DeviceRegistrations::isOwed(*again));
        // Signed out, the next start removes what is still owed.
        ASSERT_TRUE(logOut());
        ASSERT_TRUE(removeOwedRegistrations());
        EXPECT_TRUE(Backend::shared().registeredDevices().isEmpty());
        EXPECT_TRUE(DeviceRegistrations::owedDevices().isEmpty());
    }
}

// A session that the back end ended (the deck contradicts the sign-in state, "tokeninvalidated")
// ends as "Logg ut" does for its registration: removed at once, or, when its removal cannot be
// made (no CSRF token), owed for the next start signed out (before: the token was deleted and the
// registration stayed at the back end, live with its token, owed to no start).
TEST_F(TokenFlows, ASessionTheBackEndEndedRemovesOrOwesItsRegistration)
{
    UserManager::sharedInstance();
    for (const bool csrfToken : {true, false}) {
        SCOPED_TRACE(csrfToken ? "removed" : "no CSRF token");
        Backend::shared().startClean();
        StoredPreferences().setOwedDeviceRemovals({});
        const std::optional<QString> device = signIn();
        ASSERT_TRUE(device);
        if (!csrfToken)
            Backend::shared().set(QStringLiteral("csrf=novalue"));
        NotificationRecorder logouts({"logoutevent"});
        platform::NotificationCenter::defaultCenter().post(QStringLiteral("tokeninvalidated"));
        ASSERT_TRUE(logouts.waitFor("logoutevent"));
        // The removal's own end (its answer taken in), not a moment without a request under way,
        // which comes between the CSRF token's answer and the removal it starts.
        ASSERT_TRUE(owedRemovalsEnded());
        EXPECT_FALSE(TokenStore::getToken());
        EXPECT_EQ(Backend::shared().registeredDevices().isEmpty(), csrfToken);
        EXPECT_EQ(DeviceRegistrations::isOwed(*device), !csrfToken);
        if (!csrfToken) {
            Backend::shared().set(QStringLiteral("reset=1"));
            ASSERT_TRUE(removeOwedRegistrations());
            EXPECT_TRUE(Backend::shared().registeredDevices().isEmpty()) << "the next start did not remove it";
            EXPECT_FALSE(DeviceRegistrations::isOwed(*device));
        }
    }
}

// After one removal of the installation's device that may still be carried out, sign-ins go under
// other devices until it no longer can; then the installation's device comes back. Sign-ins whose
// registration the app cannot use (the back end holds it, the app has no token) meanwhile leave
// nothing owed: their end removes it, so the notes stay as few as the requests still in doubt
// (before: every later sign-in went under a new device for good, and each failed one left one more
// owed).
TEST_F(TokenFlows, TheInstallationsDeviceComesBackOnceNoRequestOfItCanStillBeCarriedOut)
{
    UserManager::sharedInstance();
    const QString installation = CurrentDevice::identifierForVendor();
    ASSERT_TRUE(signIn() == installation);
    Backend::shared().set(QStringLiteral("remove=status504"));
    ASSERT_TRUE(logOut());
    ASSERT_TRUE(DeviceRegistrations::isInDoubt(installation));

    Backend::shared().set(QStringLiteral("reset=1"));
    for (int cycle = 1; cycle <= 3; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        const std::optional<QString> device = signIn();
        ASSERT_TRUE(device);
        EXPECT_TRUE(*device != installation);
        ASSERT_TRUE(logOut());
        EXPECT_FALSE(DeviceRegistrations::isOwed(*device));
    }
    Backend::shared().set(QStringLiteral("register=json"));
    for (int attempt = 1; attempt <= 10; ++attempt)
        ASSERT_FALSE(signIn());
    EXPECT_EQ(DeviceRegistrations::owedDevices().size(), 0) << "a failed sign-in left its device owed";
    EXPECT_TRUE(Backend::shared().registeredDevices().isEmpty());
    EXPECT_TRUE(StoredPreferences().deviceRequestsInDoubt().keys() == QStringList{installation});

    // Past the time in which the back end may still carry the removal out.
    ageRequestsInDoubt(int(DeviceRegistrations::requestsInDoubtForMs / 60000) + 1);
    EXPECT_FALSE(DeviceRegistrations::isInDoubt(installation));
    EXPECT_TRUE(StoredPreferences().deviceRequestsInDoubt().isEmpty()) << "a note past its time was kept";
    Backend::shared().set(QStringLiteral("reset=1"));
    EXPECT_TRUE(signIn() == installation) << "the installation's device did not come back";
    ASSERT_TRUE(logOut());
    ASSERT_TRUE(removeOwedRegistrations());
    EXPECT_TRUE(DeviceRegistrations::owedDevices().isEmpty());
    EXPECT_TRUE(Backend::shared().registeredDevices().isEmpty());
}

// Each registration's removal gets every try: after an earlier registration's removal was refused at
// all but one start, a registration whose answer the app could not use (the back end holds it, the
// app no token) is removed after refusals of its own, the first at the sign-in's end (before, its
// note kept the earlier failures, one more gave it up, and it stayed at the back end).
TEST_F(TokenFlows, ARegistrationsRemovalGetsEveryTry)
{
    const QString device = CurrentDevice::getCurrentDeviceUUID();
    TokenStore::deleteToken();
    Backend::shared().set(QStringLiteral("reset=1&remove=error403&register=json"));
    StoredPreferences().setOwedDeviceRemovals({{device, 0}});
    for (int start = 1; start < DeviceRegistrations::maximumFailures; ++start)
        ASSERT_TRUE(removeOwedRegistrations());
    ASSERT_EQ(StoredPreferences().owedDeviceRemovals().value(device), DeviceRegistrations::maximumFailures - 1);

    Backend::shared().signInOnTheWeb();
    NotificationRecorder recorder(tokenNotifications);
    TokenController::create()->registerDevice();
    ASSERT_TRUE(recorder.waitFor("COULD_NOT_RETRIEVE_TOKEN"));
    ASSERT_TRUE(owedRemovalsEnded());
    ASSERT_EQ(Backend::shared().registeredDevices(), QStringList{device});
    ASSERT_EQ(StoredPreferences().owedDeviceRemovals().value(device), 1);

    for (int start = 2; start < DeviceRegistrations::maximumFailures; ++start) {
        ASSERT_TRUE(removeOwedRegistrations());
        EXPECT_TRUE(DeviceRegistrations::isOwed(device)) << "given up after " << start << " failures of its own";
    }
    Backend::shared().set(QStringLiteral("remove=ok"));
    ASSERT_TRUE(removeOwedRegistrations());
    EXPECT_FALSE(DeviceRegistrations::isOwed(device));
    EXPECT_TRUE(Backend::shared().registeredDevices().isEmpty()) << "the registration stays at the back end";
}

// An earlier version's note of a removal sent and never answered (device -> count, no time) still
// keeps sign-ins off the device, as a removal that went at the first start that reads it: its time
// runs from then, and the note is kept in this version's form.
TEST_F(TokenFlows, AnEarlierVersionsUnansweredRemovalRunsItsTimeFromTheFirstStartThatReadsIt)
{
    const QString installation = CurrentDevice::identifierForVendor();
    platform::UserDefaults::standard().setObject(QVariantMap{{installation, 2}}, QStringLiteral("deviceRemovalsUnanswered"));
    EXPECT_TRUE(DeviceRegistrations::isInDoubt(installation));
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey(QStringLiteral("deviceRemovalsUnanswered")));
    EXPECT_EQ(StoredPreferences().deviceRequestsInDoubt().value(installation).size(), 2);
    const std::optional<QString> device = signIn();
    ASSERT_TRUE(device);
    EXPECT_TRUE(*device != installation);
    ASSERT_TRUE(logOut());

    ageRequestsInDoubt(int(DeviceRegistrations::requestsInDoubtForMs / 60000) + 1);
    EXPECT_TRUE(signIn() == installation) << "the earlier version's note never ran out";
    ASSERT_TRUE(logOut());
}

// A registration's answer: the back end's own decision settles its request (a 2xx, or a 4xx: a
// refusal leaves nothing to remove); a gateway's 5xx leaves it in doubt, so the device stays owed
// its removal and the next sign-in goes under another one (a late registration would replace its
// token); an answer the app cannot use (a token of another type) leaves a registration, which the
// sign-in's end removes at once.
TEST_F(TokenFlows, OnlyTheBackEndsOwnAnswerSettlesARegistration)
{
    struct Case {
        const char *mode;
        bool webSession;
        bool owed;
        bool inDoubt;
    };
    const Case cases[] = {
        {"register=ok", true, false, false},
        {"register=ok", false, false, false}, // 401: no web session
        {"register=json", true, false, false},
        {"register=error500", true, true, true},
    };
    UserManager::sharedInstance();
    const QString installation = CurrentDevice::identifierForVendor();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.webSession ? "" : ", no web session"));
        Backend::shared().startClean();
        StoredPreferences().setOwedDeviceRemovals({});
        StoredPreferences().setDeviceRequestsInDoubt({});
        Backend::shared().set(QString::fromLatin1(c.mode));
        if (c.webSession)
            Backend::shared().signInOnTheWeb();
        NotificationRecorder recorder(tokenNotifications);
        TokenController::create()->registerDevice();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.names().isEmpty(); }, 20000));
        ASSERT_TRUE(owedRemovalsEnded());
        EXPECT_EQ(DeviceRegistrations::isOwed(installation), c.owed);
        EXPECT_EQ(DeviceRegistrations::isInDoubt(installation), c.inDoubt);
        if (recorder.names() == QStringList{"tokencreated"}) {
            ASSERT_TRUE(logOut());
        }

        Backend::shared().set(QStringLiteral("reset=1"));
        const std::optional<QString> again = signIn();
        ASSERT_TRUE(again);
        EXPECT_EQ(*again == installation, !c.inDoubt);
        ASSERT_TRUE(logOut());
        ASSERT_TRUE(removeOwedRegistrations());
        EXPECT_TRUE(Backend::shared().registeredDevices().isEmpty());
    }
}

// "Logg ut" while the devices' route answers with a gateway's or the back end's failure, or a
// time-out or limit of what stands in front of it, and does nothing: however many starts the outage
// lasts, the removal stays owed and goes at each, and the first start once the back end is well
// removes the registration (before: the fifth start gave it up, and the registration and its token
// stayed at the back end for good).
TEST_F(TokenFlows, ARemovalLeftInDoubtGoesAtEveryStartUntilTheBackEndDecides)
{
    UserManager::sharedInstance();
    for (const char *outage : {"remove=status503", "remove=error500", "remove=status408", "remove=status429"}) {
        SCOPED_TRACE(outage);
        Backend::shared().startClean();
        StoredPreferences().setOwedDeviceRemovals({});
        StoredPreferences().setDeviceRequestsInDoubt({});
        const std::optional<QString> device = signIn();
        ASSERT_TRUE(device);
        const QString address = "/ip-web/kunde/devicer/" + *device + "/";
        Backend::shared().set(QString::fromLatin1(outage));
        ASSERT_TRUE(logOut());
        for (int start = 1; start <= DeviceRegistrations::maximumFailures + 1; ++start) {
            ASSERT_TRUE(removeOwedRegistrations());
            EXPECT_EQ(Backend::shared().requestsTo(address).size(), start + 1) << "start " << start << " sent no removal";
            EXPECT_TRUE(DeviceRegistrations::isOwed(*device)) << "given up at start " << start;
        }
        ASSERT_TRUE(Backend::shared().registeredDevices() == QStringList{*device});
        Backend::shared().set(QStringLiteral("remove=ok"));
        ASSERT_TRUE(removeOwedRegistrations());
        EXPECT_TRUE(Backend::shared().registeredDevices().isEmpty()) << "the registration stays at the back end";
        EXPECT_FALSE(DeviceRegistrations::isOwed(*device));
    }
}

// A sign-out whose removal was left in doubt (503), and a sign-in again under another device: the
// old registration's removal goes as the sign-in ends, and at each start while the customer stays
// signed in, until the back end takes it; the session's own registration stays (before: no removal
// went while signed in, and the old registration and its token stayed live beside the new one).
TEST_F(TokenFlows, ARemovalInDoubtGoesWhileTheNextSessionLasts)
{
    UserManager::sharedInstance();
    const std::optional<QString> old = signIn();
    ASSERT_TRUE(old);
    const QString oldAddress = "/ip-web/kunde/devicer/" + *old + "/";
    Backend::shared().set(QStringLiteral("remove=status503"));
    ASSERT_TRUE(logOut());
    ASSERT_EQ(Backend::shared().requestsTo(oldAddress).size(), 1);

    const std::optional<QString> session = signIn();
    ASSERT_TRUE(session);
    ASSERT_TRUE(*session != *old);
    EXPECT_EQ(Backend::shared().requestsTo(oldAddress).size(), 2) << "the sign-in's end sent no removal of the old device";
    EXPECT_TRUE(DeviceRegistrations::isOwed(*old));

    // A start signed in, the back end well again.
    Backend::shared().set(QStringLiteral("remove=ok"));
    ASSERT_TRUE(removeOwedRegistrations());
    EXPECT_EQ(Backend::shared().requestsTo(oldAddress).size(), 3) << "a start signed in sent no removal of the old device";
    EXPECT_FALSE(DeviceRegistrations::isOwed(*old));
    EXPECT_TRUE(Backend::shared().registeredDevices() == QStringList{*session});
    EXPECT_EQ(Backend::shared().requestsTo("/ip-web/kunde/devicer/" + *session + "/").size(), 0);
    EXPECT_TRUE(sessionLetIn());
    ASSERT_TRUE(logOut());
}
