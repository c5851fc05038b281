// The in-app browser over the sandbox's pages: it shows its page with the bar visible, keeps taps
// on the web host inside, sends taps to another host to the desktop, loads redirects and forms to
// another host inside, and its back control walks the history before it pops. A page whose process
// ends comes back by itself, and after a second end by "Prøv igjen".
#include "SessionTestSupport.h"
#include "WebEngineEnvironment.h"

#include <app/browser/InternalBrowserLinkRule.h>
#include <app/browser/InternalBrowserViewController.h>
#include <app/shell/Constants.h>

#include <platform/ui/BarButtonItem.h>
#include <platform/ui/NavigationController.h>
#include <platform/ui/NavigationItem.h>
#include <platform/ui/Window.h>
#include <platform/webview/EndedPageMessage.h>

#include <QDesktopServices>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>

using namespace svk;
using platform::web::WebView;

namespace internalbrowsertest {

const bool internalBrowserWebEngine = sessiontest::registerWebEngineEnvironment();

QUrl webHostUrl(const QString &path)
{
    return QUrl(QStringLiteral("https://") + Constants::URLs::HOST() + path);
}

QUrl otherHostUrl(const QString &path)
{
    return QUrl(QStringLiteral("https://") + QUrl(Constants::URLs::EXCHANGE_RATES()).host() + path);
}

// The desktop's browser, as far as the app can see it.
class DesktopCatcher : public QObject {
    Q_OBJECT
public:
    DesktopCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~DesktopCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// A screen under the browser, as the card's detail screen is.
class BrowserFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        sessiontest::Backend::shared();
        auto below = std::make_unique<platform::ViewController>();
        this->below = below.get();
        auto navigation = std::make_unique<platform::NavigationController>(std::move(below));
        this->navigation = navigation.get();
        window.setRootViewController(std::move(navigation));
        window.show();
        this->navigation->setNavigationBarHidden(true, false);
    }

    InternalBrowserViewController *open(const QUrl &url)
    {
        EXPECT_FALSE(InternalBrowserViewController::openUrlInInternalBrowser(url, navigation));
        auto *browser = qobject_cast<InternalBrowserViewController *>(navigation->topViewController());
        EXPECT_TRUE(browser);
        if (browser) {
            EXPECT_TRUE(waitForTitle(browser, QStringLiteral("Første side")));
        }
        return browser;
    }

    static QString title(InternalBrowserViewController *browser)
    {
        return browser->webView()->evaluateJavaScriptAndWait(QStringLiteral("document.title")).toString();
    }
    static bool waitForTitle(InternalBrowserViewController *browser, const QString &expected)
    {
        return QTest::qWaitFor([&] { return !browser->webView()->isLoading() && title(browser) == expected; }, 20000);
    }
    // A real tap: the engine skips history entries that a page made without the customer's hand,
    // so a script's click would not do.
    static void tap(InternalBrowserViewController *browser, const char *id)
    {
        const QVariantList box = browser->webView()
                                     ->evaluateJavaScriptAndWait(QStringLiteral(
                                         "(function () { var r = document.getElementById('%1').getBoundingClientRect();"
                                         " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                                                                     .arg(QLatin1String(id)))
                                     .toList();
        ASSERT_EQ(box.size(), 2);
        QWidget *surface = browser->webView()->engineView()->focusProxy();
        ASSERT_TRUE(surface);
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(int(box.at(0).toDouble()), int(box.at(1).toDouble())));
    }
    static void pressBack(InternalBrowserViewController *browser)
    {
        browser->navigationItem()->leftBarButtonItem()->trigger();
    }

    platform::Window window;
    platform::NavigationController *navigation = nullptr;
    platform::ViewController *below = nullptr;
    DesktopCatcher desktop;
};

TEST(InternalBrowserLinkRule, OnlyTappedLinksAreTestedAndOnlyOtherHostsTheDesktopCanOpenLeave)
{
    using Type = WebView::NavigationType;
    using Decision = InternalBrowserLinkRule::Decision;
    const QUrl own = webHostUrl(QStringLiteral("/side"));
    const QUrl other(QStringLiteral("https://www.example.com/"));
    const QUrl phone(QStringLiteral("tel:+4722334455"));
    const QUrl odd(QStringLiteral("ukjent:noe"));
    struct Case {
        QUrl url;
        Type type;
        Decision expected;
    } cases[] = {
        {own, Type::LinkClicked, Decision::Load},
        {QUrl(QStringLiteral("https://") + Constants::URLs::HOST().toUpper() + QStringLiteral("/side")), Type::LinkClicked,
         Decision::Load},
        {other, Type::LinkClicked, Decision::OpenOutside},
        {phone, Type::LinkClicked, Decision::OpenOutside},
        {odd, Type::LinkClicked, Decision::Load}, // nothing on the desktop opens it
        {other, Type::Other, Decision::Load},     // first load, redirect, script
        {other, Type::FormSubmitted, Decision::Load},
        {other, Type::BackForward, Decision::Load},
        {other, Type::Reload, Decision::Load},
    };
    for (const Case &c : cases) {
        const auto canOpen = [&](const QUrl &url) { return url != odd; };
        EXPECT_EQ(InternalBrowserLinkRule::decide(c.url, c.type, canOpen), c.expected) << c.url.toString().toStdString();
    }
}

TEST_F(BrowserFixture, ShowsItsPageWithTheBarAndWalksTheHistoryBackBeforeItPops)
{
    InternalBrowserViewController *browser = open(webHostUrl(QStringLiteral("/nettleser/start.html")));
    ASSERT_TRUE(browser);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(browser->webView()->isVisible());

    // A tap on a page of the web host stays inside, and the history grows.
    tap(browser, "same");
    ASSERT_TRUE(waitForTitle(browser, QStringLiteral("Andre side")));
    EXPECT_EQ(browser->webView()->url(), webHostUrl(QStringLiteral("/nettleser/andre.html")));
    EXPECT_TRUE(desktop.opened.isEmpty());

    // The first press goes back a page, the second pops the browser.
    pressBack(browser);
    ASSERT_TRUE(waitForTitle(browser, QStringLiteral("Første side")));
    EXPECT_EQ(navigation->topViewController(), browser);
    QPointer<InternalBrowserViewController> gone(browser);
    pressBack(browser);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 5000));
    EXPECT_EQ(navigation->topViewController(), below);
}

TEST_F(BrowserFixture, ATapToAnotherHostGoesToTheDesktopWhileRedirectsAndFormsThereLoadInside)
{
    InternalBrowserViewController *browser = open(webHostUrl(QStringLiteral("/nettleser/start.html")));
    ASSERT_TRUE(browser);
    const QUrl foreign = otherHostUrl(QStringLiteral("/nettleser/fremmed.html"));

    tap(browser, "other");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.opened.isEmpty(); }, 10000));
    EXPECT_EQ(desktop.opened, QList<QUrl>{foreign});
    EXPECT_EQ(title(browser), QStringLiteral("Første side"));

    // A tap on the web host that the host redirects elsewhere: only the tap is tested.
    tap(browser, "redirect");
    ASSERT_TRUE(waitForTitle(browser, QStringLiteral("Fremmed side")));
    EXPECT_EQ(browser->webView()->url(), foreign);
    pressBack(browser);
    ASSERT_TRUE(waitForTitle(browser, QStringLiteral("Første side")));

    browser->webView()->evaluateJavaScript(QStringLiteral("document.getElementById('form').submit()"));
    ASSERT_TRUE(waitForTitle(browser, QStringLiteral("Fremmed side")));
    EXPECT_EQ(browser->webView()->url().host(), foreign.host());
    EXPECT_EQ(desktop.opened.size(), 1);
}

// The customer has gone on to a second page when the page's process ends: that page comes back by
// itself, with the history as it was. Should the process of the page loaded again end too, the
// browser shows a message with "Prøv igjen", whose click brings the same page back.
TEST_F(BrowserFixture, APageWhoseProcessEndsComesBackByItselfAndAfterTwoEndsByTheRetryButton)
{
    InternalBrowserViewController *browser = open(webHostUrl(QStringLiteral("/nettleser/start.html")));
    ASSERT_TRUE(browser);
    tap(browser, "same");
    ASSERT_TRUE(waitForTitle(browser, QStringLiteral("Andre side")));
    WebView *view = browser->webView();
    QWebEnginePage *engine = view->engineView()->page();
    const auto endProcess = [engine] {
        const qint64 pid = engine->renderProcessPid();
        return pid > 0 && ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
    };

    ASSERT_TRUE(endProcess());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->pageProcessEnded(); }, 10000));
    ASSERT_TRUE(waitForTitle(browser, QStringLiteral("Andre side")));
    EXPECT_FALSE(view->showsEndedPageMessage());

    // The page loaded again ends too.
    ASSERT_TRUE(endProcess());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->showsEndedPageMessage(); }, 20000));
    QPushButton *retry = view->endedPageMessage()->retryButton();
    ASSERT_TRUE(retry->isVisible());
    EXPECT_EQ(retry->text(), "Prøv igjen");
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, retry->mapTo(&window, retry->rect().center()));
    ASSERT_TRUE(waitForTitle(browser, QStringLiteral("Andre side")));
    EXPECT_FALSE(view->showsEndedPageMessage());

    // The history is as it was: back goes to the first page.
    pressBack(browser);
    ASSERT_TRUE(waitForTitle(browser, QStringLiteral("Første side")));
    EXPECT_EQ(navigation->topViewController(), browser);
}

} // namespace internalbrowsertest

#include "InternalBrowserTest.moc"
