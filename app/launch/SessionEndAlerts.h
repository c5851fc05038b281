#pragma once

#include "app/launch/LaunchPresenter.h"
#include "app/session/CustomerDataStores.h"

#include <platform/notifications/NotificationCenter.h>

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace svk {

// The end of a session on the device: "logoutevent" brings the navigation back to the carousel and
// shows "Du er nå logget ut", then posts "LOGOUT_ALERT_DISPLAYED". Observing, it installs the
// claims store's entry of the sign-out's list (CustomerDataStores): the claims framework's screens
// are dismissed and its database reset at once, in one turn of the main thread (a dismissal still
// under way does not hold the reset back).
// "COULD_NOT_RETRIEVE_TOKEN" deletes the cookies and shows the login-failure alert.
// The notifications may come on any thread; everything that touches screens runs on the main queue
// (the alert one turn later still). Two notifications give two alerts.
class SessionEndAlerts {
public:
    SessionEndAlerts();
    ~SessionEndAlerts();
    SessionEndAlerts(const SessionEndAlerts &) = delete;
    SessionEndAlerts &operator=(const SessionEndAlerts &) = delete;

    // Main thread.
    void setPresenter(std::weak_ptr<LaunchPresenter> presenter);
    void observe();

    void onLogoutNotification();
    void onLoginFailed();
    void resetApplicationAndDisplayAlert(const QString &title, const std::optional<QString> &message,
                                         std::function<void()> completionHandler);
    void displayAlertView(const QString &title, const std::optional<QString> &message);
    static void notifyLogoutAlertDisplayed();

    static constexpr char LOGGED_OUT_TITLE[] = "Du er nå logget ut";
    static constexpr char LOGIN_FAILED_TITLE[] = "En feil har oppstått";
    static constexpr char CLOSE_BUTTON[] = "Lukk";
    // "En feil har oppstått under innlogging. ..." with the customer-service number.
    static QString loginFailureMessage();

private:
    // What the queued work needs; it may run after this object is gone.
    struct Shared {
        std::weak_ptr<LaunchPresenter> presenter; // main thread only
    };
    static void queueAlert(const std::shared_ptr<Shared> &shared, const QString &title,
                           const std::optional<QString> &message);
    static void resetFrameworkStore(const std::shared_ptr<Shared> &shared);

    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    std::vector<platform::NotificationCenter::Token> m_observers;
    CustomerDataStores::Installation m_claimsStoreClearing;
};

} // namespace svk
