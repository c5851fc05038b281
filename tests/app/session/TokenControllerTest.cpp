#include "LateTrafficCheck.h"
#include "SessionTestSupport.h"
#include "TokenFlows.h"

#include <app/session/AsyncRequest.h>
#include <app/session/CurrentDevice.h>
#include <app/session/DeviceRegistrations.h>
#include <app/session/KeychainManager.h>
#include <app/session/KnownSessionItems.h>
#include <app/session/RequestBuilder.h>
#include <app/session/SignInGeneration.h>
#include <app/session/StoredPreferences.h>
#include <app/session/TokenController.h>
#include <app/session/TokenRequests.h>
#include <app/session/TokenStore.h>
#include <app/session/UserManager.h>
#include <app/shell/Constants.h>
#include <app/tracking/ErrorMessageSanitizer.h>

#include <platform/defaults/UserDefaults.h>
#include <platform/dispatch/Dispatch.h>
#include <platform/keychain/KeychainSecretStore.h>
#include <platform/net/CookieStore.h>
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
#include <chrono>
#include <functional>
#include <condition_variable>
#include <optional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

using namespace svk;
using sessiontest::Backend;
using sessiontest::NotificationRecorder;
using sessiontest::owedRemovalsEnded;
using tokenflows::ShortTimeOutAfter;
using tokenflows::tokenNotifications;

namespace {
platform::HttpResponse httpResponse(int status, const QString &contentType)
{
    return platform::HttpResponse(QUrl("https://www.solvarkin.test/x"), status, {{"Content-Type", contentType}});
}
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

// Places a sign-out exactly between a sign-in's decision to store its token (its change of the
// sign-in state begun) and the token's write: a write of the session's items made on a thread of its
// own holds their changes' lock (from the keychain's hook after its write) until the sign-in has
// decided, then ends the session as a private request sent to the login does ("tokeninvalidated",
// from another thread), and lets go once that sign-out's change has begun. (The customer's own
// "Logg ut" begins its change from the session's delegate queue, where the sign-in's answer is
// handled, so it cannot come between the two.) The limits only end a test whose order never comes.
class SignOutBeforeTheTokensWrite {
public:
    explicit SignOutBeforeTheTokensWrite(quint64 signInBegun)
        : m_state(std::make_shared<State>())
    {
        m_state->signInBegun = signInBegun;
        const std::shared_ptr<State> state = m_state;
        platform::KeychainSecretStore::setAfterChangeForTesting([state] {
            if (std::this_thread::get_id() == state->holder.load() && !state->holding.exchange(true))
                state->hold();
        });
        // Each change of the sign-in that reaches the session's items, as it has begun: wakes the holder.
        KnownSessionItems::setBeforeChangeForTesting([state] {
            const std::lock_guard<std::mutex> lock(state->mutex);
            state->changeBegun.notify_all();
        });
        m_holder = std::thread([state] {
            state->holder = std::this_thread::get_id();
            // The CSRF token the sign-in wrote, written again: a change under the items' lock.
            CsrfTokenStore::storeCsrfToken(CsrfTokenStore::getCsrfToken().value_or(QStringLiteral("csrf")));
        });
    }
    ~SignOutBeforeTheTokensWrite()
    {
        m_holder.join();
        platform::KeychainSecretStore::setAfterChangeForTesting({});
        KnownSessionItems::setBeforeChangeForTesting({});
    }
    bool holding() const { return m_state->holding.load(); }
    bool inOrder() const { return m_state->inOrder.load(); }

private:
    struct State {
        std::atomic<std::thread::id> holder;
        quint64 signInBegun = 0;
        std::atomic_bool holding{false};
        std::atomic_bool inOrder{false};
        std::mutex mutex;
        std::condition_variable changeBegun;

        // On the holder's thread, which has no event loop to pump: woken as each change reaches the
        // items (both the sign-in's write and the forced logout's deletion do). A change begun after
        // `change` is what it waits for; a change being carried out (the sign-in's write itself) is
        // not one, though it moves the count too.
        bool begunAfter(quint64 change)
        {
            std::unique_lock<std::mutex> lock(mutex);
            return changeBegun.wait_for(lock, std::chrono::seconds(20),
                                        [change] { return !SignInGeneration::isLatest(change); });
        }
        void hold()
        {
            // The sign-in's decision: the change it begins as it stores its token.
            if (!begunAfter(signInBegun))
                return;
            const quint64 decided = SignInGeneration::generation();
            platform::GlobalQueue::async(platform::QueuePriority::UserInitiated, [] {
                platform::NotificationCenter::defaultCenter().post(QStringLiteral("tokeninvalidated"));
            });
            // The sign-out's change has begun; its deletion waits for the lock.
            inOrder = begunAfter(decided);
        }
    };
    std::shared_ptr<State> m_state;
    std::thread m_holder;
};

// A sign-out comes between a sign-in's decision to store its token and the write: the write is
// refused, and nothing announces a sign-in that does not exist: no "tokencreated" (the signed-in
// cookie set after the sign-out's clean-up, the deck fetched), no travel-card prefetch; the app ends
// signed out, and the back end keeps no registration (before: "tokencreated" and the prefetch came
// all the same).
TEST_F(TokenFlows, ASignInEndedBeforeItsTokensWriteAnnouncesNothing)
{
    UserManager::sharedInstance();
    TokenStore::deleteToken();
    const QString registration =
        TokenRequests::registerDeviceRequest(QStringLiteral("csrf"), CurrentDevice::getCurrentDeviceUUID()).url.path();
    NotificationRecorder recorder({"tokencreated", "COULD_NOT_RETRIEVE_TOKEN", "logoutevent"});
    PrefetchHook prefetch(recorder);
    ASSERT_TRUE(Backend::shared().holdAnswers(registration));
    TokenController::create()->registerDevice();
    const quint64 begun = SignInGeneration::current().generation;
    const bool arrived = QTest::qWaitFor(
        [&] {
            const QJsonArray requests = Backend::shared().arrivedRequests();
            return std::any_of(requests.begin(), requests.end(), [&](const QJsonValue &request) {
                return request.toObject().value("path").toString() == registration;
            });
        },
        15000);
    {
        SignOutBeforeTheTokensWrite signOut(begun);
        const bool holding = QTest::qWaitFor([&] { return signOut.holding(); }, 15000);
        ASSERT_TRUE(Backend::shared().letAnswersGo(registration));
        ASSERT_TRUE(arrived && holding);
        ASSERT_TRUE(recorder.waitFor("logoutevent", 1, 30000)) << "the sign-out did not end";
        EXPECT_TRUE(signOut.inOrder()) << "the sign-out did not come between the decision and the write";
    }
    ASSERT_TRUE(owedRemovalsEnded());
    ASSERT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
    EXPECT_EQ(recorder.count("tokencreated"), 0) << "a sign-in whose token was never written was announced";
    EXPECT_EQ(prefetch.count(), 0) << "a travel card was fetched for it";
    EXPECT_FALSE(TokenStore::getToken());
    for (const platform::HttpCookie &cookie : platform::CookieStore::shared().cookies()) {
        if (cookie.name == "isLoggedIn") {
            EXPECT_EQ(cookie.value, "false");
        }
    }
    EXPECT_TRUE(Backend::shared().registeredDevices().isEmpty()) << "the sign-in's registration stays at the back end";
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
