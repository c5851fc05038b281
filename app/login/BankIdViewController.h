#pragma once

#include "app/session/LoginMethod.h"

#include <platform/ui/ViewController.h>
#include <platform/webview/WebView.h>

#include <QPointer>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

namespace platform {
class UrlSessionTask;
}

namespace svk {

// The BankID web login: loads the login page of `loginMethod` and keeps the customer on the login
// pages until the web login reaches its success page; then it reports the login to usage tracking,
// posts "loginsuccess" (which starts the device registration and the session token), emits
// loginSucceeded() and pops itself. The first page is held back once: the app asks the host with a
// request of its own (through the URL-loading system, certificates verified as always) and lets the
// web view load the page only once the host has answered; from then on the pages load at once. The
// screen shows no error of its own, but for a page whose process ends: it is loaded again by
// itself, once, and should that end too, a message with "Prøv igjen" shows in its place. Main
// thread; the probe's answer is brought back to it.
class BankIdViewController : public platform::ViewController, private platform::web::WebView::Delegate {
    Q_OBJECT
public:
    explicit BankIdViewController(std::optional<LoginMethod> loginMethod = std::nullopt, QObject *parent = nullptr);
    ~BankIdViewController() override;

    // Set before the view loads.
    void setLoginMethod(const LoginMethod &method) { m_loginMethod = method; }
    const std::optional<LoginMethod> &loginMethod() const { return m_loginMethod; }

    bool shouldTrustConnectionToHost() const { return m_shouldTrustConnectionToHost; }
    const QUrl &failedRequest() const { return m_failedRequest; }
    // Null before the view has loaded.
    platform::web::WebView *webView() const { return m_webView; }

    // Posts "loginsuccess" with no sender.
    void userDidLoginSuccessfully();

signals:
    // The web login reached its success page; "loginsuccess" has been posted and the screen pops
    // itself right after (a receiver must not delete it). Whether the device registration that
    // follows succeeds is told by "tokencreated" or "COULD_NOT_RETRIEVE_TOKEN".
    void loginSucceeded();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    bool shouldStartLoad(platform::web::WebView &view, const QUrl &url, platform::web::WebView::NavigationType type,
                         bool isMainFrame) override;
    void showNavigationBar();
    void probe(const QUrl &url);
    void probeAnswered();

    QPointer<platform::web::WebView> m_webView;
    std::optional<LoginMethod> m_loginMethod;
    bool m_shouldTrustConnectionToHost = false;
    bool m_done = false;
    QUrl m_failedRequest;
    // Every probe started, cancelled when the screen goes.
    std::vector<std::shared_ptr<platform::UrlSessionTask>> m_probes;
};

} // namespace svk
