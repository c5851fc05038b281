#pragma once

#include "app/cards/Card.h"
#include "app/cards/CardLinkActions.h"

#include <platform/ui/Button.h>
#include <platform/ui/ViewController.h>
#include <platform/webview/WebView.h>

#include <QPointer>

namespace svk {

// A card's detail screen: the card's detail page full-screen, hidden until its first load has
// finished, with a back control that returns to the carousel. A page whose process ends is loaded
// again by itself, once; should that end too, the screen shows a message with "Prøv igjen" instead. Every address the page is about to
// load goes through the card links' rules: the app's link schemes are acted on (from pages of the
// web host only) and never loaded. From here the claims framework's insurance list is presented,
// with this screen as its host. Main thread.
class CardViewController : public platform::ViewController,
                           private platform::web::WebView::Delegate,
                           public CardLinkActions {
    Q_OBJECT
public:
    explicit CardViewController(QObject *parent = nullptr);
    ~CardViewController() override;

    const CardPtr &card() const { return m_card; }
    // Set before the screen's view loads.
    void setCard(CardPtr card) { m_card = std::move(card); }

    platform::web::WebView *webView() const { return m_webView; }
    platform::Button *backButton() const { return m_backButton; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void backButtonPressed();

    // CardLinkActions
    void pushInternalBrowser(const QUrl &url) override;
    bool canOpenUrl(const QUrl &url) override;
    void openUrl(const QUrl &url) override;
    void openCard(qsizetype row, const CardPtr &card) override;
    void presentInsuranceList(bool animated) override;

signals:
    // The detail page finished loading (tests and screenshots wait for it).
    void pageLoaded(int httpStatus);

private:
    bool shouldStartLoad(platform::web::WebView &view, const QUrl &url, platform::web::WebView::NavigationType type,
                         bool isMainFrame) override;
    void didFinishLoad(platform::web::WebView &view, int httpStatus) override;
    void didFailLoad(platform::web::WebView &view, const QString &error) override;

    CardPtr m_card;
    QPointer<platform::web::WebView> m_webView;
    QPointer<platform::Button> m_backButton;
};

} // namespace svk
