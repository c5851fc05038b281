#pragma once

#include "app/cards/LoginLinkHandler.h"
#include "app/deck/CardCollectionViewCell.h"
#include "app/deck/LoginMethodSelectedDelegate.h"

#include <platform/webview/WebView.h>

#include <QStringList>

#include <functional>
#include <optional>

namespace svk {

// The carousel's first cell: the deck's first card, the login page. The page is used in place: its
// "inapp" links, from a page of the web host, choose a BankID login (handed to the delegate),
// start the logout, or, without a network, tell the customer that it cannot be done ("OBS!"); the
// link's host is compared as the page wrote it. Other addresses load in the cell's own web view.
// The page neither scrolls nor zooms.
class CardCollectionLoginCell : public CardCollectionViewCell, private platform::web::WebView::Delegate {
    Q_OBJECT
public:
    static constexpr char REUSE_IDENTIFIER[] = "LoginCell";

    explicit CardCollectionLoginCell(QWidget *parent = nullptr);
    ~CardCollectionLoginCell() override;

    platform::web::WebView *webView() const override { return m_webView; }
    // Not owned: the carousel, which owns the cell through its collection view.
    LoginMethodSelectedDelegate *loginMethodSelectedDelegate() const { return m_delegate; }
    void setLoginMethodSelectedDelegate(LoginMethodSelectedDelegate *delegate) { m_delegate = delegate; }

    // The network test made when a link is followed (the platform's reachability unless set).
    static void setNetworkTest(std::function<bool()> test);
    // The logout an "inapp://logout" link starts (the user manager's device unregistration unless set).
    static void setLogout(std::function<void()> logout);
    // "Logg ut" from a control of the app's own, as the link runs it: the network test, then the
    // logout or the alert that it cannot be done offline (over `window`).
    static void signOut(QWidget *window);

private:
    bool shouldStartLoad(platform::web::WebView &view, const QUrl &url, platform::web::WebView::NavigationType type,
                         bool isMainFrame) override;
    void didFinishLoad(platform::web::WebView &view, int httpStatus) override;
    void didFailLoad(platform::web::WebView &view, const QString &error) override;
    // The address `url` as the page wrote it, from the page's record of the links it followed.
    std::optional<QString> takeFollowedLink(const QUrl &url);
    void act(const LoginLinkHandler::Decision &decision);
    static void act(const LoginLinkHandler::Decision &decision, LoginMethodSelectedDelegate *delegate, QWidget *window);

    platform::web::WebView *m_webView;
    LoginMethodSelectedDelegate *m_delegate = nullptr;
    // Followed by the page, as written, not yet matched with the engine's navigation.
    QStringList m_followedLinks;
};

} // namespace svk
