// Sign-in and sign-out roads against the sandbox, with the interceptor registered and the response
// cache following the logout, as at launch.
#include "SessionTestSupport.h"

#include <app/cache/CacheManager.h>
#include <app/cache/UrlProtocol.h>
#include <app/session/AsyncRequest.h>
#include <app/session/CookieHandler.h>
#include <app/session/CurrentDevice.h>
#include <app/session/DeviceRegistrations.h>
#include <app/session/KeychainManager.h>
#include <app/session/LoginMethod.h>
#include <app/session/StoredPreferences.h>
#include <app/session/TokenStore.h>
#include <app/session/UserManager.h>
#include <app/session/WebSessionEnd.h>
#include <app/shell/Constants.h>

#include <platform/net/CookieStore.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

using namespace svk;
using sessiontest::Backend;
using sessiontest::NotificationRecorder;
using sessiontest::Reply;
using sessiontest::send;

namespace cookieandsessionflowtest {
const QStringList sessionNotifications = {"tokencreated", "tokendeletedfinished", "COULD_NOT_RETRIEVE_TOKEN",
                                          "logoutevent", "USER_UPDATED", "tokeninvalidated"};

std::optional<QString> cookieValue(const QString &name)
{
    for (const platform::HttpCookie &cookie : platform::CookieStore::shared().cookies()) {
        if (cookie.name == name && cookie.domain == Constants::WEB_HOST())
            return cookie.value;
    }
    return std::nullopt;
}

class SessionRoads : public ::testing::Test {
protected:
    void SetUp() override
    {
        Backend::shared().startClean();
        UserManager::sharedInstance();
        CacheManager::clearKundedataOnLogout();
        platform::UrlProtocol::registerClass<svk::UrlProtocol>();
    }
    void TearDown() override
    {
        // A session that ended sends the device removals owed, and the web session's end with its
        // keychain write; a sign-out's clearing of the keychain goes on a global queue: all ended.
        EXPECT_TRUE(sessiontest::settled());
        platform::UrlProtocol::unregisterClass<svk::UrlProtocol>();
        KeychainManager::sharedManager().clear();
        UserManager::setAlertPresenter({});
    }

    // The web login's pages, then what the login screen does on the success page.
    void signIn()
    {
        const Reply loginPage = send(platform::UrlRequest(LoginMethod::bankIdMobil().url));
        ASSERT_TRUE(loginPage.response);
        EXPECT_EQ(loginPage.response->statusCode, 200);
        EXPECT_TRUE(loginPage.data->contains("Logg inn med BankID"));

        platform::UrlRequest submit(QUrl(Constants::URLs::EAI() + "bankid"));
        submit.httpMethod = "POST";
        submit.setValue("application/x-www-form-urlencoded", "Content-Type");
        submit.httpBody = "fnr=01020312345&valgt_login=privat.BIM&URL=%2Fip-web%2Fforsikringer%2Fping%3FApplikasjon%3DINTERNETT";
        const Reply landed = send(submit);
        ASSERT_TRUE(landed.response);
        EXPECT_EQ(landed.response->url.path(), "/ip-web/forsikringer/ping");

        NotificationRecorder recorder(sessionNotifications);
        platform::NotificationCenter::defaultCenter().post("loginsuccess");
        ASSERT_TRUE(recorder.waitFor("tokencreated"));
    }
};

TEST_F(SessionRoads, SignInRegistersTheDeviceAndSignsPrivateRequests)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    EXPECT_TRUE(UserManager::sharedInstance().isLoggedIn());
    EXPECT_EQ(cookieValue("isLoggedIn"), QStringLiteral("true"));

    Backend::shared().clearRequests();
    const Reply ping = send(platform::UrlRequest(QUrl(Constants::URLs::IP_WEB() + "kunde/ping")));
    ASSERT_TRUE(ping.response);
    EXPECT_EQ(ping.response->statusCode, 200);
    const QJsonArray seen = Backend::shared().requestsTo("/ip-web/kunde/ping");
    ASSERT_EQ(seen.size(), 1);
    const QJsonObject headers = seen.at(0).toObject().value("headers").toObject();
    EXPECT_EQ(headers.value("token").toString(), *TokenStore::getToken());
    EXPECT_EQ(headers.value("devid").toString(), CurrentDevice::getCurrentDeviceUUID());
    EXPECT_EQ(headers.value("applikasjon").toString(), "INTERNETT");
    EXPECT_EQ(headers.value("x-klient-navn").toString(), "ZevAraDivuda-iOS");
}

TEST_F(SessionRoads, SignOutRemovesDeviceCallsLogoutPageAndCleansUp)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    UserManager::sharedInstance().setUser(std::make_shared<UserModel>("123", "3"));
    const QString device = CurrentDevice::getCurrentDeviceUUID();
    CacheManager &cache = CacheManager::sharedInstance();
    const QString privatePage = Constants::URLs::IP_WEB() + "kunde/oversikt";
    const QString publicPage = Constants::URLs::BASE() + "_public/kort/reise.html";
    for (const QString &page : {privatePage, publicPage})
        ASSERT_TRUE(cache.addResponse(QUrl(page), "side", platform::HttpResponse(QUrl(page), 200, {})));
    Backend::shared().clearRequests();

    NotificationRecorder recorder(sessionNotifications);
    UserManager::sharedInstance().unregisterDevice();
    ASSERT_TRUE(recorder.waitFor("logoutevent"));
    // "logoutevent" is posted inside the user manager's handler of "tokendeletedfinished".
    ASSERT_TRUE(recorder.waitFor("tokendeletedfinished"));
    EXPECT_EQ(recorder.count("tokendeletedfinished"), 1);
    EXPECT_EQ(recorder.count("logoutevent"), 1);
    EXPECT_EQ(recorder.count("USER_UPDATED"), 1);
    EXPECT_EQ(recorder.count("COULD_NOT_RETRIEVE_TOKEN"), 0);

    EXPECT_FALSE(UserManager::sharedInstance().isLoggedIn());
    // The keychain's clearing is made on a global queue, after the sign-out has read the session's
    // items as none, and removes the app's items one by one, in no set order: waited for as a whole.
    ASSERT_TRUE(sessiontest::settled());
    for (const char *item : {"token", "csrf-token", "devid"})
        EXPECT_FALSE(KeychainManager::sharedManager().text(item)) << item << " stayed in the keychain";
    EXPECT_TRUE(UserManager::sharedInstance().getUser()->partref().isEmpty());
    EXPECT_EQ(cookieValue("isLoggedIn"), QStringLiteral("false"));
    EXPECT_EQ(Backend::shared().requestsTo("/ip-web/kunde/devicer/" + device + "/").size(), 1);
    // From its beginning the sign-out reads the session's items as none, though the keychain holds
    // them until its clearing: none of its requests (its CSRF token, the removal) carries the token.
    for (const QJsonValue &request : Backend::shared().requests()) {
        const QJsonObject seen = request.toObject();
        EXPECT_FALSE(seen.value("headers").toObject().contains("token"))
            << qPrintable(seen.value("method").toString() + ' ' + seen.value("path").toString()) << " carried the session token";
    }
    // The logout page goes as the sign-out ends, and is not waited for.
    EXPECT_TRUE(QTest::qWaitFor([] { return Backend::shared().requestsTo("/pkmslogout").size() == 1; }, 15000));
    EXPECT_TRUE(sessiontest::trackedEventContains("LOGOUT"));
    EXPECT_FALSE(cache.cachedExactVersionForUrl(privatePage)); // the customer's data is gone
    EXPECT_TRUE(cache.cachedExactVersionForUrl(publicPage));
    cache.clearCache();
}

// The sign-out has ended on the device all the same ("logoutevent"); the customer is told once.
TEST_F(SessionRoads, AFailedLogoutPageShowsTheAlertOnceTheSignOutHasEnded)
{
    TokenStore::storeToken("t");
    Backend::shared().set("logout=error500");
    QStringList alert;
    UserManager::setAlertPresenter([&alert](const QString &title, const QString &message, const QString &button) {
        alert = {title, message, button};
    });
    NotificationRecorder recorder(sessionNotifications);
    UserManager::sharedInstance().unregisterDevice();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !alert.isEmpty(); }, 15000));
    EXPECT_EQ(alert, (QStringList{"En feil har oppstått under utlogging", "Vennligst prøv på nytt", "Lukk"}));
    EXPECT_EQ(recorder.count("logoutevent"), 1);
    EXPECT_FALSE(TokenStore::getToken());
}

TEST_F(SessionRoads, InvalidatedTokenLogsOutWithoutTheLogoutPage)
{
    TokenStore::storeToken("t");
    NotificationRecorder recorder(sessionNotifications);
    bool signedInWhenLoggedOut = true;
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        "logoutevent", nullptr, [&](const platform::Notification &) { signedInWhenLoggedOut = UserManager::sharedInstance().isLoggedIn(); });
    platform::NotificationCenter::defaultCenter().post("tokeninvalidated");
    platform::NotificationCenter::defaultCenter().removeObserver(observer);
    EXPECT_FALSE(signedInWhenLoggedOut);
    EXPECT_EQ(recorder.count("logoutevent"), 1);
    EXPECT_EQ(recorder.count("USER_UPDATED"), 1);
    // A logout page would have been asked for before a request sent after the notification, the
    // same way, has its answer.
    ASSERT_TRUE(send(platform::UrlRequest(QUrl(Constants::URLs::BASE() + "_public/session-kort/reise.html"))).response);
    EXPECT_TRUE(Backend::shared().requestsTo("/pkmslogout").isEmpty());
}

// The web session each request to `path` carried (the value of "PD-S-SESSION-ID"; empty: none).
QStringList webSessionsSentTo(const QString &path)
{
    QStringList sessions;
    for (const QJsonValue &request : Backend::shared().requestsTo(path)) {
        QString session;
        for (const QString &pair : request.toObject().value("headers").toObject().value("cookie").toString().split(';')) {
            if (pair.trimmed().startsWith("PD-S-SESSION-ID="))
                session = pair.trimmed().mid(16);
        }
        sessions << session;
    }
    return sessions;
}

// A customer signs in while the last one's sign-out waits for the back end (its CSRF token held):
// the sign-out ends the session it began with, and nothing of it reaches his sign-in. The removal
// goes with the first customer's web session and for his device only, the logout page ends his web
// session, and the new customer keeps his token, his registration and his web session's cookie.
TEST_F(SessionRoads, ASignInBegunWhileASignOutWaitsKeepsItsTokenRegistrationAndCookies)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    const std::optional<QString> firstSession = cookieValue("PD-S-SESSION-ID");
    ASSERT_TRUE(firstSession);
    const QString firstDevice = DeviceRegistrations::deviceOfSession(TokenStore::getToken());
    const QString csrfPath = QStringLiteral("/ip-web/kunde/csrf-token");
    Backend::shared().clearRequests();
    ASSERT_TRUE(Backend::shared().holdAnswers(csrfPath));
    const auto letGo = qScopeGuard([&] { Backend::shared().letAnswersGo(csrfPath); });

    NotificationRecorder recorder(sessionNotifications);
    UserManager::sharedInstance().unregisterDevice();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const QJsonValue &request : Backend::shared().arrivedRequests()) {
                if (request.toObject().value("path").toString() == csrfPath)
                    return true;
            }
            return false;
        },
        15000));
    // The next customer's web login, and the login screen's word on it.
    Backend::shared().signInOnTheWeb();
    const std::optional<QString> secondSession = cookieValue("PD-S-SESSION-ID");
    ASSERT_TRUE(secondSession);
    ASSERT_NE(secondSession, firstSession);
    platform::NotificationCenter::defaultCenter().post("loginsuccess");

    ASSERT_TRUE(Backend::shared().letAnswersGo(csrfPath));
    ASSERT_TRUE(recorder.waitFor("logoutevent"));
    ASSERT_TRUE(recorder.waitFor("tokencreated", 1, 30000)) << recorder.names().join(' ').toStdString();
    EXPECT_TRUE(sessiontest::owedRemovalsEnded());
    EXPECT_TRUE(QTest::qWaitFor([] { return WebSessionEnd::underWay() == 0; }, 20000));
    // The keychain's part of the sign-out's deletion, made on a global queue.
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return StoredPreferences().sessionItemsDeletionOwed({"token", "csrf-token"}).isEmpty(); }, 15000));

    EXPECT_EQ(recorder.count("logoutevent"), 1);
    const std::optional<QString> token = TokenStore::getToken();
    ASSERT_TRUE(token) << "the new customer's token was deleted";
    const QString secondDevice = DeviceRegistrations::deviceOfSession(token);
    EXPECT_TRUE(Backend::shared().registeredDevices().contains(secondDevice)) << "the new customer's registration was removed";
    EXPECT_FALSE(DeviceRegistrations::isOwed(secondDevice));
    EXPECT_EQ(Backend::shared().deviceRemovals(),
              QJsonArray({QJsonObject{{"device", firstDevice}, {"withSession", true}}}));
    EXPECT_EQ(webSessionsSentTo("/pkmslogout"), QStringList{*firstSession});
    EXPECT_EQ(cookieValue("PD-S-SESSION-ID"), secondSession) << "the new customer's web session left the jar";
    EXPECT_EQ(cookieValue("isLoggedIn"), QStringLiteral("true"));
}

TEST(CookieHandler, TheAppsCookies)
{
    platform::CookieStore &store = platform::CookieStore::shared();
    store.deleteAllCookies();
    CookieHandler::setOSVersionInCookie();
    CookieHandler::setLoggedInCookie(true);
    CookieHandler::setLoggedInCookie(false);
    int loggedInCookies = 0;
    for (const platform::HttpCookie &cookie : store.cookies()) {
        EXPECT_EQ(cookie.domain, Constants::WEB_HOST());
        EXPECT_EQ(cookie.path, "/");
        EXPECT_TRUE(cookie.isSessionOnly());
        if (cookie.name == "isLoggedIn") {
            ++loggedInCookies;
            EXPECT_EQ(cookie.value, "false");
        }
    }
    EXPECT_EQ(loggedInCookies, 1);
    EXPECT_EQ(cookieValue("dudidevuzu.duzeru"), QStringLiteral("iOS-") + CurrentDevice::getDeviceVersion());

    platform::HttpCookie foreign;
    foreign.name = "annen";
    foreign.value = "1";
    foreign.domain = "annen.example";
    store.setCookie(foreign);
    CookieHandler::deleteAllCookies();
    EXPECT_TRUE(store.cookies().isEmpty());
    CookieHandler::deleteAllCookies();
}

} // namespace cookieandsessionflowtest
