#pragma once

#include "app/session/LoginMethod.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace svk {

// The login card's links ("inapp://bankid", "inapp://bankidmobil", "inapp://logout", in these
// letters): which login
// the customer chose, the logout, or the alert that it cannot be done offline. Acted on only from a
// page of the web host, and a login only while the customer is signed out: a signed-out page still
// on screen as he signs in never starts a second sign-in. The login card's web view still loads
// every address (the decision only adds the app's action); main thread.
class LoginLinkHandler {
public:
    enum class Action { None, Login, Logout, Alert };

    struct Decision {
        Action action = Action::None;
        std::optional<LoginMethod> loginMethod; // Login
        QString alertTitle;                     // Alert: "OBS!"
        QString alertMessage;
        QString alertButton;
    };

    // `address`: the link as the page wrote it; its scheme and host are compared exactly, letter
    // case included. `connected`: the network test, made once when the link is followed;
    // `signedIn`: whether a session token is known then.
    static Decision decide(const QString &address, const QUrl &pageUrl, bool connected, bool signedIn = false);
    // The sign-out as the login card's "Logg ut" runs it, from a control of the app's own: the
    // logout, or the alert that it cannot be done offline.
    static Decision logout(bool connected);
    // The host of an address as written ("inapp://BankId/x" gives "BankId"); empty without one.
    static QString hostAsWritten(const QString &address);

    static constexpr char INAPP[] = "inapp";
};

} // namespace svk
