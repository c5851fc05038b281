#pragma once

#include "platform/webview/EndedPageMessage.h"
#include "platform/webview/HorizontalDragHandoff.h"

#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>

class QWebEngineHttpRequest;
class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEngineView;

namespace platform::web {

// A web view in the manner the app's screens expect: a delegate decides about every navigation
// and hears when a page has loaded (with its HTTP status) or failed; scripts run one after the
// other, in the order they were asked for.
class WebView : public QWidget {
    Q_OBJECT
public:
    enum class NavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

    class Delegate {
    public:
        virtual ~Delegate() = default;
        // Asked before every navigation of a frame; false keeps the page as it is. For a navigation
        // that a page starts (a link, a script, a form), `view.url()` is still that page: the one a
        // screen checks before it acts on an app link. App links of sub-frames are never asked.
        virtual bool shouldStartLoad(WebView &view, const QUrl &url, NavigationType type, bool isMainFrame)
        {
            (void)view, (void)url, (void)type, (void)isMainFrame;
            return true;
        }
        virtual void didStartLoad(WebView &view) { (void)view; }
        // The page is shown; httpStatus is the status of its main document (4xx and 5xx pages too).
        virtual void didFinishLoad(WebView &view, int httpStatus) { (void)view, (void)httpStatus; }
        // Nothing from the server is shown (no connection, TLS failure, ...), or the page's process
        // ended (killed, out of memory; `view.pageProcessEnded()` tells which): the page is gone
        // until the view loads one again.
        virtual void didFailLoad(WebView &view, const QString &error) { (void)view, (void)error; }
    };

    // Uses `profile`, or the engine's default profile; the app's link schemes get their handler
    // there, and its cookies are kept in step with the app's cookie jar. The certificate errors
    // of every page are rejected.
    explicit WebView(QWidget *parent = nullptr, QWebEngineProfile *profile = nullptr);
    ~WebView() override;

    // Whether the engine loads addresses of `scheme` itself (http, https, about, data, blob). Any
    // other navigation, the app's link schemes among them, goes to the delegate and is then
    // refused whatever it answers: the delegate acts on it, the page stays.
    static bool engineLoadsScheme(const QString &scheme);

    // Not owned; must outlive the view or be reset to null.
    void setDelegate(Delegate *delegate) { m_delegate = delegate; }
    Delegate *delegate() const { return m_delegate; }

    void loadRequest(const QUrl &url);
    void loadRequest(const QWebEngineHttpRequest &request);
    void reload();
    void stopLoading();
    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();

    QUrl url() const;
    bool isLoading() const { return m_loading; }
    // The address of the load asked for last (loadRequest) while the engine has not yet told of it
    // (its start, its refusal or its end); empty otherwise. The page is on its way from the ask on,
    // a moment before the engine tells of its start.
    QUrl pendingLoadUrl() const { return m_pendingLoadUrl; }
    // Status of the last page that finished loading; 0 before any.
    int httpStatus() const { return m_httpStatus; }
    // Whether the page's process has ended and no page has come since (see evaluateJavaScript).
    bool pageProcessEnded() const { return m_pageProcessGone; }

    // From now on the view brings its page back when the page's process ends: it loads the page
    // again by itself, once for each load asked for (loadRequest) or retried by the customer;
    // should the page's process end once more before the next such load, the view shows `message`
    // and a button titled `retryTitle` in the page's place until a load starts (the button starts
    // one). So a page that takes its process down is never loaded round and round. The page loaded
    // again is the one asked for last until it has shown, then the page shown last (one the
    // customer went on to), also in place of a load under way at the end. A view that is not on
    // screen (an ancestor hidden) loads its page again when it is shown again. The delegate hears
    // of each end as before (didFailLoad), when the message, if any, is already in place.
    void setLoadsEndedPageAgain(const QString &message, const QString &retryTitle);
    // Whether the view shows the message of a page that is gone.
    bool showsEndedPageMessage() const;
    // The message, once setLoadsEndedPageAgain has been called; null before.
    EndedPageMessage *endedPageMessage() const { return m_endedPageMessage; }

    // Runs the script in the page after every script asked for before it has run; `done` receives
    // its result (an invalid QVariant for undefined or when the page went away). A view that goes
    // ends its scripts in its destructor: the running one and those still waiting (never run then)
    // each have `done` called with an invalid QVariant, in the order asked, on a later turn of the
    // main queue, when the view is gone; never from inside the destructor. When the page's process
    // ends, its scripts end the same way (the view still there), and so does every script asked
    // until a new load starts or a page has loaded (a load under way at the end may go on in a new
    // process of its own); scripts asked from then on run in the new page.
    void evaluateJavaScript(const QString &script, std::function<void(const QVariant &)> done = {});
    // Runs the script as above and waits for its result, running the event loop meanwhile.
    QVariant evaluateJavaScriptAndWait(const QString &script, int timeoutMilliseconds = 10000);

    // A script of the app's own for every page of the main frame, run as the page's document is
    // created, in a world apart from the page's scripts: both see one document, but neither sees
    // the other's variables.
    void addAppScript(const QString &name, const QString &source);
    // As evaluateJavaScript, in the world of the app's scripts.
    void evaluateAppScript(const QString &script, std::function<void(const QVariant &)> done = {});

    // Hands the horizontal drags that start on the page to the parent widget (a carousel that
    // pages by dragging), keeping taps, vertical drags and press-and-hold selection for the page;
    // or, with `PageKeeps::Scrolling` (a page that takes no clicks), handing it taps as well, while
    // the other drags and the wheel scroll the page up and down.
    void setHandsHorizontalDragsToParent(bool hands,
                                         HorizontalDragHandoff::PageKeeps keeps = HorizontalDragHandoff::PageKeeps::Everything);
    bool handsHorizontalDragsToParent() const { return m_dragHandoff != nullptr; }

    QWebEngineView *engineView() const { return m_view; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Page;
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onPageProcessEnded(const QString &error);
    // A page shows (the delegate hears of it), in a live process.
    void pageLoaded(int httpStatus);
    void runNextScript();
    void finishRunningScript(quint64 number, const QVariant &result);
    // The running script and the waiting ones hear "no result", in order, on a later turn.
    void endScripts();
    // The page's process has ended: its page is loaded again, or the message shown.
    void bringBackEndedPage();
    // On a later turn, or once the view is on screen again.
    void loadEndedPageAgainSoon();
    void loadEndedPageAgain();
    void showEndedPageMessage(bool shows);

    QWebEngineView *m_view = nullptr;
    QPointer<HorizontalDragHandoff> m_dragHandoff;
    Delegate *m_delegate = nullptr;
    bool m_loading = false;
    int m_httpStatus = 0;
    QUrl m_refusedUrl;
    struct PendingScript {
        QString script;
        std::function<void(const QVariant &)> done;
        bool appWorld = false;
    };
    std::deque<PendingScript> m_scripts;
    // The script in the page: its number (0 when none) and its caller.
    quint64 m_runningScript = 0;
    quint64 m_lastScript = 0;
    std::function<void(const QVariant &)> m_runningDone;
    bool m_pageProcessGone = false; // from the end of the page's process until a load starts or a page loads
    bool m_ending = false; // the destructor is taking the page down
    // Bringing back an ended page (setLoadsEndedPageAgain).
    QPointer<EndedPageMessage> m_endedPageMessage;
    QUrl m_pendingLoadUrl; // the load asked for last, until the engine tells of it
    quint64 m_lastAsk = 0; // counts the loads asked for
    std::unique_ptr<QWebEngineHttpRequest> m_askedRequest; // the load asked for last
    bool m_askedPageShown = false;    // a page has shown since that load was asked for
    bool m_mayLoadEndedPageAgain = false; // the one load by itself is still to come
    bool m_loadsAgainWhenShown = false;   // ... once the view is on screen again
    QPointer<QWidget> m_watchedParent;    // watched for its showing while the view waits for that
};

} // namespace platform::web
