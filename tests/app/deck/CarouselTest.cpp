// The card carousel against the sandbox: its pages load and get the install identifier, the card
// in front is reported, a tap opens a card only when the customer may see it (with the card
// transition there and back), the paging arithmetic, and the login card: its links, and a page
// that stays still under the wheel. Pages whose process ended load again by themselves, once, and
// then show a message whose "Prøv igjen" loads them again.
#include "DeckTestSupport.h"
#include "SessionTestSupport.h"
#include "WebEngineEnvironment.h"

#include <app/cards/CardStore.h>
#include <app/deck/CardCollectionLoginCell.h>
#include <app/deck/CardTransition.h>
#include <app/deck/JavascriptExecutor.h>
#include <app/shell/UniqueIdentifier.h>

#include <platform/webview/EndedPageMessage.h>
#include <platform/webview/WebView.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWheelEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <signal.h>

using namespace svk;
using decktest::DeckWindow;

namespace carouseltest {

const bool carouselWebEngine = sessiontest::registerWebEngineEnvironment();

class Carousel : public decktest::CleanDeckTest {
protected:
    int rowOf(const char *systemName) const
    {
        const CardList &cards = CardStore::sharedInstance().cards();
        for (int row = 0; row < cards.size(); ++row) {
            if (cards.at(row)->systemName() == QLatin1String(systemName))
                return row;
        }
        return -1;
    }

    decktest::HookRecorder hooks;
};

TEST_F(Carousel, PagesLoadWithTheInstallIdentifier)
{
    ASSERT_TRUE(deck->waitForCardPage(1));
    auto *cell = qobject_cast<CardCollectionViewCell *>(deck->carousel->cardCollectionView()->cellForItem(platform::IndexPath::forItem(1)));
    const QString identifier = UniqueIdentifier::sharedInstance().get();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return decktest::evaluate(cell->webView(), "localStorage.getItem('wa_uid')").toString() == identifier; }, 10000));
    // Signed out the carousel starts on the login card; two cells show, the login card first.
    EXPECT_EQ(deck->carousel->currentCardSystemName(), QStringLiteral("innlogging-utlogging"));
    EXPECT_TRUE(deck->waitForCardPage(0)) << "the login card";
}

TEST_F(Carousel, ATapOpensOnlyWhatTheCustomerMaySeeAndBackReturns)
{
    ASSERT_TRUE(deck->waitForCardPage(1));
    // "reisekort" opens only after sign-in; "velkommen" for everyone.
    EXPECT_FALSE(deck->carousel->openCardAt(rowOf("reisekort")));
    EXPECT_EQ(deck->navigation->viewControllers().size(), 1u);

    ASSERT_TRUE(deck->carousel->openCardAt(rowOf("velkommen")));
    EXPECT_TRUE(deck->navigation->isTransitioning()) << "the card transition runs";
    EXPECT_TRUE(deck->carousel->selectedCardCell());
    CardViewController *detail = deck->waitForTop<CardViewController>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->card()->systemName(), "velkommen");
    ASSERT_TRUE(deck->waitForTopDetailPage());
    EXPECT_EQ(detail->webView()->url(), *detail->card()->detailURL());
    EXPECT_TRUE(deck->carousel->view()->isHidden()) << "the carousel is covered";

    detail->backButtonPressed();
    EXPECT_TRUE(deck->navigation->isTransitioning());
    ASSERT_TRUE(deck->waitForTop<CardCollectionViewController>());
    EXPECT_EQ(deck->navigation->viewControllers().size(), 1u);
    EXPECT_TRUE(deck->carousel->view()->isVisible());
    // The login card's page, which loads beside the others, is waited for: its request must not
    // reach the back end after the test.
    EXPECT_TRUE(deck->waitForCardPage(0)) << "the login card";
}

TEST(CardTransitionRules, DurationsAndZoom)
{
    CardCollectionViewController carousel;
    CardViewController detail, other;
    EXPECT_EQ(CardTransition::transitionDuration(&carousel), 0.7);
    EXPECT_EQ(CardTransition::transitionDuration(&detail), 0.35);
    EXPECT_EQ(CardTransition::transitionDuration(nullptr), 0.35);
    // Back to a carousel that opened no card from a cell: the navigation's own slide.
    EXPECT_FALSE(CardTransition::forTransition(&detail, &carousel));
    auto open = CardTransition::forTransition(&carousel, &detail);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->duration(), 0.35);
    auto between = CardTransition::forTransition(&detail, &other);
    ASSERT_TRUE(between);
    const auto *fade = static_cast<CardTransition *>(between.get());
    EXPECT_EQ(fade->cellScale(0.5), 1.0) << "the fade alone between two other screens";
    const auto *zoom = static_cast<CardTransition *>(open.get());
    EXPECT_DOUBLE_EQ(zoom->cellScale(0), 1.0);
    EXPECT_DOUBLE_EQ(zoom->cellScale(1), 1.2);
}

// Zoom and fade run on a spring with damping ratio 1.0 that leaves with a velocity of 0.1 of the
// way per second: the card starts at that pace, never goes past its end size and rests there.
TEST(CardTransitionRules, TheCardZoomsOnACriticallyDampedSpring)
{
    CardCollectionViewController carousel;
    CardViewController detail;
    const CardTransition open(&carousel, &detail), back(&detail, &carousel);
    for (const CardTransition *transition : {&open, &back}) {
        SCOPED_TRACE(transition->duration());
        const double from = transition->cellScale(0), to = transition->cellScale(1);
        const double way = to - from;
        ASSERT_NE(way, 0);
        const double h = 1e-6;
        const double velocity = (transition->cellScale(h) - from) / way / (h * transition->duration());
        EXPECT_NEAR(velocity, 0.1, 0.005) << "of the way per second";
        double last = 0;
        for (int i = 1; i <= 100; ++i) {
            const double share = (transition->cellScale(i / 100.0) - from) / way;
            EXPECT_GE(share, last) << i;
            EXPECT_LE(share, 1.0) << i;
            last = share;
        }
        EXPECT_EQ(last, 1.0);
        // At rest before the end: within a thousandth of the way by nine tenths of the time.
        EXPECT_GT((transition->cellScale(0.9) - from) / way, 0.99);
    }
}

TEST(CarouselPaging, PagedOffsets)
{
    // Five cards on a 390-point screen: a page is 330 points, the content 5 x 330 + 60.
    const qreal page = 330, content = 5 * 330 + 60;
    const struct {
        qreal x, target, velocity, expected;
    } cases[] = {
        {165, 165, 0, 330},       // no momentum, exactly halfway: the later page
        {164, 164, 0, 0},
        {100, 400, 1.2, 330},     // momentum forward: the next boundary
        {400, 100, -1.2, 330},    // momentum back: the boundary before
        {330, 500, 0, 330},       // velocity 0 with another target: the earlier boundary
        {-20, 0, -1, 0},          // towards the start on page 0
        {1330, 1500, 2, 1320},    // towards the end on the last page stays there
    };
    for (const auto &c : cases)
        EXPECT_EQ(CardCollectionViewController::pagedOffset(c.x, c.target, c.velocity, page, content), c.expected)
            << c.x << " " << c.target << " " << c.velocity;
}

TEST_F(Carousel, LoginCardLinksFromTheWebHost)
{
    ASSERT_TRUE(deck->waitForCardPage(0));
    auto *cell = qobject_cast<CardCollectionLoginCell *>(deck->carousel->cardCollectionView()->cellForItem(platform::IndexPath::forItem(0)));
    ASSERT_TRUE(cell);
    platform::web::WebView *page = cell->webView();
    const QUrl before = page->url();
    // Followed by the login page itself, as its links and scripts do.
    auto follow = [&](const char *link) {
        decktest::evaluate(page, QStringLiteral("location.href = '%1'").arg(QLatin1String(link)));
    };
    CardCollectionLoginCell::setNetworkTest([] { return true; });
    int logouts = 0;
    CardCollectionLoginCell::setLogout([&] { ++logouts; });
    // The host as written: another letter case, or a host not known, does nothing. The links are
    // acted on in the order followed, so the last one's login shows that the others were passed.
    for (const char *link : {"inapp://BANKID", "inapp://BankIdMobil", "inapp://LOGOUT", "inapp://andre", "inapp://bankid"})
        follow(link);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hooks.calls.isEmpty(); }, 10000));
    follow("inapp://bankidmobil");
    ASSERT_TRUE(QTest::qWaitFor([&] { return hooks.calls.size() == 2; }, 10000));
    EXPECT_EQ(hooks.calls, (QStringList{"login BankId", "login BankId Mobil"}));
    EXPECT_EQ(deck->carousel->selectedLoginMethod()->name, "BankId Mobil");
    EXPECT_EQ(logouts, 0);
    follow("inapp://logout");
    ASSERT_TRUE(QTest::qWaitFor([&] { return logouts == 1; }, 10000));

    CardCollectionLoginCell::setNetworkTest([] { return false; });
    follow("inapp://logout");
    QMessageBox *alert = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                alert = box;
        }
        return alert != nullptr;
    }, 5000));
    EXPECT_EQ(alert->text(), "OBS!");
    EXPECT_EQ(logouts, 1) << "no logout offline";
    alert->close();
    CardCollectionLoginCell::setNetworkTest({});
    CardCollectionLoginCell::setLogout({});
    EXPECT_EQ(page->url(), before) << "an inapp link never replaces the login page";
    EXPECT_TRUE(page->delegate()->shouldStartLoad(*page, QUrl(QStringLiteral("https://www.example.org/")),
                                                  platform::web::WebView::NavigationType::LinkClicked, true))
        << "other addresses load in the card";
}

// With "Velkommen til Solvarkin" in front, the login card shows only at the screen's edge: Tab and
// Backtab pass it by, so no key reaches its BankID links.
TEST_F(Carousel, TheLoginCardAtTheEdgeTakesNoKeys)
{
    const int welcome = rowOf("velkommen");
    ASSERT_EQ(welcome, 1) << "the welcome card follows the login card";
    ASSERT_TRUE(deck->waitForCardPage(0)) << "the login card";
    ASSERT_TRUE(deck->waitForCardPage(welcome));
    deck->window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&deck->window));
    platform::CollectionView *cards = deck->carousel->cardCollectionView();
    cards->scrollToItem(platform::IndexPath::forItem(welcome), platform::CollectionView::ScrollPosition::CenteredHorizontally, false);
    ASSERT_EQ(deck->carousel->currentCardSystemName(), QStringLiteral("velkommen"));
    QWidget *login = cards->cellForItem(platform::IndexPath::forItem(0));
    ASSERT_TRUE(login && login->isVisible()) << "the login card shows at the edge";

    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        for (int stop = 0; stop < 6; ++stop) {
            QTest::keyClick(deck->window.windowHandle(), key);
            QWidget *focused = deck->window.focusWidget();
            ASSERT_FALSE(login->isAncestorOf(focused)) << (key == Qt::Key_Tab ? "Tab" : "Backtab") << " reached the login card";
        }
    }
}

// The login page neither scrolls nor zooms under the wheel; the same page in a plain web view,
// given the same wheel, does both (and shows that the wheel has been handled).
TEST_F(Carousel, TheLoginPageNeitherScrollsNorZooms)
{
    ASSERT_TRUE(deck->waitForCardPage(0));
    auto *cell = qobject_cast<CardCollectionLoginCell *>(deck->carousel->cardCollectionView()->cellForItem(platform::IndexPath::forItem(0)));
    ASSERT_TRUE(cell);
    platform::web::WebView *login = cell->webView();
    platform::web::WebView plain;
    plain.resize(login->size());
    plain.show();
    bool loaded = false;
    QObject::connect(plain.engineView(), &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
    plain.loadRequest(login->url());
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, 30000));
    const QString tall = QStringLiteral("document.body.style.minHeight = '4000px'; document.body.scrollHeight");
    ASSERT_GT(decktest::evaluate(login, tall).toInt(), login->height());
    ASSERT_GT(decktest::evaluate(&plain, tall).toInt(), plain.height());

    // One notch to each page, the login page first, until the plain page has moved. A page takes
    // the wheel only once it has been drawn, and on a loaded machine the plain window's first
    // frames, and each answer from its page, may take seconds: both pages are awaited drawn, and
    // each notch is given time to show before the next is sent.
    auto wheel = [&](Qt::KeyboardModifiers modifiers, int delta) {
        for (platform::web::WebView *view : {login, &plain}) {
            QWidget *target = view->engineView()->focusProxy();
            const QPointF at(target->width() / 2.0, target->height() / 2.0);
            QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &event);
        }
    };
    ASSERT_TRUE(login->engineView()->focusProxy() && plain.engineView()->focusProxy());
    for (platform::web::WebView *view : {login, &plain}) {
        decktest::evaluate(view, QStringLiteral("window.drawn = 0; requestAnimationFrame(() => requestAnimationFrame(() => drawn = 1)); true"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return decktest::evaluate(view, QStringLiteral("window.drawn")).toInt() == 1; }, 30000));
    }
    const QString scrolled = QStringLiteral("window.scrollY");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        wheel(Qt::NoModifier, -120);
        return QTest::qWaitFor([&] { return decktest::evaluate(&plain, scrolled).toDouble() > 0; }, 2000);
    }, 60000)) << "the plain page did not scroll";
    EXPECT_EQ(decktest::evaluate(login, scrolled).toDouble(), 0) << "the login page scrolled";

    ASSERT_TRUE(QTest::qWaitFor([&] {
        wheel(Qt::ControlModifier, 120);
        return QTest::qWaitFor([&] { return plain.engineView()->zoomFactor() > 1; }, 2000);
    }, 60000)) << "the plain page did not zoom";
    EXPECT_EQ(login->engineView()->zoomFactor(), 1.0) << "the login page zoomed";
    EXPECT_EQ(decktest::evaluate(login, scrolled).toDouble(), 0);
}

// The login page and the card page that holds the customer's page values are both running a
// script when their processes end (as the system ends them when memory runs out; the app runs all
// the deck's pages in one process). The first screen loads them again by itself, each once: the
// login card's links and the page values work as before without the customer doing anything.
// Should the new processes end too, nothing loads the pages round and round: each shows a message
// with "Prøv igjen", which brings its page back, as does the carousel showing its pages again
// (here once the customer has been to a card and back).
TEST_F(Carousel, PagesWhoseProcessEndsLoadAgainByThemselvesOnceThenByTheRetryButton)
{
    ASSERT_TRUE(deck->waitForCardPage(0));
    ASSERT_TRUE(deck->waitForCardPage(1));
    auto *loginCell = qobject_cast<CardCollectionLoginCell *>(deck->carousel->cardCollectionView()->cellForItem(platform::IndexPath::forItem(0)));
    ASSERT_TRUE(loginCell);
    platform::web::WebView *login = loginCell->webView();
    platform::web::WebView *values = JavascriptExecutor::sharedInstance().mostRecentlyLoadedWebView();
    ASSERT_TRUE(values);
    const std::vector<platform::web::WebView *> pages{login, values};
    // What the engine reports of each page: loads started and processes ended. The counts outlive
    // the test, for the reports that come while the window goes.
    struct Reports {
        int starts = 0;
        int ends = 0;
    };
    auto reports = std::make_shared<std::map<platform::web::WebView *, Reports>>();
    for (platform::web::WebView *view : pages) {
        QWebEnginePage *page = view->engineView()->page();
        QObject::connect(page, &QWebEnginePage::loadingChanged, view, [reports, view](const QWebEngineLoadingInfo &info) {
            if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
                ++(*reports)[view].starts;
        });
        QObject::connect(page, &QWebEnginePage::renderProcessTerminated, view, [reports, view] { ++(*reports)[view].ends; });
    }
    const auto endProcesses = [&] {
        QSet<qint64> processes;
        for (platform::web::WebView *view : pages)
            processes.insert(view->engineView()->page()->renderProcessPid());
        for (qint64 pid : processes)
            EXPECT_TRUE(pid > 0 && ::kill(static_cast<pid_t>(pid), SIGKILL) == 0) << pid;
    };
    const auto each = [&](auto condition) {
        return std::all_of(pages.begin(), pages.end(), [&](platform::web::WebView *view) { return condition((*reports)[view]); });
    };

    for (platform::web::WebView *view : pages)
        view->evaluateJavaScript(QStringLiteral("while (true) {}"));
    endProcesses();
    ASSERT_TRUE(QTest::qWaitFor([&] { return each([](const Reports &r) { return r.ends == 1 && r.starts == 1; }); }, 10000))
        << "login: " << (*reports)[login].starts << " loads, " << (*reports)[login].ends << " ends; values: "
        << (*reports)[values].starts << " loads, " << (*reports)[values].ends << " ends";
    ASSERT_TRUE(deck->waitForCardPage(0)) << "the login card answers";
    ASSERT_TRUE(deck->waitForCardPage(1));
    EXPECT_EQ(deck->navigation->viewControllers().size(), 1u);

    // The login card's link opens the login.
    CardCollectionLoginCell::setNetworkTest([] { return true; });
    decktest::evaluate(login, QStringLiteral("location.href = 'inapp://bankid'"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return hooks.calls.contains(QStringLiteral("login BankId")); }, 10000))
        << hooks.calls.join(" | ").toStdString();
    CardCollectionLoginCell::setNetworkTest({});
    // A page value reaches the card pages again.
    auto written = std::make_shared<bool>(false);
    JavascriptExecutor::sharedInstance().writeLocationToLocalStorage(QStringLiteral("SE"), [written] { *written = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return *written; }, 10000));
    EXPECT_EQ(JavascriptExecutor::sharedInstance().mostRecentlyLoadedWebView(), values);
    EXPECT_EQ(decktest::evaluate(values, QStringLiteral("localStorage.getItem('country')")).toString(), "SE");

    // The new processes end too: instead of loading round and round, each page shows its message
    // in its place, with "Prøv igjen".
    std::map<platform::web::WebView *, int> startsBefore;
    for (platform::web::WebView *view : pages)
        startsBefore[view] = (*reports)[view].starts;
    endProcesses();
    ASSERT_TRUE(decktest::waitUntil([&] {
        return each([](const Reports &r) { return r.ends == 2; })
            && std::all_of(pages.begin(), pages.end(), [](platform::web::WebView *view) { return view->showsEndedPageMessage(); });
    }, 10000));
    QPushButton *retry = login->endedPageMessage()->retryButton();
    ASSERT_TRUE(retry->isVisible()) << "on the first screen";
    EXPECT_EQ(retry->text(), "Prøv igjen");
    EXPECT_TRUE(login->endedPageMessage()->messageLabel()->isVisible());
    EXPECT_FALSE(login->endedPageMessage()->messageLabel()->text().isEmpty());

    // The customer's click brings the login card back; the other page waits for its own.
    QTest::mouseClick(deck->window.windowHandle(), Qt::LeftButton, {}, retry->mapTo(&deck->window, retry->rect().center()));
    EXPECT_TRUE(deck->waitForCardPage(0)) << "the login card answers";
    EXPECT_FALSE(login->showsEndedPageMessage());
    EXPECT_EQ((*reports)[login].starts, startsBefore[login] + 1);
    EXPECT_EQ((*reports)[values].starts, startsBefore[values]) << "loaded again for the second end";
    EXPECT_TRUE(values->showsEndedPageMessage());

    // A card opened and left: the first screen shows its pages again, so the other page comes back.
    ASSERT_TRUE(deck->carousel->openCardAt(rowOf("velkommen")));
    CardViewController *detail = deck->waitForTop<CardViewController>();
    ASSERT_TRUE(detail);
    ASSERT_TRUE(deck->waitForTopDetailPage());
    QTest::mouseClick(deck->window.windowHandle(), Qt::LeftButton, {},
                      detail->backButton()->mapTo(&deck->window, detail->backButton()->rect().center()));
    ASSERT_TRUE(deck->waitForTop<CardCollectionViewController>());
    EXPECT_TRUE(deck->waitForCardPage(0)) << "the login card answers";
    EXPECT_TRUE(deck->waitForCardPage(1));
    EXPECT_FALSE(values->showsEndedPageMessage());
}

} // namespace carouseltest
