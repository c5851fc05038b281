/*
 * Puts together the "login" demo: a navigation controller whose root shows the sign-in status,
 * with the BankID login already pushed on top. Session-end alerts reach that navigation through a
 * presenter, and a session object parented to the navigation owns both. The presenter really pops
 * and shows alerts; its other operations do nothing or answer at once.
 */
#include "app/demo/LoginDemoScreens.h"

#include "app/demo/LoginStatusViewController.h"
#include "app/demo/ScreenRegistry.h"
#include "app/launch/LaunchPresenter.h"
#include "app/launch/SessionEndAlerts.h"
#include "app/session/UserManager.h"

#include <platform/ui/Alert.h>
#include <platform/ui/NavigationController.h>

#include <QPointer>

namespace svk {

namespace {

// Shows the session's alerts over the demo's navigation; the demo has no cards and no framework
// screens to put away.
class LoginDemoPresenter : public LaunchPresenter {
public:
    // The pointer is held weakly: once the navigation is gone, popping is skipped and an alert is
    // presented over a null view.
    explicit LoginDemoPresenter(platform::NavigationController *navigation) : m_navigation(navigation) {}

    void popToRoot(bool animated) override
    {
        if (m_navigation)
            m_navigation->popToRootViewController(animated);
    }
    void showAlert(const QString &title, const std::optional<QString> &message, const QString &button) override
    {
        platform::Alert alert(title, message.value_or(QString()));
        alert.addAction({button, platform::Alert::ActionStyle::Cancel, {}});
        alert.present(m_navigation ? m_navigation->view() : nullptr);
    }
    // The callback runs at once, because no pages have to close first; dropping it would leave the
    // caller's next step undone.
    void afterPagesCleared(std::function<void()> then) override { then(); }
    bool pushCardDetail(const CardPtr &, bool) override { return false; }
    void dismissFrameworkScreens(std::function<void()> done) override { done(); }
    void resetFrameworkDatabase() override {}
    void askLocationPermission(std::function<void(bool)> answer) override { answer(false); }

private:
    QPointer<platform::NavigationController> m_navigation;
};

// The session-end alerts of the demo, living as long as its navigation.
class LoginDemoSession : public QObject {
public:
    explicit LoginDemoSession(platform::NavigationController *navigation)
        : QObject(navigation)
        , m_presenter(std::make_shared<LoginDemoPresenter>(navigation))
    {
        // The presenter is set before observing starts, so a notification that comes right away
        // already has somewhere to show its alert.
        m_alerts.setPresenter(m_presenter);
        m_alerts.observe();
    }

private:
    std::shared_ptr<LoginDemoPresenter> m_presenter;
    SessionEndAlerts m_alerts;
};

} // namespace

std::unique_ptr<platform::NavigationController> makeLoginDemoScreen()
{
    // The user manager registers the device on "loginsuccess".
    UserManager::sharedInstance();
    auto status = std::make_unique<LoginStatusViewController>();
    // Taken before the move below, which leaves the unique pointer empty.
    LoginStatusViewController *root = status.get();
    auto navigation = std::make_unique<platform::NavigationController>(std::move(status));
    // Owned by the navigation as its QObject parent, so it needs no delete here.
    new LoginDemoSession(navigation.get());
    // The login is pushed through the root's navigation controller, so the navigation must exist
    // by now.
    root->openLogin(false);
    return navigation;
}

void addLoginDemoScreens(ScreenRegistry &registry)
{
    registry.add(QStringLiteral("login"), QStringLiteral("the BankID web login against the back end"),
                 [] { return makeLoginDemoScreen(); });
}

} // namespace svk
