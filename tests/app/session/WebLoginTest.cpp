// The sign-in road through the simulated BankID web login in a web view, and the cookies the pages
// see until the logout empties the jar.
#include "SessionTestSupport.h"

#include <cache/UrlProtocol.h>
#include <session/CookieHandler.h>
#include <session/KeychainManager.h>
#include <session/LoginMethod.h>
#include <session/RequestClassification.h>
#include <session/TokenStore.h>
#include <session/UserManager.h>

#include <net/CookieStore.h>
#include <notifications/NotificationCenter.h>
#include <web/WebView.h>

#include <QTest>

#include <gtest/gtest.h>

using namespace svk;
using sessiontest::Backend;
using sessiontest::NotificationRecorder;

namespace {

class WebEngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(sessiontest::startWebEngine(&error)) << error.toStdString();
    }
};
::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new WebEngineEnvironment);

// Decides as the login screen does: the success page ends the login (once: the screen is then gone)
// and is never shown.
struct LoginScreen : platform::web::WebView::Delegate {
    int finished = 0;
    int successes = 0;
    bool shouldStartLoad(platform::web::WebView &, const QUrl &url, platform::web::WebView::NavigationType, bool) override
    {
        if (RequestClassification::isFrontPage(url))
            return false;
        if (RequestClassification::isLoginSuccessPage(url)) {
            if (successes++ == 0)
                platform::NotificationCenter::defaultCenter().post("loginsuccess");
            return false;
        }
        return true;
    }
    void didFinishLoad(platform::web::WebView &, int) override { ++finished; }
};

} // namespace

TEST(WebLogin, BankIdLoginRegistersTheDeviceAndLogoutEmptiesTheJar)
{
    Backend::shared().set("reset=1");
    KeychainManager::sharedManager().clear();
    platform::CookieStore::shared().deleteAllCookies();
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
    ASSERT_TRUE(QTest::qWaitFor([&]() { return screen.finished > 0; }, 30000));
    EXPECT_EQ(view.evaluateJavaScriptAndWait("document.getElementById('valgt_login').value").toString(), "privat.BIM");

    view.evaluateJavaScript("document.getElementById('fnr').value = '01020312345'; document.getElementById('bankid').submit();");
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
