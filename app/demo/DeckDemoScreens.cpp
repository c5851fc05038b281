#include "app/demo/DeckDemoScreens.h"

#include "app/cards/CardStore.h"
#include "app/deck/DeckApp.h"
#include "app/deck/CardCollectionViewController.h"
#include "app/deck/DeckLaunchPresenter.h"
#include "app/demo/ScreenRegistry.h"
#include "app/launch/LocationPermission.h"
#include "app/session/StoredPreferences.h"
#include "app/session/TokenStore.h"
#include "app/session/UserManager.h"
#include "app/shell/Constants.h"
#include "app/shell/NotificationNames.h"
#include "app/window/ScreenshotOnFirstPaint.h"

#include <platform/defaults/UserDefaults.h>
#include <platform/dispatch/Dispatch.h>
#include <platform/net/CookieStore.h>
#include <platform/net/HttpCookie.h>
#include <platform/net/UrlSession.h>
#include <platform/notifications/NotificationCenter.h>
#include <platform/ui/NavigationController.h>
#include <platform/ui/ViewController.h>

#include <QPointer>

#include <QJsonDocument>
#include <QJsonObject>

namespace svk {

namespace {

// Signed out: no session token and no web session left from an earlier demo. The demo answers
// the first-run location question with no, so that it does not cover the screen.
void signOut()
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    if (!defaults.objectForKey(QString::fromLatin1(LocationPermission::ALLOWED_KEY)))
        defaults.setBool(false, QString::fromLatin1(LocationPermission::ALLOWED_KEY));
    TokenStore::deleteToken();
    StoredPreferences(defaults).storeUserModel(UserModel(QString(), QString()));
    platform::CookieStore::shared().deleteAllCookies();
}

// Signs in as the BankID login would: the sandbox makes a web session, whose cookie goes into the
// jar, and "loginsuccess" registers the device; the new token brings the signed-in deck.
void signInAgainstTheSandbox()
{
    UserManager::sharedInstance();
    const QUrl url(Constants::URLs::BASE() + QStringLiteral("__sandbox/session?newsession=1"));
    auto task = platform::UrlSession::shared()->dataTask(
        url, [](std::optional<QByteArray> data, std::optional<platform::HttpResponse>, std::optional<platform::NetError>) {
            const QString session =
                data ? QJsonDocument::fromJson(*data).object().value(QStringLiteral("newSession")).toString() : QString();
            platform::MainQueue::async([session] {
                if (session.isEmpty())
                    return;
                platform::HttpCookie cookie;
                cookie.name = QStringLiteral("PD-S-SESSION-ID");
                cookie.value = session;
                cookie.domain = Constants::WEB_HOST();
                cookie.path = QStringLiteral("/");
                cookie.secure = true;
                cookie.httpOnly = true;
                platform::CookieStore::shared().setCookie(cookie);
                platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(Notification::LOGIN_SUCCESS));
            });
        });
    task->resume();
}

// The picture waits until the sign-in has brought `systemName` to the front of the carousel (its
// page, like every page on screen, the picture waits for anyway).
void waitForFrontCard(platform::ViewController *root, const QString &systemName)
{
    QPointer<platform::NavigationController> navigation = qobject_cast<platform::NavigationController *>(root);
    ScreenshotOnFirstPaint::setReadyTest([navigation, systemName] {
        if (!navigation || navigation->viewControllers().empty())
            return false;
        auto *carousel = qobject_cast<CardCollectionViewController *>(navigation->viewControllers().front());
        return carousel && carousel->currentCardSystemName() == systemName;
    });
}

} // namespace

void addDeckDemoScreens(ScreenRegistry &registry)
{
    registry.add(QStringLiteral("deck"), QStringLiteral("the signed-out card deck from the sandbox (the app's first screen)"),
                 [] {
                     signOut();
                     return DeckApp::launch();
                 });
    registry.add(QStringLiteral("deck-signed-in"),
                 QStringLiteral("the signed-in card deck: signs in against the sandbox's simulated web login"), [] {
                     signOut();
                     auto root = DeckApp::launch();
                     signInAgainstTheSandbox();
                     waitForFrontCard(root.get(), QStringLiteral("oversikt"));
                     return root;
                 });
    registry.add(QStringLiteral("card"), QStringLiteral("the detail screen of the card \"velkommen\" (signed out)"), [] {
        signOut();
        auto root = DeckApp::launch();
        if (CardPtr card = CardStore::sharedInstance().getCardWithSystemName(QStringLiteral("velkommen")))
            DeckApp::presenter()->pushCardDetail(card, false);
        return root;
    });
    registry.add(QStringLiteral("logged-out"), QStringLiteral("the alert after a logout, over the carousel"), [] {
        signOut();
        auto root = DeckApp::launch();
        platform::MainQueue::async(
            [] { platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(Notification::LOGOUT_EVENT)); });
        return root;
    });
}

} // namespace svk
