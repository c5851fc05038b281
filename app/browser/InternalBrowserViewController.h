#pragma once

#include <platform/ui/ViewController.h>
#include <platform/webview/WebView.h>

#include <QPointer>
#include <QUrl>

#include <memory>

namespace platform {
class NavigationController;
}

namespace svk {

// The in-app browser: shows `urlToOpen` (a page of the web host) with the navigation bar visible.
// The bar's back control walks back through the page history first and pops the screen when the
// history is exhausted. Tapped links leave for the desktop by InternalBrowserLinkRule; the app's
// link schemes are never acted on here. A page whose process ends is loaded again by itself, once;
// should that end too, a message with "Prøv igjen" shows in its place. Main thread.
class InternalBrowserViewController : public platform::ViewController, private platform::web::WebView::Delegate {
    Q_OBJECT
public:
    explicit InternalBrowserViewController(QObject *parent = nullptr);
    ~InternalBrowserViewController() override;

    // Set before the view loads; an empty address loads nothing.
    void setUrlToOpen(const QUrl &url) { m_urlToOpen = url; }
    const QUrl &urlToOpen() const { return m_urlToOpen; }

    // Null before the view has loaded.
    platform::web::WebView *webView() const { return m_webView; }

    void backButtonPressed();

    // Pushes a browser for `url` (unchanged) onto `navigationController`, animated; does nothing
    // without one. Always false: the link that asked for it is not loaded where it was followed.
    static bool openUrlInInternalBrowser(const QUrl &url, platform::NavigationController *navigationController);

    static constexpr char BACK_TITLE[] = "Tilbake";

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    bool shouldStartLoad(platform::web::WebView &view, const QUrl &url, platform::web::WebView::NavigationType type,
                         bool isMainFrame) override;
    void showNavigationBar();

    QPointer<platform::web::WebView> m_webView;
    QUrl m_urlToOpen;
};

// A browser screen for `url`, ready to push.
std::unique_ptr<platform::ViewController> makeInAppBrowser(const QUrl &url);

} // namespace svk
