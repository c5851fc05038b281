#include "app/demo/DeckDemoScreens.h"

#include "app/cards/CardStore.h"
#include "app/deck/DeckApp.h"
#include "app/deck/DeckLaunchPresenter.h"
#include "app/demo/ScreenRegistry.h"
#include "app/session/TokenStore.h"
#include "app/session/UserManager.h"
#include "app/shell/Constants.h"
#include "app/shell/NotificationNames.h"

#include <platform/dispatch/Dispatch.h>
#include <platform/net/CookieStore.h>
#include <platform/net/HttpCookie.h>
#include <platform/net/UrlSession.h>
#include <platform/notifications/NotificationCenter.h>
#include <platform/ui/ViewController.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace svk {

namespace {

// Signed out: no session token and no web session left from an earlier demo.
void signOut()
{
    TokenStore::deleteToken();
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
