#include "platform/webview/WebView.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/webview/CookieSync.h"
#include "platform/webview/EndedPageMessage.h"
#include "platform/webview/HorizontalDragHandoff.h"
#include "platform/webview/LinkSchemeHandler.h"
#include "platform/webview/WebEngineSetup.h"

#include <QEvent>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <memory>
#include <utility>
#include <vector>

namespace platform::web {

namespace {
WebView::NavigationType navigationTypeOf(QWebEnginePage::NavigationType type)
{
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked:
        return WebView::NavigationType::LinkClicked;
    case QWebEnginePage::NavigationTypeFormSubmitted:
        return WebView::NavigationType::FormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward:
        return WebView::NavigationType::BackForward;
    case QWebEnginePage::NavigationTypeReload:
        return WebView::NavigationType::Reload;
    default:
        return WebView::NavigationType::Other;
    }
}

QString processEndOf(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode)
{
    const char *how = "ended";
    switch (status) {
    case QWebEnginePage::NormalTerminationStatus:
        how = "ended";
        break;
    case QWebEnginePage::AbnormalTerminationStatus:
        how = "failed";
        break;
    case QWebEnginePage::CrashedTerminationStatus:
        how = "crashed";
        break;
    case QWebEnginePage::KilledTerminationStatus:
        how = "was killed";
        break;
    }
    return QStringLiteral("The page's process %1 (exit code %2)").arg(QLatin1String(how)).arg(exitCode);
}
} // namespace

class WebView::Page : public QWebEnginePage {
public:
    Page(QWebEngineProfile *profile, WebView *view)
        : QWebEnginePage(profile, view)
        , m_webView(view)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        // An app link acts for the page that follows it, and only the main frame's page is known
        // (a frame may come from any host): a frame's app links are dropped unseen.
        if (!isMainFrame && appLinkSchemes().contains(url.scheme()))
            return false;
        Delegate *delegate = m_webView->m_delegate;
        bool accepted = !delegate || delegate->shouldStartLoad(*m_webView, url, navigationTypeOf(type), isMainFrame);
        // The delegate has seen the address and acted on it; the engine only ever loads what it
        // can show. An accepted app link would end in the scheme handler's error page, and an
        // accepted address of another scheme (tel:, mailto:, ...) the engine would hand to the
        // desktop itself, past the app's allow-list of what may be opened.
        if (accepted && !WebView::engineLoadsScheme(url.scheme()))
            accepted = false;
        if (!accepted && isMainFrame)
            m_webView->m_refusedUrl = url;
        return accepted;
    }

private:
    WebView *m_webView;
};

WebView::WebView(QWidget *parent, QWebEngineProfile *profile)
    : QWidget(parent)
{
    if (!profile)
        profile = QWebEngineProfile::defaultProfile();
    LinkSchemeHandler::installInto(profile);
    CookieSync::attach(profile);
    m_view = new QWebEngineView(this);
    auto *page = new Page(profile, this);
    m_view->setPage(page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    // The bridge's key is trusted by its pin alone; any other certificate error is a failure.
    connect(page, &QWebEnginePage::certificateError, this, [](const QWebEngineCertificateError &error) {
        QWebEngineCertificateError refused = error;
        refused.rejectCertificate();
    });
    connect(page, &QWebEnginePage::loadingChanged, this, &WebView::onLoadingChanged);
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                onPageProcessEnded(processEndOf(status, exitCode));
            });
}

WebView::~WebView()
{
    // The scripts end here, while the queue and the flags are still there, and not in the
    // children's destructors after them: every caller hears "no result" on a later turn, none from
    // inside this destructor. The waiting ones are never started; the completion that the engine
    // calls for the running one from the page's destructor finds it answered already.
    m_ending = true;
    endScripts();
    QWebEnginePage *page = m_view->page();
    delete m_view;
    m_view = nullptr;
    delete page;
}

bool WebView::engineLoadsScheme(const QString &scheme)
{
    static const QStringList loadable{QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("about"),
                                      QStringLiteral("data"), QStringLiteral("blob")};
    return loadable.contains(scheme.toLower());
}

void WebView::setHandsHorizontalDragsToParent(bool hands, HorizontalDragHandoff::PageKeeps keeps)
{
    delete m_dragHandoff.data();
    // The page's drags only: the message shown in its place keeps its button's clicks.
    if (hands)
        m_dragHandoff = new HorizontalDragHandoff(this, keeps, m_view);
}

void WebView::loadRequest(const QUrl &url)
{
    loadRequest(QWebEngineHttpRequest(url));
}

void WebView::loadRequest(const QWebEngineHttpRequest &request)
{
    m_pendingLoadUrl = request.url();
    ++m_lastAsk;
    m_askedRequest = std::make_unique<QWebEngineHttpRequest>(request);
    m_askedPageShown = false;
    m_mayLoadEndedPageAgain = true;
    m_loadsAgainWhenShown = false;
    m_view->load(request);
}

void WebView::reload()
{
    m_view->reload();
}

void WebView::stopLoading()
{
    m_view->stop();
}

bool WebView::canGoBack() const
{
    return m_view->history()->canGoBack();
}

bool WebView::canGoForward() const
{
    return m_view->history()->canGoForward();
}

void WebView::goBack()
{
    m_view->back();
}

void WebView::goForward()
{
    m_view->forward();
}

QUrl WebView::url() const
{
    return m_view->url();
}

void WebView::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    // The engine starts, then fails, a navigation the delegate refused; for the delegate nothing
    // happened: the page simply stays.
    const bool refused = !m_refusedUrl.isEmpty() && info.url() == m_refusedUrl;
    // A load asked for while the engine still loads the page before it: the engine tells of no
    // start of its own for it, and may then tell of the end of the page before it, under that
    // page's address; after that end it says nothing of the page asked for at all, neither its
    // start nor its end, though the page comes. That end is not the page asked for: it is asked for
    // again once the engine has told of it, when no load runs in the engine, so its start and end
    // are told (the page does not show as loaded a moment before it is, nor never).
    if (!refused && !m_pendingLoadUrl.isEmpty() && info.status() != QWebEngineLoadingInfo::LoadStartedStatus
        && info.url() != m_pendingLoadUrl) {
        const quint64 ask = m_lastAsk;
        platform::MainQueue::async(this, [this, ask] {
            if (ask == m_lastAsk && !m_pendingLoadUrl.isEmpty() && m_askedRequest)
                m_view->load(*m_askedRequest);
        });
        return;
    }
    // Every load the engine takes up starts first (a refused one too); one it drops at once ends.
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus || info.url() == m_pendingLoadUrl)
        m_pendingLoadUrl.clear();
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        if (refused)
            return;
        m_refusedUrl.clear();
        // A new load brings the page a process of its own again.
        m_pageProcessGone = false;
        m_loadsAgainWhenShown = false;
        showEndedPageMessage(false);
        m_loading = true;
        if (m_delegate)
            m_delegate->didStartLoad(*this);
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        // A successful load carries the document's status in the HTTP status domain.
        pageLoaded(info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain && info.errorCode() > 0
                       ? info.errorCode()
                       : 200);
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        if (refused)
            m_refusedUrl.clear();
        m_loading = false;
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        if (refused) {
            m_refusedUrl.clear();
            return;
        }
        // The engine reports a 4xx or 5xx answer as a failed load, but the server did answer: the
        // page shows its body (or the engine's own page when the body is empty).
        if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
            pageLoaded(info.errorCode());
            return;
        }
        m_loading = false;
        // A load that the end of the page's process cut short has been reported with it.
        if (m_pageProcessGone)
            return;
        if (m_delegate)
            m_delegate->didFailLoad(*this, info.errorString());
        return;
    }
}

void WebView::pageLoaded(int httpStatus)
{
    // A load under way when the page's process ended goes on when it needs a process of its own
    // (another site), with no new start: the page it shows lives in that new process.
    m_pageProcessGone = false;
    m_loading = false;
    m_askedPageShown = true;
    m_loadsAgainWhenShown = false;
    showEndedPageMessage(false);
    m_httpStatus = httpStatus;
    if (m_delegate)
        m_delegate->didFinishLoad(*this, m_httpStatus);
}

void WebView::onPageProcessEnded(const QString &error)
{
    if (m_ending)
        return;
    // The page is gone with its process. The engine never answers the running script (it keeps
    // the completion until the page itself goes), nor any script asked before the next load: the
    // callers hear "no result" on a later turn, as when the view goes. The delegate hears of a
    // failed load, and may load the page again.
    m_pageProcessGone = true;
    m_loading = false;
    endScripts();
    bringBackEndedPage();
    if (m_delegate)
        m_delegate->didFailLoad(*this, error);
}

void WebView::setLoadsEndedPageAgain(const QString &message, const QString &retryTitle)
{
    if (m_endedPageMessage)
        return;
    m_endedPageMessage = new EndedPageMessage(message, retryTitle, this);
    m_endedPageMessage->hide();
    layout()->addWidget(m_endedPageMessage);
    // The customer's retry counts as a load asked for: should it end too, the page is loaded again
    // by itself once more.
    connect(m_endedPageMessage, &EndedPageMessage::retryRequested, this, [this] {
        m_mayLoadEndedPageAgain = true;
        showEndedPageMessage(false);
        loadEndedPageAgain();
    });
}

bool WebView::showsEndedPageMessage() const
{
    return m_endedPageMessage && !m_endedPageMessage->isHidden();
}

void WebView::bringBackEndedPage()
{
    if (!m_endedPageMessage)
        return;
    if (std::exchange(m_mayLoadEndedPageAgain, false))
        loadEndedPageAgainSoon();
    else
        showEndedPageMessage(true);
}

void WebView::loadEndedPageAgainSoon()
{
    // A view hidden by its screen (while its page loads) counts as on screen when its place is.
    QWidget *parent = parentWidget();
    const bool onScreen = isHidden() ? !parent || parent->isVisible() : isVisible() || !parent;
    if (!onScreen) {
        m_loadsAgainWhenShown = true;
        if (m_watchedParent != parent) {
            if (m_watchedParent)
                m_watchedParent->removeEventFilter(this);
            m_watchedParent = parent;
            parent->installEventFilter(this);
        }
        return;
    }
    // After the engine's report, not inside it. A load under way at the end may never end (the
    // engine keeps it "loading" without a page): it is not waited for, but replaced.
    platform::MainQueue::async(this, [this] {
        if (m_pageProcessGone)
            loadEndedPageAgain();
    });
}

bool WebView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedParent && event->type() == QEvent::Show && m_loadsAgainWhenShown) {
        m_loadsAgainWhenShown = false;
        loadEndedPageAgainSoon();
    }
    return QWidget::eventFilter(watched, event);
}

void WebView::loadEndedPageAgain()
{
    if (m_askedRequest && !m_askedPageShown)
        m_view->load(*m_askedRequest);
    else
        m_view->reload();
}

void WebView::showEndedPageMessage(bool shows)
{
    if (!m_endedPageMessage || shows == showsEndedPageMessage())
        return;
    m_view->setVisible(!shows);
    m_endedPageMessage->setVisible(shows);
}

void WebView::evaluateJavaScript(const QString &script, std::function<void(const QVariant &)> done)
{
    m_scripts.push_back({script, std::move(done), false});
    if (!m_runningScript)
        runNextScript();
}

void WebView::addAppScript(const QString &name, const QString &source)
{
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    m_view->page()->scripts().insert(script);
}

void WebView::evaluateAppScript(const QString &script, std::function<void(const QVariant &)> done)
{
    m_scripts.push_back({script, std::move(done), true});
    if (!m_runningScript)
        runNextScript();
}

void WebView::runNextScript()
{
    // No page to run them in until a new load starts or a page has loaded.
    if (m_pageProcessGone) {
        endScripts();
        return;
    }
    if (m_scripts.empty())
        return;
    PendingScript next = std::move(m_scripts.front());
    m_scripts.pop_front();
    const quint64 number = ++m_lastScript;
    m_runningScript = number;
    m_runningDone = std::move(next.done);
    QPointer<WebView> self(this);
    const quint32 world = next.appWorld ? QWebEngineScript::ApplicationWorld : QWebEngineScript::MainWorld;
    m_view->page()->runJavaScript(next.script, world, [self, number](const QVariant &result) {
        // A script that has been answered already (its page's process ended, or the view is going)
        // is not answered again.
        if (self && self->m_runningScript == number)
            self->finishRunningScript(number, result);
    });
}

void WebView::finishRunningScript(quint64 number, const QVariant &result)
{
    // The script counts as running while its caller hears the result: the scripts that the caller
    // asks for wait behind those asked before.
    std::function<void(const QVariant &)> done = std::exchange(m_runningDone, {});
    QPointer<WebView> self(this);
    if (done)
        done(result);
    if (!self || m_runningScript != number)
        return;
    m_runningScript = 0;
    runNextScript();
}

void WebView::endScripts()
{
    std::vector<std::function<void(const QVariant &)>> callers;
    if (m_runningScript) {
        m_runningScript = 0;
        callers.push_back(std::exchange(m_runningDone, {}));
    }
    for (PendingScript &script : std::exchange(m_scripts, {}))
        callers.push_back(std::move(script.done));
    for (std::function<void(const QVariant &)> &done : callers) {
        if (done)
            platform::MainQueue::async([done = std::move(done)] { done(QVariant()); });
    }
}

QVariant WebView::evaluateJavaScriptAndWait(const QString &script, int timeoutMilliseconds)
{
    auto state = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    QEventLoop loop;
    QPointer<QEventLoop> loopPointer(&loop);
    evaluateJavaScript(script, [state, loopPointer](const QVariant &result) {
        *state = {true, result};
        if (loopPointer)
            loopPointer->quit();
    });
    if (!state->first) {
        QTimer::singleShot(timeoutMilliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return state->second;
}

} // namespace platform::web
