#pragma once

#include "app/session/UserModel.h"

#include <platform/net/HttpResponse.h>
#include <platform/net/NetError.h>
#include <platform/notifications/NotificationCenter.h>

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace svk {

// The process-wide keeper of the signed-in state (the current customer; signed in means a session
// token is stored) and the steps of login and logout, tied together by the session notifications:
//   "loginsuccess" -> registerDevice, "tokencreated" -> onTokenCreated, "tokendeletedfinished" ->
//   onTokenDeleted (the web session's end owed to the back end, WebSessionEnd, and "logoutevent" at
//   once), "tokeninvalidated" -> onTokenInvalidated, "logoutevent" -> userDidLogout (the clean-up:
//   every store of the customer's data, CustomerDataStores, then the current customer).
class UserManager {
public:
    using Alert = std::function<void(const QString &title, const QString &message, const QString &button)>;

    static UserManager &sharedInstance();

    // Replaces the current customer and posts "USER_UPDATED" (every time).
    void setUser(UserModelPtr user);
    UserModelPtr getUser() const;
    bool isLoggedIn() const;
    // The same from what the process knows of the token, without asking the keychain: for the
    // window, which never waits for a keyring (the launch has read the token by the time it shows).
    bool isKnownToBeLoggedIn() const;

    // The customer's sign-out ("Logg ut"): nothing while one is under way (SignOut).
    void unregisterDevice();
    // A sign-in's device registration ("loginsuccess"): once no sign-out is under way.
    void registerDevice();
    void onTokenCreated();
    // The session ended by the back end: `change` is the change begun for the state it ended
    // (SignInGeneration::beginChangeFrom()); without one, it begins one for the present state.
    void onTokenInvalidated(std::optional<quint64> change = std::nullopt);
    void userDidLogout();
    void onTokenDeleted();
    // The logout page's first answer for a sign-out: one that does not end the web session shows
    // the failed-logout alert (its end goes again later; the sign-out on the device is done).
    void logoutRequestHandler(std::optional<QByteArray> data, std::optional<platform::HttpResponse> response,
                              std::optional<platform::NetError> error);

    // How the failed-logout alert is shown (the app's screens set it; it runs on the main thread).
    static void setAlertPresenter(Alert presenter);

private:
    UserManager();
    UserManager(const UserManager &) = delete;
    UserManager &operator=(const UserManager &) = delete;

    mutable QMutex m_mutex;
    UserModelPtr m_userModel;
    std::vector<platform::NotificationCenter::Token> m_observers;
};

} // namespace svk
