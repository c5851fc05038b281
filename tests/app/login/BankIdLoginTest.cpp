// The BankID login screen: which loads it lets through, and the whole road through the sandbox's
// simulated web login to a stored session token, or to the login-failure alert when the device
// registration fails; a login page whose process ends comes back by itself, and after a second end
// by "Prøv igjen".
#include "SessionTestSupport.h"
#include "WebEngineEnvironment.h"

#include <app/demo/LoginDemoScreens.h>
#include <app/demo/LoginStatusViewController.h>
#include <app/launch/SessionEndAlerts.h>
#include <app/login/BankIdLoadRule.h>
#include <app/login/BankIdViewController.h>
#include <app/session/DeviceRegistrations.h>
#include <app/session/KeychainManager.h>
#include <app/session/StoredPreferences.h>
#include <app/session/TokenStore.h>
#include <app/session/UserManager.h>
#include <app/shell/Constants.h>

#include <platform/ui/Label.h>
#include <platform/ui/NavigationController.h>
#include <platform/ui/Window.h>
#include <platform/webview/EndedPageMessage.h>
#include <platform/webview/WebView.h>

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <signal.h>

using namespace svk;
using sessiontest::Backend;
using sessiontest::NotificationRecorder;

namespace bankidlogintest {

const bool bankIdLoginWebEngine = sessiontest::registerWebEngineEnvironment();

QMessageBox *shownAlert()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        for (QMessageBox *box : widget->findChildren<QMessageBox *>()) {
            if (box->isVisible())
                return box;
        }
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// The demo's navigation (status screen, BankID screen on top) in a window, against a clean back end,
// with no device registration owed or in doubt from an earlier test.
class LoginFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cookie jar is left alone: the engine would drop the cookies of an emptied jar on its
        // own time, perhaps the new session cookie with them.
        Backend::shared().set(QStringLiteral("reset=1"));
        Backend::shared().clearRequests();
        KeychainManager::sharedManager().clear();
        // A registration that a test leaves in doubt stays owed a removal for minutes, sent again
        // after a back-off: it would go at the next test's sign-in, and in the middle of its steps.
        // Here nothing is owed as a test begins, and a removal goes once, when the flow sends it.
        StoredPreferences().setOwedDeviceRemovals({});
        StoredPreferences().setDeviceRequestsInDoubt({});
        DeviceRegistrations::setRetryForTesting(std::nullopt);
        UserManager::sharedInstance();
        auto navigation = makeLoginDemoScreen();
        this->navigation = navigation.get();
        window.setRootViewController(std::move(navigation));
        window.show();
        bankId = qobject_cast<BankIdViewController *>(this->navigation->topViewController());
        ASSERT_TRUE(bankId);
    }
    void TearDown() override
    {
        // What the sign-in's end sends by itself (the owed removals), and the keychain's work.
        EXPECT_TRUE(sessiontest::settled()) << "the session's work did not end";
        DeviceRegistrations::setRetryForTesting(
            DeviceRegistrations::Backoff{DeviceRegistrations::firstRetryMs, DeviceRegistrations::longestRetryMs});
        KeychainManager::sharedManager().clear();
    }

    bool waitForLoginForm()
    {
        return QTest::qWaitFor([&] {
            return bankId && bankId->webView() && !bankId->webView()->isLoading()
                && bankId->webView()->evaluateJavaScriptAndWait(QStringLiteral("!!document.getElementById('fnr')")).toBool();
        }, 30000);
    }
    void submit(const QString &nationalId)
    {
        bankId->webView()->evaluateJavaScript(
            QStringLiteral("document.getElementById('fnr').value = '%1'; document.getElementById('bankid').submit();")
                .arg(nationalId));
    }
    QString status() const
    {
        const auto *label = navigation->viewControllers().front()->view()->findChild<platform::Label *>(QStringLiteral("loginStatusLabel"));
        return label ? label->text() : QString();
    }

    platform::Window window;
    platform::NavigationController *navigation = nullptr;
    QPointer<BankIdViewController> bankId;
};

TEST(BankIdLoadRule, FrontPageDroppedSuccessPageEndsTheLoginOtherPagesWaitForTheProbe)
{
    using Decision = BankIdLoadRule::Decision;
    const QString base = Constants::URLs::BASE();
    struct Case {
        QString url;
        bool trusted;
        Decision expected;
    } cases[] = {
        {base, false, Decision::DropFrontPage},
        {base, true, Decision::DropFrontPage},
        {base + QStringLiteral("ip-web/forsikringer/ping?Applikasjon=INTERNETT"), false, Decision::LoginSucceeded},
        {base + QStringLiteral("ip-web/forsikringer"), true, Decision::LoginSucceeded},
        {base + QStringLiteral("ip-web/kunde/ping"), true, Decision::Load},
        {Constants::URLs::LOGIN_BANKID_MOBIL(), false, Decision::Probe},
        {Constants::URLs::LOGIN_BANKID_MOBIL(), true, Decision::Load},
        // Another host's success-looking page is not the login's end.
        {QStringLiteral("https://annen.example/ip-web/forsikringer/ping"), true, Decision::Load},
        {QStringLiteral("https://annen.example/"), false, Decision::Probe},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BankIdLoadRule::decide(QUrl(c.url), c.trusted), c.expected) << c.url.toStdString();
}

TEST_F(LoginFixture, BankIdLoginThroughTheWebPagesEndsSignedInWithTheTokenStored)
{
    NotificationRecorder recorder({"loginsuccess", "tokencreated", "COULD_NOT_RETRIEVE_TOKEN"});
    QSignalSpy succeeded(bankId.data(), &BankIdViewController::loginSucceeded);
    ASSERT_TRUE(waitForLoginForm());
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    // The first page was held back and fetched by the app once before the web view loaded it.
    EXPECT_TRUE(bankId->shouldTrustConnectionToHost());
    EXPECT_EQ(Backend::shared().requestsTo(QStringLiteral("/eai/op")).size(), 2);
    EXPECT_EQ(bankId->webView()->evaluateJavaScriptAndWait(QStringLiteral("document.getElementById('valgt_login').value")).toString(),
              QStringLiteral("privat.BID"));
    EXPECT_TRUE(sessiontest::trackedEventContains(QStringLiteral("login_step1")));
    EXPECT_EQ(status(), QString::fromUtf8(LoginStatusViewController::SIGNED_OUT));

    submit(QStringLiteral("01020312345"));

    ASSERT_TRUE(recorder.waitFor(QStringLiteral("tokencreated"), 1, 30000)) << recorder.names().join(',').toStdString();
    EXPECT_EQ(recorder.count(QStringLiteral("loginsuccess")), 1);
    EXPECT_EQ(succeeded.size(), 1);
    EXPECT_EQ(recorder.count(QStringLiteral("COULD_NOT_RETRIEVE_TOKEN")), 0);
    EXPECT_TRUE(UserManager::sharedInstance().isLoggedIn());
    EXPECT_TRUE(TokenStore::getToken().has_value());
    // The screen popped itself; the success page was never asked for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bankId.isNull(); }, 5000));
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return status() == QString::fromUtf8(LoginStatusViewController::SIGNED_IN); }, 5000));
    EXPECT_TRUE(Backend::shared().requestsTo(QStringLiteral("/ip-web/forsikringer/ping")).isEmpty());
    EXPECT_TRUE(sessiontest::trackedEventContains(QStringLiteral("login_kvittering")));
}

TEST_F(LoginFixture, AFailedDeviceRegistrationAfterTheWebLoginShowsTheLoginFailureAlert)
{
    Backend::shared().set(QStringLiteral("register=error500"));
    NotificationRecorder recorder({"tokencreated", "COULD_NOT_RETRIEVE_TOKEN"});
    ASSERT_TRUE(waitForLoginForm());
    submit(QStringLiteral("01020312345"));

    ASSERT_TRUE(recorder.waitFor(QStringLiteral("COULD_NOT_RETRIEVE_TOKEN"), 1, 30000));
    QMessageBox *alert = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (alert = shownAlert()) != nullptr; }, 10000));
    EXPECT_EQ(alert->text(), QString::fromUtf8(SessionEndAlerts::LOGIN_FAILED_TITLE));
    EXPECT_EQ(alert->informativeText(), SessionEndAlerts::loginFailureMessage());
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons().front()->text(), QStringLiteral("Lukk"));
    alert->buttons().front()->click();

    EXPECT_EQ(recorder.count(QStringLiteral("tokencreated")), 0);
    EXPECT_FALSE(UserManager::sharedInstance().isLoggedIn());
    EXPECT_EQ(status(), QString::fromUtf8(LoginStatusViewController::SIGNED_OUT));

    // The registration left in doubt is owed a removal, which goes as the sign-in ends (its keychain
    // read first, then its CSRF token and the removal): waited for until it has its answer.
    const auto removalsSeen = [] {
        int seen = 0;
        for (const QJsonValue &request : Backend::shared().requests()) {
            const QJsonObject object = request.toObject();
            seen += object.value(QStringLiteral("method")).toString() == QStringLiteral("DELETE")
                    && object.value(QStringLiteral("path")).toString().startsWith(QStringLiteral("/ip-web/kunde/devicer/"));
        }
        return seen;
    };
    ASSERT_TRUE(sessiontest::settled());
    EXPECT_EQ(removalsSeen(), 1) << "the owed removal did not go once";
}

// The login page's process ends: the page comes back by itself. Should the process of the page
// loaded again end too, the screen shows a message with "Prøv igjen", whose click
// brings the login form back, and the login goes through as ever.
TEST_F(LoginFixture, APageWhoseProcessEndsComesBackByItselfAndAfterTwoEndsByTheRetryButton)
{
    NotificationRecorder recorder({"tokencreated"});
    ASSERT_TRUE(waitForLoginForm());
    platform::web::WebView *view = bankId->webView();
    QWebEnginePage *engine = view->engineView()->page();
    const auto endProcess = [engine] {
        const qint64 pid = engine->renderProcessPid();
        return pid > 0 && ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
    };

    ASSERT_TRUE(endProcess());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->pageProcessEnded(); }, 10000));
    ASSERT_TRUE(waitForLoginForm());
    EXPECT_FALSE(view->showsEndedPageMessage());

    // The page loaded again ends too.
    ASSERT_TRUE(endProcess());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->showsEndedPageMessage(); }, 20000));
    QPushButton *retry = view->endedPageMessage()->retryButton();
    ASSERT_TRUE(retry->isVisible());
    EXPECT_EQ(retry->text(), "Prøv igjen");
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, retry->mapTo(&window, retry->rect().center()));
    ASSERT_TRUE(waitForLoginForm());
    EXPECT_FALSE(view->showsEndedPageMessage());

    submit(QStringLiteral("01020312345"));
    ASSERT_TRUE(recorder.waitFor(QStringLiteral("tokencreated"), 1, 30000)) << recorder.names().join(',').toStdString();
    EXPECT_TRUE(UserManager::sharedInstance().isLoggedIn());
}

} // namespace bankidlogintest
