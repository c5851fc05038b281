/*
 * Runs a web page screen with its own back control and link handling. The address is stored first,
 * loadView() creates the web view, and viewDidLoad() attaches this object as delegate and starts
 * the load. From then on shouldStartLoad() answers the web view's questions about navigations,
 * while the back button chooses between page history and the navigation stack. Two entry points
 * create the screen: one pushes it, the other hands it to the caller.
 */
#include "app/browser/InternalBrowserViewController.h"

#include "app/browser/InternalBrowserLinkRule.h"
#include "app/shell/Constants.h"

#include <platform/ui/BarButtonItem.h>
#include <platform/ui/NavigationController.h>
#include <platform/ui/NavigationItem.h>
#include <platform/ui/UrlOpener.h>

namespace svk {

InternalBrowserViewController::InternalBrowserViewController(QObject *parent)
    : platform::ViewController(parent)
{
    // The bar's own back button would pop at once; this one walks the page history first.
    navigationItem()->setHidesBackButton(true);
    navigationItem()->setLeftBarButtonItem(
        new platform::BarButtonItem(QString::fromUtf8(BACK_TITLE), [this] { backButtonPressed(); }));
}

InternalBrowserViewController::~InternalBrowserViewController()
{
    // The web view may outlive this screen for a moment (it goes with the view): no calls back.
    if (m_webView)
        m_webView->setDelegate(nullptr);
}

void InternalBrowserViewController::loadView()
{
    auto *view = new platform::web::WebView;
    view->setObjectName(QStringLiteral("internalBrowserWebView"));
    view->setLoadsEndedPageAgain(QString::fromUtf8(Constants::EndedPage::MESSAGE),
                                 QString::fromUtf8(Constants::EndedPage::RETRY));
    // The QPointer turns null when the widget is destroyed, which the destructor and
    // backButtonPressed() test for.
    m_webView = view;
    setView(view);
}

void InternalBrowserViewController::viewDidLoad()
{
    // The delegate is attached before the request so that the first load can already be put to
    // shouldStartLoad().
    m_webView->setDelegate(this);
    if (!m_urlToOpen.isEmpty())
        m_webView->loadRequest(m_urlToOpen);
    showNavigationBar();
}

void InternalBrowserViewController::viewWillAppear(bool animated)
{
    // The screen below (the card's detail screen) hides the bar; the view may have loaded before
    // this screen was on the stack.
    platform::ViewController::viewWillAppear(animated);
    showNavigationBar();
}

void InternalBrowserViewController::showNavigationBar()
{
    if (platform::NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(false, false);
}

void InternalBrowserViewController::backButtonPressed()
{
    // After following a link from page A to page B, the first press returns to A and the second
    // pops the screen.
    if (m_webView && m_webView->canGoBack()) {
        m_webView->goBack();
        return;
    }
    if (platform::NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

bool InternalBrowserViewController::shouldStartLoad(platform::web::WebView &, const QUrl &url,
                                                    platform::web::WebView::NavigationType type, bool)
{
    const auto decision = InternalBrowserLinkRule::decide(url, type, [](const QUrl &address) {
        return platform::UrlOpener::canOpenUrl(address);
    });
    if (decision == InternalBrowserLinkRule::Decision::Load)
        return true;
    // The address goes to the desktop, and returning false keeps the web view from loading it as
    // well.
    platform::UrlOpener::openUrl(url);
    return false;
}

bool InternalBrowserViewController::openUrlInInternalBrowser(const QUrl &url,
                                                             platform::NavigationController *navigationController)
{
    if (navigationController) {
        auto browser = std::make_unique<InternalBrowserViewController>();
        // The address is set before the push because viewDidLoad() reads it once; setting it later
        // would load nothing. The move then hands the screen's ownership over.
        browser->setUrlToOpen(url);
        navigationController->pushViewController(std::move(browser), true);
    }
    return false;
}

std::unique_ptr<platform::ViewController> makeInAppBrowser(const QUrl &url)
{
    auto browser = std::make_unique<InternalBrowserViewController>();
    browser->setUrlToOpen(url);
    return browser;
}

} // namespace svk
