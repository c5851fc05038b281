#include "DeckTestSupport.h"
#include "SessionTestSupport.h"

#include <app/cards/CardConfigurationParser.h>
#include <app/cards/CardStore.h>
#include <app/deck/CardTransition.h>
#include <app/deck/DeckHooks.h>
#include <app/deck/JavascriptExecutor.h>

#include <platform/bundle/Bundle.h>
#include <platform/webview/WebView.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace decktest {

void CleanDeckTest::SetUp()
{
    sessiontest::Backend::shared().startClean();
    svk::JavascriptExecutor::sharedInstance().reset();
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
    hooks.canOpenUrl = [](const QUrl &url) { return url.scheme() == QLatin1String("https"); };
    hooks.openUrl = [this](const QUrl &url) { calls << QStringLiteral("open ") + url.toString(); };
}

HookRecorder::~HookRecorder()
{
    svk::DeckHooks::reset();
}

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
template svk::CardViewController *DeckWindow::waitForTop<svk::CardViewController>() const;
template svk::CardCollectionViewController *DeckWindow::waitForTop<svk::CardCollectionViewController>() const;

bool DeckWindow::waitForTopDetailPage(int timeoutMs) const
{
    return waitUntil([&] {
        svk::CardViewController *detail = topDetail();
        return detail && !navigation->isTransitioning() && detail->webView() && detail->webView()->isVisible()
            && !detail->webView()->isLoading() && pageReady(detail->webView());
    }, timeoutMs);
}

bool DeckWindow::waitForCardPage(int row, int timeoutMs) const
{
    return QTest::qWaitFor([&] {
        auto *cell = qobject_cast<svk::CardCollectionViewCell *>(
            carousel->cardCollectionView()->cellForItem(platform::IndexPath::forItem(row)));
        return cell && !cell->webView()->isLoading() && cell->webView()->httpStatus() == 200 && pageReady(cell->webView());
    }, timeoutMs);
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Wakes a pass that found nothing to do, so that the condition is looked at again.
    QTimer wake;
    wake.start(20);
    QElapsedTimer sinceLook;
    sinceLook.start();
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Pass after pass, without a pause, until 20 ms have gone: the condition may ask a page.
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } while (sinceLook.elapsed() < 20);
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
    return evaluate(view, QStringLiteral("window.kortKlart === true")).toBool();
}

void click(svk::CardViewController *detail, const QString &id)
{
    detail->webView()->evaluateJavaScript("document.getElementById('" + id + "').click();");
}

svk::CardList bundledDeck()
{
    return svk::CardConfigurationParser::parse(
        *platform::Bundle::main().dataForResource(QStringLiteral("ikke-innlogget-kortstokk"), QStringLiteral("xml")));
}

} // namespace decktest
