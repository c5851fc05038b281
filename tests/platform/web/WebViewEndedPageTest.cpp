// A view that brings its page back when the page's process ends (killed here by its pid, as the
// system kills it when memory runs out): once by itself; should the page's process end again, it
// shows its message in the page's place, and the message's button, clicked through the window,
// loads the page again, also in a view that hands its taps to its parent (a card face in a
// carousel). A first load cut short is loaded again as asked for. A view that is not on screen
// loads its page again once it is shown.
#include "WebBridgeEnvironment.h"

#include <platform/dispatch/Dispatch.h>
#include <platform/webview/EndedPageMessage.h>
#include <platform/webview/WebView.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>

#include <signal.h>

using platform::web::WebView;
using webtest::webUrl;

namespace endedpagetest {

struct Loads : WebView::Delegate {
    int finished = 0;
    int failures = 0;
    bool messageAtFailure = false;
    void didFinishLoad(WebView &, int) override { ++finished; }
    void didFailLoad(WebView &view, const QString &) override
    {
        ++failures;
        messageAtFailure = view.showsEndedPageMessage();
    }
};

bool killPageProcess(WebView &view)
{
    const qint64 pid = view.engineView()->page()->renderProcessPid();
    return pid > 0 && ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

// A card face in a carousel: the view fills a parent that takes the view's taps and drags.
struct CardFace {
    CardFace()
        : view(new WebView(&parent))
    {
        parent.resize(360, 480);
        view->setGeometry(parent.rect());
        view->setHandsHorizontalDragsToParent(true, platform::web::HorizontalDragHandoff::PageKeeps::Scrolling);
        view->setLoadsEndedPageAgain(QStringLiteral("Siden er borte."), QStringLiteral("Prøv igjen"));
        view->setDelegate(&loads);
        // Every load the engine starts, counted for as long as the view lives.
        QObject::connect(view->engineView()->page(), &QWebEnginePage::loadingChanged, view,
                         [this](const QWebEngineLoadingInfo &info) {
                             if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
                                 ++starts;
                         });
        parent.show();
    }
    ~CardFace() { view->setDelegate(nullptr); }

    Loads loads;
    int starts = 0;
    QWidget parent;
    WebView *view;
};

TEST(WebViewEndedPage, OneEndLoadsThePageAgainByItselfASecondShowsTheMessageWhoseButtonBringsItBack)
{
    CardFace face;
    WebView &view = *face.view;
    const QUrl page = webUrl(QStringLiteral("/test-cards/card.html"));
    view.loadRequest(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return face.loads.finished == 1; }, 20000));
    EXPECT_FALSE(view.showsEndedPageMessage());

    // One end: the page comes back by itself.
    ASSERT_TRUE(killPageProcess(view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return face.loads.finished == 2; }, 20000)) << face.loads.failures << " failures";
    EXPECT_EQ(face.loads.failures, 1);
    EXPECT_EQ(face.starts, 2);
    EXPECT_EQ(view.url(), page);
    EXPECT_FALSE(view.showsEndedPageMessage());
    EXPECT_TRUE(view.engineView()->isVisible());

    // The page loaded again ends too: the message, in place when the delegate hears of the end.
    ASSERT_TRUE(killPageProcess(view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return face.loads.failures == 2; }, 10000));
    EXPECT_TRUE(face.loads.messageAtFailure);
    platform::web::EndedPageMessage *message = view.endedPageMessage();
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->isVisible());
    EXPECT_FALSE(view.engineView()->isVisible());
    EXPECT_EQ(message->messageLabel()->text(), "Siden er borte.");
    QPushButton *retry = message->retryButton();
    EXPECT_EQ(retry->text(), "Prøv igjen");

    // The customer's click, through the window, on a view that hands the page's taps to its parent.
    QTest::mouseClick(face.parent.windowHandle(), Qt::LeftButton, {}, retry->mapTo(&face.parent, retry->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return face.loads.finished == 3; }, 20000));
    EXPECT_EQ(face.starts, 3) << "a load by itself for the second end, or not one for the click";
    EXPECT_FALSE(view.showsEndedPageMessage());
    EXPECT_TRUE(view.engineView()->isVisible());
    EXPECT_EQ(view.url(), page);
    EXPECT_EQ(view.evaluateJavaScriptAndWait(QStringLiteral("1 + 1")), QVariant(2)) << "the page answers";

    // The customer's retry is a load asked for: the next end is met by itself again.
    ASSERT_TRUE(killPageProcess(view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return face.loads.finished == 4; }, 20000));
    EXPECT_EQ(face.loads.failures, 3);
    EXPECT_FALSE(view.showsEndedPageMessage());
}

// Two ends within a moment: the page loaded again loses its process as soon as the test sees it
// (most often before the page has shown). The view shows its message and loads nothing more by
// itself; the button brings the page back.
TEST(WebViewEndedPage, APageLoadedAgainThatLosesItsProcessAtOnceShowsTheMessage)
{
    CardFace face;
    WebView &view = *face.view;
    view.loadRequest(webUrl(QStringLiteral("/test-cards/card.html")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return face.loads.finished == 1; }, 20000));
    QWebEnginePage *page = view.engineView()->page();
    const qint64 first = page->renderProcessPid();

    ASSERT_TRUE(killPageProcess(view));
    qint64 second = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        second = page->renderProcessPid();
        return second > 0 && second != first;
    }, 20000)) << "the page was not loaded again";
    ASSERT_EQ(::kill(static_cast<pid_t>(second), SIGKILL), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.showsEndedPageMessage(); }, 20000))
        << face.loads.failures << " failures, " << face.starts << " loads";
    EXPECT_EQ(face.loads.failures, 2);
    EXPECT_EQ(face.starts, 2);

    const int finished = face.loads.finished;
    QPushButton *retry = view.endedPageMessage()->retryButton();
    QTest::mouseClick(face.parent.windowHandle(), Qt::LeftButton, {}, retry->mapTo(&face.parent, retry->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return face.loads.finished == finished + 1; }, 20000));
    EXPECT_FALSE(view.showsEndedPageMessage());
    EXPECT_EQ(view.evaluateJavaScriptAndWait(QStringLiteral("1 + 1")), QVariant(2)) << "the page answers";
}

// The page's process ends while the first page loads (most often before it has shown): the view
// loads the page asked for by itself.
TEST(WebViewEndedPage, AFirstLoadCutShortByTheEndLoadsThePageAskedFor)
{
    CardFace face;
    WebView &view = *face.view;
    const QUrl page = webUrl(QStringLiteral("/test-cards/card.html?erste"));
    view.loadRequest(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.engineView()->page()->renderProcessPid() > 0; }, 20000));
    ASSERT_TRUE(killPageProcess(view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return face.loads.failures == 1; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return face.loads.finished > 0 && !view.pageProcessEnded(); }, 20000));
    EXPECT_EQ(view.url(), page);
    EXPECT_FALSE(view.showsEndedPageMessage());
    EXPECT_EQ(view.evaluateJavaScriptAndWait(QStringLiteral("1 + 1")), QVariant(2)) << "the page answers";
}

// A view whose place is hidden (a carousel covered by the screen above it) leaves its page gone
// until it is shown again, and then loads it by itself.
TEST(WebViewEndedPage, AViewNotOnScreenLoadsItsPageAgainOnceShown)
{
    CardFace face;
    WebView &view = *face.view;
    view.loadRequest(webUrl(QStringLiteral("/test-cards/card.html")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return face.loads.finished == 1; }, 20000));

    face.parent.hide();
    ASSERT_TRUE(killPageProcess(view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return face.loads.failures == 1; }, 10000));
    // A load asked for by the end would have been asked on the turn after it.
    bool marker = false;
    platform::MainQueue::async([&] { platform::MainQueue::async([&] { marker = true; }); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return marker; }, 5000));
    EXPECT_FALSE(view.engineView()->page()->isLoading());
    EXPECT_EQ(face.starts, 1);

    face.parent.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return face.loads.finished == 2; }, 20000));
    EXPECT_EQ(face.starts, 2);
    EXPECT_FALSE(view.showsEndedPageMessage());
}

} // namespace endedpagetest
