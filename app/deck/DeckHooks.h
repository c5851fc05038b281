#pragma once

#include "app/session/LoginMethod.h"

#include <QUrl>

#include <functional>

namespace platform {
class NavigationController;
class ViewController;
} // namespace platform

namespace svk {

// Where the card screens hand the customer to screens of other folders: the in-app browser, the
// BankID login and the claims framework's insurance list, and the system's URL opening. The
// defaults are the app's own screens; a test may replace a member to see the hand-over. Main thread.
struct DeckHooks {
    // A page of the web host in the in-app browser, pushed animated onto `navigation`.
    std::function<void(const QUrl &url, platform::NavigationController *navigation)> openInAppBrowser;
    // The BankID login screen for the chosen method, opened from the carousel.
    std::function<void(const LoginMethod &method, platform::ViewController &carousel)> showLogin;
    // The claims framework's insurance list, presented over the detail screen, which is its host.
    std::function<void(platform::ViewController &host, bool animated)> presentClaims;
    // The system's can-open test and URL opening.
    std::function<bool(const QUrl &url)> canOpenUrl;
    std::function<void(const QUrl &url)> openUrl;

    static DeckHooks &shared();
    // The defaults again.
    static void reset();
};

} // namespace svk
