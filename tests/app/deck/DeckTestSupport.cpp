/*
 * Puts the carousel and its detail screens into a window for tests, records the calls that leave
 * them through the hooks, and lets a test wait for screens and pages or hold a page's answer back.
 * A hold works through a URL protocol registered for its lifetime: a matching request is parked in
 * one process-wide state, and on release is sent again under a mark, its answer relayed to the
 * first client. Because that state is single, holds cannot overlap. The page waits build on an
 * event loop that keeps running, so they belong on the main thread.
 */
#include "DeckTestSupport.h"
#include "SessionTestSupport.h"

#include <app/cards/CardConfigurationParser.h>
#include <app/cards/CardStore.h>
#include <app/deck/CardTransition.h>
#include <app/deck/DeckHooks.h>
#include <app/deck/JavascriptExecutor.h>

#include <platform/bundle/Bundle.h>
#include <platform/net/UrlLoader.h>
#include <platform/net/UrlProtocol.h>
#include <platform/webview/WebView.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace decktest {

namespace {

// The request a held page lets through to the sandbox carries this mark, so it is not held again.
const QString kPassedKey = QStringLiteral("decktestHeldPagePassed");

class HoldingProtocol;

// Shared by the HeldPage of the moment and the protocol objects made for its requests; the mutex
// covers every field.
struct HoldState {
    std::mutex mutex;
    QString path, query; // empty path: nothing is held
    bool released = false;
    int asked = 0;
    // Weak, so that a parked request which its loader has let go is not kept alive by the list.
    std::vector<std::weak_ptr<HoldingProtocol>> held;
};

HoldState &holdState()
{
    static HoldState state;
    return state;
}

// Hands a load's answer on to the client of the protocol that started it.
class Relay final : public platform::UrlProtocolClient {
public:
    explicit Relay(std::shared_ptr<platform::UrlProtocolClient> client)
        : m_client(std::move(client))
    {
    }
    void urlProtocolDidReceiveResponse(const platform::HttpResponse &response, platform::UrlCacheStoragePolicy) override
    {
        // The policy that came with the answer is replaced, so the client is told not to cache a
        // page that was held.
        m_client->urlProtocolDidReceiveResponse(response, platform::UrlCacheStoragePolicy::NotAllowed);
    }
    void urlProtocolDidLoadData(const QByteArray &data) override { m_client->urlProtocolDidLoadData(data); }
    void urlProtocolDidFinishLoading() override { m_client->urlProtocolDidFinishLoading(); }
    void urlProtocolDidFailWithError(const platform::NetError &error) override
    {
        m_client->urlProtocolDidFailWithError(error);
    }

private:
    std::shared_ptr<platform::UrlProtocolClient> m_client;
};

// Takes the held page's requests and lets each through once the page is released.
class HoldingProtocol final : public platform::UrlProtocol {
public:
    using UrlProtocol::UrlProtocol;

    // Path and query must both match exactly, while scheme and host are not compared: a hold on
    // /a.html?x=1 leaves /a.html alone. Requests still match after the release, and startLoading()
    // then passes them on at once.
    static bool canInitWithRequest(const platform::UrlRequest &request)
    {
        if (propertyForKey(kPassedKey, request))
            return false;
        HoldState &state = holdState();
        std::lock_guard lock(state.mutex);
        return !state.path.isEmpty() && request.url.path() == state.path && request.url.query() == state.query;
    }
    void startLoading() override
    {
        HoldState &state = holdState();
        {
            // Looking at the flag and joining the list happen under one lock. A request is
            // therefore either in the list when release() takes it or sees the flag set, and
            // cannot be left parked in between.
            std::lock_guard lock(state.mutex);
            ++state.asked;
            if (!state.released) {
                state.held.push_back(std::static_pointer_cast<HoldingProtocol>(shared_from_this()));
                return;
            }
        }
        pass();
    }
    // A stop that comes before the release turns the later pass() into a no-op; one that comes
    // after it cancels the load already started.
    void stopLoading() override
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        if (m_load)
            m_load->cancel();
    }
    void pass()
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped || m_load)
            return;
        platform::UrlRequest passed = request();
        // Without the mark the new request would match again, and once released each pass would
        // start the next without end.
        setProperty(true, kPassedKey, passed);
        m_load = platform::UrlLoader::start(passed, std::make_shared<Relay>(client()));
    }

private:
    std::mutex m_mutex;
    bool m_stopped = false;
    std::shared_ptr<platform::UrlLoad> m_load;
};

} // namespace

HeldPage::HeldPage(const QUrl &url)
{
    HoldState &state = holdState();
    {
        // The state is filled in before the class is registered, so the first request the protocol
        // is asked about is compared with this page.
        std::lock_guard lock(state.mutex);
        state.path = url.path();
        state.query = url.query();
        state.released = false;
        state.asked = 0;
        state.held.clear();
    }
    platform::UrlProtocol::registerClass<HoldingProtocol>();
}

HeldPage::~HeldPage()
{
    // Parked requests go on first, then the protocol is taken out, and the emptied path ends the
    // matching.
    release();
    platform::UrlProtocol::unregisterClass<HoldingProtocol>();
    HoldState &state = holdState();
    std::lock_guard lock(state.mutex);
    state.path.clear();
    state.query.clear();
}

bool HeldPage::waitUntilAsked(int timeoutMs) const
{
    // The count does not fall on release, so this returns at once if the page was asked for
    // earlier in the same hold.
    return waitUntil([] {
        HoldState &state = holdState();
        std::lock_guard lock(state.mutex);
        return state.asked > 0;
    }, timeoutMs);
}

void HeldPage::release()
{
    std::vector<std::weak_ptr<HoldingProtocol>> held;
    {
        HoldState &state = holdState();
        std::lock_guard lock(state.mutex);
        state.released = true;
        // The list is taken out under the lock and worked through without it, since pass() starts
        // loads. A second release finds it empty.
        held.swap(state.held);
    }
    for (const auto &weak : held) {
        if (const auto protocol = weak.lock())
            protocol->pass();
    }
}

void CleanDeckTest::SetUp()
{
    sessiontest::Backend::shared().startClean();
    svk::JavascriptExecutor::sharedInstance().reset();
    // On a failure SetUp ends here with no window made; TearDown copes with the null pointer.
    ASSERT_EQ(svk::CardStore::sharedInstance().cards().size(), 5);
    deck = std::make_unique<DeckWindow>();
}

void CleanDeckTest::TearDown()
{
    deck.reset();
    svk::JavascriptExecutor::sharedInstance().reset();
}

HookRecorder::HookRecorder()
{
    svk::DeckHooks &hooks = svk::DeckHooks::shared();
    hooks.openInAppBrowser = [this](const QUrl &url, platform::NavigationController *) {
        calls << QStringLiteral("browser ") + url.toString();
    };
    hooks.showLogin = [this](const svk::LoginMethod &method, platform::ViewController &) {
        calls << QStringLiteral("login ") + method.name;
    };
    hooks.presentClaims = [this](platform::ViewController &host, bool) {
        calls << QStringLiteral("claims");
        claimsHost = &host;
    };
    // Answers by scheme alone and leaves no entry in the calls.
    hooks.canOpenUrl = [](const QUrl &url) { return url.scheme() == QLatin1String("https"); };
    hooks.openUrl = [this](const QUrl &url) { calls << QStringLiteral("open ") + url.toString(); };
}

HookRecorder::~HookRecorder()
{
    svk::DeckHooks::reset();
}

// The raw pointers are taken before ownership moves on, from the carousel to the navigation and
// from there to the window, and hold only while those owners keep the screens. The window is shown
// last, once presenter and transition are in place.
DeckWindow::DeckWindow()
    : presenter(std::make_shared<svk::DeckLaunchPresenter>())
{
    auto root = std::make_unique<svk::CardCollectionViewController>();
    carousel = root.get();
    carousel->setLaunchPresenter(presenter);
    auto stack = std::make_unique<platform::NavigationController>(std::move(root));
    navigation = stack.get();
    svk::CardTransition::install(navigation);
    presenter->setNavigationController(navigation);
    window.setRootViewController(std::move(stack));
    window.show();
}

DeckWindow::~DeckWindow() = default;

svk::CardViewController *DeckWindow::topDetail() const
{
    return qobject_cast<svk::CardViewController *>(navigation->topViewController());
}

// During a transition the result is set back to null, so a timeout records a test failure and
// returns null; callers check before using it.
template <class T>
T *DeckWindow::waitForTop() const
{
    T *top = nullptr;
    EXPECT_TRUE(waitUntil([&] {
        top = navigation->isTransitioning() ? nullptr : qobject_cast<T *>(navigation->topViewController());
        return top != nullptr;
    }, 10000)) << "the top screen is not a " << T::staticMetaObject.className();
    return top;
}
// The template's body is visible only here, so a further screen type needs its own line or its
// callers will not link.
template svk::CardViewController *DeckWindow::waitForTop<svk::CardViewController>() const;
template svk::CardCollectionViewController *DeckWindow::waitForTop<svk::CardCollectionViewController>() const;

bool DeckWindow::waitForTopDetailPage(int timeoutMs) const
{
    return waitUntil([&] {
        svk::CardViewController *detail = topDetail();
        // The page is asked last because that runs a script in it; the cheaper checks rule out
        // most passes before.
        return detail && !navigation->isTransitioning() && detail->webView() && detail->webView()->isVisible()
            && !detail->webView()->isLoading() && pageReady(detail->webView());
    }, timeoutMs);
}

bool DeckWindow::waitForCardPage(int row, int timeoutMs) const
{
    return QTest::qWaitFor([&] {
        // The cell is looked up afresh at each look, and a row without one counts as not ready.
        // Requiring status 200 keeps an error page from passing.
        auto *cell = qobject_cast<svk::CardCollectionViewCell *>(
            carousel->cardCollectionView()->cellForItem(platform::IndexPath::forItem(row)));
        // A load asked for and not yet started leaves the page before it in place, ready and all.
        return cell && !cell->webView()->isLoading() && cell->webView()->pendingLoadUrl().isEmpty()
            && cell->webView()->httpStatus() == 200 && pageReady(cell->webView());
    }, timeoutMs);
}

// The condition is looked at before the deadline, so a timeout of 0 still gives it one look, and
// one that comes true in the last round counts.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Wakes a pass that found nothing to do, so that the condition is looked at again.
    QTimer wake;
    // Without this timer an idle event loop would block in WaitForMoreEvents and neither condition
    // nor deadline would be looked at.
    wake.start(20);
    QElapsedTimer sinceLook;
    sinceLook.start();
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Pass after pass, without a pause, until 20 ms have gone: the condition may ask a page.
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            // processEvents() leaves objects given to deleteLater() undeleted, so they are dealt
            // with here.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } while (sinceLook.elapsed() < 20);
        // Restarted before the next look, so the condition's own time counts: after one that took
        // 30 ms a single pass runs, which the do loop guarantees.
        sinceLook.restart();
    }
    return true;
}

QVariant evaluate(platform::web::WebView *view, const QString &script)
{
    return view->evaluateJavaScriptAndWait(script);
}

bool pageReady(platform::web::WebView *view)
{
    // A page that has not set the variable yields undefined, which compares as false rather than
    // raising an error.
    return evaluate(view, QStringLiteral("window.kortKlart === true")).toBool();
}

// Takes no result from the script, so the caller has to wait for the click's effect itself.
void click(svk::CardViewController *detail, const QString &id)
{
    detail->webView()->evaluateJavaScript("document.getElementById('" + id + "').click();");
}

svk::CardList bundledDeck()
{
    // Parsed anew from the bundle at each call, independent of what the card store holds by then.
    return svk::CardConfigurationParser::parse(
        *platform::Bundle::main().dataForResource(QStringLiteral("ikke-innlogget-kortstokk"), QStringLiteral("xml")));
}

} // namespace decktest
