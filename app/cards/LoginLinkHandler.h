#pragma once

#include "app/session/LoginMethod.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace svk {

// The login card's links ("inapp://bankid", "inapp://bankidmobil", "inapp://logout", in these
// letters): which login
// the customer chose, the logout, or the alert that it cannot be done offline. Acted on only from a
// page of the web host. The login card's web view still loads every address (the decision only
// adds the app's action); main thread.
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
    // case included. `connected`: the network test, made once when the link is followed.
    static Decision decide(const QString &address, const QUrl &pageUrl, bool connected);
    // The host of an address as written ("inapp://BankId/x" gives "BankId"); empty without one.
    static QString hostAsWritten(const QString &address);

    static constexpr char INAPP[] = "inapp";
};

} // namespace svk
