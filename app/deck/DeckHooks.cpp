/*
 * Fills one process-wide set of callbacks with the app's own screens and the platform's URL
 * opening, so that the card screens reach these through functions that can be replaced. The set is
 * built at the first access and handed out by reference, and a replaced member stays in force
 * until the defaults are assigned again.
 */
#include "app/deck/DeckHooks.h"

#include "ClaimKit/ui/entry/ClaimKit.h"
#include "app/browser/InternalBrowserViewController.h"
#include "app/host/FrameworkHostDelegate.h"
#include "app/login/BankIdViewController.h"

#include <platform/ui/NavigationController.h>
#include <platform/ui/UrlOpener.h>

namespace svk {

namespace {
DeckHooks defaults()
{
    DeckHooks hooks;
    hooks.canOpenUrl = [](const QUrl &url) { return platform::UrlOpener::canOpenUrl(url); };
    hooks.openUrl = [](const QUrl &url) { platform::UrlOpener::openUrl(url); };
    hooks.openInAppBrowser = [](const QUrl &url, platform::NavigationController *navigation) {
        InternalBrowserViewController::openUrlInInternalBrowser(url, navigation);
    };
    // The login screen pops itself when the login is through; the session's notifications tell
    // the carousel the outcome.
    hooks.showLogin = [](const LoginMethod &method, platform::ViewController &carousel) {
        // A carousel outside a navigation has nowhere to push to, and the request then ends
        // without a login screen.
        if (platform::NavigationController *navigation = carousel.navigationController())
            navigation->pushViewController(std::make_unique<BankIdViewController>(method), true);
    };
    hooks.presentClaims = [](platform::ViewController &host, bool animated) {
        ck::ClaimKit::presentInsuranceList(&host, animated, std::make_shared<FrameworkHostDelegate>());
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
    // Assigns into the same object, so a reference kept from shared() stays valid and sees the
    // defaults.
    shared() = defaults();
}

} // namespace svk
