#include "app/login/BankIdViewController.h"

#include "app/login/BankIdLoadRule.h"
#include "app/shell/Constants.h"
#include "app/shell/Logging.h"
#include "app/shell/NotificationNames.h"
#include "app/tracking/Tracking.h"

#include <platform/dispatch/Dispatch.h>
#include <platform/net/UrlRequest.h>
#include <platform/net/UrlSession.h>
#include <platform/notifications/NotificationCenter.h>
#include <platform/ui/NavigationController.h>


namespace svk {

BankIdViewController::BankIdViewController(std::optional<LoginMethod> loginMethod, QObject *parent)
    : platform::ViewController(parent)
    , m_loginMethod(std::move(loginMethod))
{
    setTitle(QStringLiteral("BankID"));
}

BankIdViewController::~BankIdViewController()
{
    for (const auto &probe : m_probes)
        probe->cancel();
    if (m_webView)
        m_webView->setDelegate(nullptr);
}

void BankIdViewController::loadView()
{
    auto *view = new platform::web::WebView;
    view->setObjectName(QStringLiteral("bankIdWebView"));
    view->setLoadsEndedPageAgain(QString::fromUtf8(Constants::EndedPage::MESSAGE),
                                 QString::fromUtf8(Constants::EndedPage::RETRY));
    m_webView = view;
    setView(view);
}

void BankIdViewController::viewDidLoad()
{
    showNavigationBar();
    if (!m_loginMethod) {
        // The opener always sets the method; without one there is no login page to show.
        logError(QStringLiteral("The BankID screen was opened without a login method"));
        return;
    }
    m_webView->loadRequest(m_loginMethod->url);
    m_webView->setDelegate(this);
    Tracking::sharedInstance().trackLoginStarted(m_loginMethod->trackingAuthMethod);
}

void BankIdViewController::viewWillAppear(bool animated)
{
    // The carousel below hides the bar, and the view may have loaded before this screen was pushed.
    platform::ViewController::viewWillAppear(animated);
    showNavigationBar();
}

void BankIdViewController::showNavigationBar()
{
    if (platform::NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(false, false);
}

bool BankIdViewController::shouldStartLoad(platform::web::WebView &, const QUrl &url,
                                           platform::web::WebView::NavigationType, bool)
{
    if (m_done)
        return false;
    switch (BankIdLoadRule::decide(url, m_shouldTrustConnectionToHost)) {
    case BankIdLoadRule::Decision::DropFrontPage:
        logInfo(QStringLiteral("Dropping request to frontpage of ") + Constants::WEB_HOST()
                    + QStringLiteral(". Link originates from login pages."),
                "webView(_:shouldStartLoadWithRequest:navigationType:)");
        return false;
    case BankIdLoadRule::Decision::LoginSucceeded:
        // The success page is never shown; the observers of "loginsuccess" run inside the post.
        m_done = true;
        if (m_loginMethod)
            Tracking::sharedInstance().trackLoginFinished(m_loginMethod->trackingAuthMethod);
        userDidLoginSuccessfully();
        emit loginSucceeded();
        if (platform::NavigationController *navigation = navigationController();
            navigation && navigation->topViewController() == this)
            navigation->popViewController(true);
        return false;
    case BankIdLoadRule::Decision::Load:
        return true;
    case BankIdLoadRule::Decision::Probe:
        m_failedRequest = url;
        probe(url);
        return false;
    }
    return false;
}

void BankIdViewController::probe(const QUrl &url)
{
    // The answer comes on the session's queue; only its arrival matters, brought to the main
    // thread for a screen that may be gone by then.
    QPointer<BankIdViewController> self(this);
    auto task = platform::UrlSession::shared()->dataTask(
        platform::UrlRequest(url),
        [self](std::optional<QByteArray>, std::optional<platform::HttpResponse> response, std::optional<platform::NetError>) {
            if (!response)
                return; // no answer from the host: the page stays empty, the customer goes back
            platform::MainQueue::async(self, [self] { self->probeAnswered(); });
        });
    m_probes.push_back(task);
    task->resume();
}

void BankIdViewController::probeAnswered()
{
    // An answer of any status will do: the host is there. The request held back last is loaded
    // once; an answer to an earlier probe finds it loaded already.
    m_shouldTrustConnectionToHost = true;
    if (m_done || m_failedRequest.isEmpty() || !m_webView)
        return;
    const QUrl request = m_failedRequest;
    m_failedRequest.clear();
    m_webView->loadRequest(request);
}

void BankIdViewController::userDidLoginSuccessfully()
{
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(Notification::LOGIN_SUCCESS));
}

} // namespace svk
