// The sign-in road through the simulated BankID web login in a web view, and the cookies the pages
// see until the logout empties the jar.
#include "SessionTestSupport.h"
#include "WebEngineEnvironment.h"

#include <app/cache/UrlProtocol.h>
#include <app/session/CookieHandler.h>
#include <app/session/KeychainManager.h>
#include <app/session/LoginMethod.h>
#include <app/session/RequestClassification.h>
#include <app/session/TokenStore.h>
#include <app/session/UserManager.h>

#include <platform/net/CookieStore.h>
#include <platform/notifications/NotificationCenter.h>
#include <platform/webview/WebView.h>

#include <QTest>

#include <gtest/gtest.h>

using namespace svk;
using sessiontest::Backend;
using sessiontest::NotificationRecorder;

namespace {

const bool webLoginWebEngine = sessiontest::registerWebEngineEnvironment();

// Decides as the login screen does: the success page ends the login and is never shown.
struct LoginScreen : platform::web::WebView::Delegate {
    int finished = 0;
    int successes = 0;
    bool shouldStartLoad(platform::web::WebView &, const QUrl &url, platform::web::WebView::NavigationType, bool) override
    {
        if (RequestClassification::isFrontPage(url))
            return false;
        if (RequestClassification::isLoginSuccessPage(url)) {
            ++successes;
            return false;
        }
        return true;
    }
    void didFinishLoad(platform::web::WebView &, int) override { ++finished; }
    void didFailLoad(platform::web::WebView &, const QString &error) override { failures.append(error); }
    QStringList failures;
};

std::optional<QString> cookieNamed(const QString &name)
{
    for (const platform::HttpCookie &cookie : platform::CookieStore::shared().cookies()) {
        if (cookie.name == name)
            return cookie.value;
    }
    return std::nullopt;
}

} // namespace

TEST(WebLogin, BankIdLoginRegistersTheDeviceAndLogoutEmptiesTheJar)
{
    // The jar is not emptied here: the web engine drops the cookies of an emptied jar later, on its
    // own time, and a drop that arrives after the login would take the new session cookie with it.
    Backend::shared().set("reset=1");
    KeychainManager::sharedManager().clear();
    UserManager::sharedInstance();
    platform::UrlProtocol::registerClass<svk::UrlProtocol>();
    CookieHandler::setOSVersionInCookie();

    platform::web::WebView view;
    LoginScreen screen;
    view.setDelegate(&screen);
    view.resize(390, 844);
    view.show();
    NotificationRecorder recorder({"tokencreated", "COULD_NOT_RETRIEVE_TOKEN"});
    view.loadRequest(LoginMethod::bankIdMobil().url);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return screen.finished > 0; }, 30000)) << screen.failures.join(' ').toStdString();
    EXPECT_EQ(view.evaluateJavaScriptAndWait("document.getElementById('valgt_login').value").toString(), "privat.BIM");

    view.evaluateJavaScript("document.getElementById('fnr').value = '01020312345'; document.getElementById('bankid').submit();");
    ASSERT_TRUE(QTest::qWaitFor([&]() { return screen.successes > 0; }, 30000));
    // The web session cookie reaches the jar through the bridge, and stays there while the engine's
    // cookie store reports it set again: the registration goes at once.
    ASSERT_TRUE(QTest::qWaitFor([]() { return cookieNamed("PD-S-SESSION-ID").has_value(); }, 10000));
    platform::NotificationCenter::defaultCenter().post("loginsuccess");
    ASSERT_TRUE(recorder.waitFor("tokencreated", 1, 30000)) << recorder.names().join(',').toStdString();
    EXPECT_TRUE(UserManager::sharedInstance().isLoggedIn());
    // The page sees the app's cookies, not the HttpOnly web session.
    ASSERT_TRUE(QTest::qWaitFor([&]() {
        return view.evaluateJavaScriptAndWait("document.cookie").toString().contains("isLoggedIn=true");
    }, 5000));
    const QString cookies = view.evaluateJavaScriptAndWait("document.cookie").toString();
    EXPECT_TRUE(cookies.contains("dudidevuzu.duzeru=iOS-")) << cookies.toStdString();
    EXPECT_FALSE(cookies.contains("PD-S-SESSION-ID"));

    // Logout: the app removes the device, calls the logout page and, on "logoutevent", empties the jar.
    auto onLogout = platform::NotificationCenter::defaultCenter().addObserver(
        "logoutevent", nullptr, [](const platform::Notification &) { CookieHandler::deleteAllCookies(); });
    NotificationRecorder logout({"logoutevent"});
    UserManager::sharedInstance().unregisterDevice();
    ASSERT_TRUE(logout.waitFor("logoutevent", 1, 20000));
    platform::NotificationCenter::defaultCenter().removeObserver(onLogout);
    EXPECT_FALSE(TokenStore::getToken());
    EXPECT_TRUE(platform::CookieStore::shared().cookies().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&]() { return view.evaluateJavaScriptAndWait("document.cookie").toString().isEmpty(); }, 5000))
        << view.evaluateJavaScriptAndWait("document.cookie").toString().toStdString();

    view.setDelegate(nullptr);
    platform::UrlProtocol::unregisterClass<svk::UrlProtocol>();
    KeychainManager::sharedManager().clear();
}
