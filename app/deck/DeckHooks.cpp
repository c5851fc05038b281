#include "app/deck/DeckHooks.h"

#include "app/shell/Logging.h"

#include <platform/ui/UrlOpener.h>

namespace svk {

namespace {
DeckHooks defaults()
{
    DeckHooks hooks;
    hooks.canOpenUrl = [](const QUrl &url) { return platform::UrlOpener::canOpenUrl(url); };
    hooks.openUrl = [](const QUrl &url) { platform::UrlOpener::openUrl(url); };
    hooks.openInAppBrowser = [](const QUrl &url, platform::NavigationController *) {
        logInfo(QStringLiteral("No in-app browser; the page goes to the system browser"), "openInAppBrowser");
        platform::UrlOpener::openUrl(url);
    };
    hooks.showLogin = [](const LoginMethod &method, platform::ViewController &) {
        logInfo(QStringLiteral("No login screen to open for ") + method.name, "showLogin");
    };
    hooks.presentClaims = [](platform::ViewController &, bool) {
        logInfo(QStringLiteral("No insurance list to present"), "presentClaims");
    };
    return hooks;
}
} // namespace

DeckHooks &DeckHooks::shared()
{
    static DeckHooks hooks = defaults();
    return hooks;
}

void DeckHooks::reset()
{
    shared() = defaults();
}

} // namespace svk
