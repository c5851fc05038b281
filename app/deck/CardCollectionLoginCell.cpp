#include "app/deck/CardCollectionLoginCell.h"

#include "app/cards/LoginLinkHandler.h"
#include "app/deck/LoginCardPage.h"
#include "app/session/AsyncRequest.h"
#include "app/session/UserManager.h"

#include <platform/dispatch/Dispatch.h>
#include <platform/ui/Alert.h>
#include <platform/ui/Window.h>

#include <QApplication>

namespace svk {

namespace {
std::function<bool()> &networkTest()
{
    static std::function<bool()> test = [] { return NetworkManager::isConnected(); };
    return test;
}

std::function<void()> &logout()
{
    static std::function<void()> action = [] { UserManager::sharedInstance().unregisterDevice(); };
    return action;
}
} // namespace

CardCollectionLoginCell::CardCollectionLoginCell(QWidget *parent)
    : CardCollectionViewCell(parent)
    , m_webView(new platform::web::WebView(this))
{
    m_webView->setObjectName(QStringLiteral("loginWebView"));
    m_webView->addAppScript(LoginCardPage::SCRIPT_NAME, LoginCardPage::script());
    // A swipe across the login page turns the carousel's page; taps stay with the page.
    m_webView->setHandsHorizontalDragsToParent(true);
    m_webView->setDelegate(this);
    placeWebView(m_webView);
}

CardCollectionLoginCell::~CardCollectionLoginCell()
{
    m_webView->setDelegate(nullptr);
}

void CardCollectionLoginCell::setNetworkTest(std::function<bool()> test)
{
    networkTest() = test ? std::move(test) : [] { return NetworkManager::isConnected(); };
}

void CardCollectionLoginCell::setLogout(std::function<void()> action)
{
    logout() = action ? std::move(action) : [] { UserManager::sharedInstance().unregisterDevice(); };
}

void CardCollectionLoginCell::didFinishLoad(platform::web::WebView &view, int httpStatus)
{
    emit pageDidFinishLoad(&view, httpStatus);
}

void CardCollectionLoginCell::didFailLoad(platform::web::WebView &view, const QString &)
{
    pageDidFail(view);
}

bool CardCollectionLoginCell::shouldStartLoad(platform::web::WebView &view, const QUrl &url,
                                              platform::web::WebView::NavigationType, bool)
{
    if (url.scheme() != QLatin1String(LoginLinkHandler::INAPP))
        return true;
    // The engine's address has its host in small letters; the page's script kept it as written.
    // The page and the network are taken now, when the link is followed.
    const QUrl pageUrl = view.url();
    const bool connected = networkTest()();
    // A signed-out page may still be on screen as the customer signs in: its login link is dead then.
    const bool signedIn = UserManager::sharedInstance().isKnownToBeLoggedIn();
    const QPointer<CardCollectionLoginCell> self(this);
    view.evaluateAppScript(LoginCardPage::takeFollowedLinksScript(),
                           [self, url, pageUrl, connected, signedIn](const QVariant &result) {
                               // No result: the page went away, with the cell.
                               if (!result.isValid() || !self)
                                   return;
                               self->m_followedLinks.append(LoginCardPage::followedLinks(result));
                               if (const std::optional<QString> address = self->takeFollowedLink(url))
                                   self->act(LoginLinkHandler::decide(*address, pageUrl, connected, signedIn));
                           });
    // The app acts on the link; the page itself never navigates to an "inapp" address.
    return false;
}

std::optional<QString> CardCollectionLoginCell::takeFollowedLink(const QUrl &url)
{
    // In the order followed; one the engine never asked about (the page stopped it) is passed over.
    while (!m_followedLinks.isEmpty()) {
        const QString written = m_followedLinks.takeFirst();
        if (QUrl(written) == url)
            return written;
    }
    return std::nullopt;
}

void CardCollectionLoginCell::signOut(QWidget *window)
{
    act(LoginLinkHandler::logout(networkTest()()), nullptr, window);
}

void CardCollectionLoginCell::act(const LoginLinkHandler::Decision &decision)
{
    act(decision, m_delegate, this->window());
}

void CardCollectionLoginCell::act(const LoginLinkHandler::Decision &decision, LoginMethodSelectedDelegate *delegate,
                                  QWidget *over)
{
    switch (decision.action) {
    case LoginLinkHandler::Action::None:
        break;
    case LoginLinkHandler::Action::Login:
        if (delegate && decision.loginMethod)
            delegate->loginMethodSelected(*decision.loginMethod);
        break;
    case LoginLinkHandler::Action::Logout:
        logout()();
        break;
    case LoginLinkHandler::Action::Alert: {
        // After the web view's callback, over the window the cell is in.
        QPointer<QWidget> window(over);
        platform::MainQueue::async([window, decision] {
            platform::Alert alert(decision.alertTitle, decision.alertMessage);
            alert.addAction({decision.alertButton, platform::Alert::ActionStyle::Cancel, {}});
            alert.present(window);
        });
        break;
    }
    }
}

} // namespace svk
