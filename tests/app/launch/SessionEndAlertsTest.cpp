#include "LaunchTestSupport.h"
#include "LateTrafficCheck.h"
#include "SessionTestSupport.h"

#include <app/launch/SessionEndAlerts.h>
#include <app/session/UserManager.h>
#include <app/session/WebSessionEnd.h>
#include <app/shell/Constants.h>
#include <app/shell/NotificationNames.h>

#include <platform/net/CookieStore.h>
#include <platform/net/HttpCookie.h>
#include <platform/notifications/NotificationCenter.h>

#include <QTest>

#include <gtest/gtest.h>

#include <thread>

using namespace svk;
using launchtest::RecordedPresenter;

namespace sessionendalertstest {

void postFromAnotherThread(const char *name)
{
    std::thread([name]() { platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(name)); }).join();
}

class SessionEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session's own handler of the sign-out clears the stores (the cookies, and the claims
        // store these screens install), as in the app, where the session is made first.
        UserManager::sharedInstance();
        alerts.setPresenter(presenter);
        alerts.observe();
        displayed = platform::NotificationCenter::defaultCenter().addObserver(
            Notification::LOGOUT_ALERT_DISPLAYED, nullptr, [this](const auto &) { presenter->note("displayed"); });
        platform::HttpCookie cookie;
        cookie.name = "PD-S-SESSION-ID";
        cookie.value = "abc";
        cookie.domain = Constants::WEB_HOST();
        cookie.path = "/";
        platform::CookieStore::shared().setCookie(cookie);
    }
    void TearDown() override
    {
        platform::NotificationCenter::defaultCenter().removeObserver(displayed);
        UserManager::setAlertPresenter({});
    }

    std::shared_ptr<RecordedPresenter> presenter = std::make_shared<RecordedPresenter>();
    SessionEndAlerts alerts;
    platform::NotificationCenter::Token displayed;
};

TEST_F(SessionEnd, LogoutResetsTheAppThenShowsTheAlert)
{
    postFromAnotherThread(Notification::LOGOUT_EVENT);
    // The web session's cookie goes on the notification's thread; the app's own flag says signed out.
    QStringList cookies;
    for (const platform::HttpCookie &cookie : platform::CookieStore::shared().cookies())
        cookies << cookie.name + "=" + cookie.value;
    EXPECT_EQ(cookies, QStringList{"isLoggedIn=false"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenter->count("alert") == 1; }, 5000));
    EXPECT_EQ(presenter->calls(), QStringList({"dismiss", "reset", "pop 1", "displayed", "alert Du er nå logget ut|-|Lukk"}))
        << "the framework's store is reset after its screens are gone, as the stores are cleared before the "
           "screens hear of the sign-out; the alert comes a turn later";
    EXPECT_FALSE(presenter->offMainThread());

    postFromAnotherThread(Notification::LOGOUT_EVENT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenter->count("alert") == 2; }, 5000));
    EXPECT_EQ(presenter->count("reset"), 2) << "nothing suppresses a second logout";
}

// The customer is closing the framework's screens as the sign-out comes: that dismissal, under way,
// never calls back, and the claims store is reset all the same, before the screens hear of the
// sign-out.
TEST_F(SessionEnd, TheClaimsStoreIsResetWhileTheFrameworksScreensAreStillGoing)
{
    presenter->dismissalUnderWay = true;
    postFromAnotherThread(Notification::LOGOUT_EVENT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenter->count("alert") == 1; }, 5000));
    EXPECT_EQ(presenter->calls(), QStringList({"dismiss", "reset", "pop 1", "displayed", "alert Du er nå logget ut|-|Lukk"}));
}

TEST_F(SessionEnd, LoginFailureShowsItsAlertOnly)
{
    postFromAnotherThread(Notification::COULD_NOT_RETRIEVE_TOKEN);
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenter->count("alert") == 1; }, 5000));
    EXPECT_EQ(presenter->calls(),
              QStringList({"pop 1", "alert En feil har oppstått|En feil har oppstått under innlogging. Prøv på nytt. Dersom "
                                    "problemet vedvarer, kontakt kundeservice (21496000)|Lukk"}));
    EXPECT_TRUE(platform::CookieStore::shared().cookies().isEmpty());
}

TEST_F(SessionEnd, AFailedLogoutPageIsShownThroughTheSameScreens)
{
    UserManager::sharedInstance().logoutRequestHandler(
        QByteArray(), platform::HttpResponse(QUrl(Constants::URLs::LOGOUT()), 500, {}), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenter->count("alert") == 1; }, 5000));
    EXPECT_EQ(presenter->calls(), QStringList({"alert En feil har oppstått under utlogging|Vennligst prøv på nytt|Lukk"}));
}

// "Logg ut" whose logout page fails: the sign-out ends on screen as any other ("Du er nå logget ut"),
// and the customer is then told once that the back end did not confirm it, however often the page
// goes again (before, the failed page's alert alone showed, over the signed-in cards).
TEST_F(SessionEnd, AFailedLogoutPageIsToldOnceAfterTheLoggedOutAlert)
{
    sessiontest::Backend::shared().set(QStringLiteral("logout=error500"));
    WebSessionEnd::setBackoffForTesting(WebSessionEnd::Backoff{50, 50});
    const qsizetype pagesBefore = sessiontest::Backend::shared().requestsTo(QStringLiteral("/pkmslogout")).size();
    postFromAnotherThread(Notification::TOKEN_DELETED_FINISHED);
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenter->count("alert") == 2; }, 10000)) << presenter->calls().join('|').toStdString();
    QStringList alerts;
    for (const QString &call : presenter->calls()) {
        if (call.startsWith(QLatin1String("alert")))
            alerts << call;
    }
    EXPECT_EQ(alerts, QStringList({"alert Du er nå logget ut|-|Lukk", "alert En feil har oppstått under utlogging|Vennligst prøv på nytt|Lukk"}));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return sessiontest::Backend::shared().requestsTo(QStringLiteral("/pkmslogout")).size() >= pagesBefore + 3; }, 10000))
        << "the logout page did not go again";
    EXPECT_EQ(presenter->count("alert"), 2) << "the customer was told again";

    sessiontest::Backend::shared().set(QStringLiteral("logout=ok"));
    EXPECT_TRUE(QTest::qWaitFor([] { return WebSessionEnd::underWay() == 0; }, 10000));
    WebSessionEnd::setBackoffForTesting(std::nullopt);
    EXPECT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
}

} // namespace sessionendalertstest
