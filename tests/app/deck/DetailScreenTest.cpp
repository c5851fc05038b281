// The card detail screen against the sandbox: a card opened again loads its page in the page
// process of the carousel's pages, the links of a page of the web host are acted on and never
// loaded, the same links from another host are refused, travel-card deep links open the card with
// "fnr" joined to the address's query, and a logout brings the carousel back with its alert and
// resets the claims framework's store on the main thread after its screens went; a page whose
// process ends comes back by itself, and after a second end by "Prøv igjen".
#include "DeckTestSupport.h"
#include "LateTrafficCheck.h"
#include "SessionTestSupport.h"
#include "WebEngineEnvironment.h"

#include <app/cards/CardStore.h>
#include <app/deck/JavascriptExecutor.h>
#include <app/launch/DeepLink.h>
#include <app/launch/SessionEndAlerts.h>
#include <app/session/StoredPreferences.h>
#include <app/shell/Constants.h>
#include <app/shell/NotificationNames.h>

#include <platform/defaults/UserDefaults.h>
#include <platform/dispatch/Dispatch.h>
#include <platform/notifications/NotificationCenter.h>
#include <platform/webview/EndedPageMessage.h>
#include <platform/webview/WebView.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include <signal.h>

using namespace svk;
using decktest::DeckWindow;

namespace detailscreentest {

const bool detailScreenWebEngine = sessiontest::registerWebEngineEnvironment();

const QString CARDS = QStringLiteral("_public/shared/application/tarnvik-mobilapp-web/1.0.0/cards/");

// Stands between a web view and its screen while it lives, and notes each navigation the screen
// has been asked about, once the screen has answered.
class DecisionWatcher final : public platform::web::WebView::Delegate {
public:
    explicit DecisionWatcher(platform::web::WebView &view)
        : m_view(view)
        , m_screen(view.delegate())
    {
        view.setDelegate(this);
    }
    ~DecisionWatcher() override { m_view.setDelegate(m_screen); }

    bool shouldStartLoad(platform::web::WebView &view, const QUrl &url, platform::web::WebView::NavigationType type,
                         bool isMainFrame) override
    {
        const bool load = m_screen && m_screen->shouldStartLoad(view, url, type, isMainFrame);
        asked.append(url);
        return load;
    }
    void didStartLoad(platform::web::WebView &view) override
    {
        if (m_screen)
            m_screen->didStartLoad(view);
    }
    void didFinishLoad(platform::web::WebView &view, int httpStatus) override
    {
        if (m_screen)
            m_screen->didFinishLoad(view, httpStatus);
    }
    void didFailLoad(platform::web::WebView &view, const QString &error) override
    {
        if (m_screen)
            m_screen->didFailLoad(view, error);
    }

    QList<QUrl> asked;

private:
    platform::web::WebView &m_view;
    platform::web::WebView::Delegate *m_screen;
};

class DetailScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        sessiontest::Backend::shared().startClean();
        JavascriptExecutor::sharedInstance().reset();
        ASSERT_FALSE(CardStore::sharedInstance().cards().isEmpty());
        deck = std::make_unique<DeckWindow>();
    }
    void TearDown() override { deck.reset(); }

    CardViewController *open(const CardPtr &card)
    {
        deck->presenter->pushCardDetail(card, false);
        CardViewController *detail = deck->waitForTop<CardViewController>();
        return detail && deck->waitForTopDetailPage() ? detail : nullptr;
    }
    // Clicks a link and waits until the screen has decided about its navigation and what it posted
    // on deciding has run (a marker posted behind it has): the hooks it called, in order.
    QStringList follow(CardViewController *detail, const QString &id)
    {
        hooks.calls.clear();
        DecisionWatcher watcher(*detail->webView());
        decktest::click(detail, id);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !watcher.asked.isEmpty(); }, 10000)) << qPrintable(id) << ": never asked";
        const auto marker = std::make_shared<bool>(false);
        platform::MainQueue::async([marker] { *marker = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return *marker; }, 10000));
        return hooks.calls;
    }

    decktest::HookRecorder hooks;
    std::unique_ptr<DeckWindow> deck;
};

// A card opened by a tap on it in the carousel, left with "‹ Tilbake" and tapped again as soon as
// the carousel is back (while its pages load again): it opens at each tap and shows its page, and
// its page waits for no page process to start: it loads in the one that serves the carousel's
// pages. A process started then would start beside the carousel's pages loading again, and on a
// busy machine the page waited seconds for it. How fast the card shows is the deck benchmark's to
// measure.
TEST_F(DetailScreen, ACardOpenedAgainWaitsForNoPageProcess)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&deck->window));
    platform::CollectionView *carousel = deck->carousel->cardCollectionView();
    const int row = 1;
    ASSERT_TRUE(deck->waitForCardPage(row));
    const auto processOf = [](platform::web::WebView *view) { return view->engineView()->page()->renderProcessPid(); };
    for (const char *opening : {"first", "again"}) {
        SCOPED_TRACE(opening);
        carousel->scrollToItem(platform::IndexPath::forItem(row), platform::CollectionView::ScrollPosition::CenteredHorizontally,
                               false);
        auto *cell = qobject_cast<CardCollectionViewCell *>(carousel->cellForItem(platform::IndexPath::forItem(row)));
        ASSERT_TRUE(cell);
        const qint64 carouselProcess = processOf(cell->webView());
        ASSERT_GT(carouselProcess, 0);
        QTest::mouseClick(deck->window.windowHandle(), Qt::LeftButton, {}, cell->mapTo(&deck->window, cell->rect().center()));
        CardViewController *detail = deck->waitForTop<CardViewController>();
        ASSERT_TRUE(detail);
        ASSERT_EQ(detail->card()->systemName(), QStringLiteral("velkommen"));
        ASSERT_TRUE(deck->waitForTopDetailPage(60000)) << "not shown within 60 s";
        EXPECT_EQ(processOf(detail->webView()), carouselProcess) << "the detail page had a page process of its own";
        QTest::mouseClick(deck->window.windowHandle(), Qt::LeftButton, {},
                          detail->backButton()->mapTo(&deck->window, detail->backButton()->rect().center()));
        ASSERT_TRUE(deck->waitForTop<CardCollectionViewController>());
    }
    // The carousel's pages, which load again as it shows, are waited for.
    EXPECT_TRUE(deck->waitForCardPage(0));
    EXPECT_TRUE(deck->waitForCardPage(row));
}

TEST_F(DetailScreen, LinksFromTheWebHostAreActedOnAndNeverLoaded)
{
    CardViewController *detail = open(CardStore::sharedInstance().getCardWithSystemName("velkommen"));
    ASSERT_TRUE(detail);
    const QUrl page = detail->webView()->url();

    EXPECT_EQ(follow(detail, "lenke-meld-skade"), QStringList{"claims"});
    EXPECT_EQ(hooks.claimsHost, detail) << "the detail screen is the framework's host";
    EXPECT_EQ(follow(detail, "lenke-browser"), QStringList{"browser " + Constants::URLs::BASE() + CARDS + "kontakt/index.html"});
    EXPECT_EQ(follow(detail, "lenke-browser-annen"), QStringList{"open https://annen.example/om-oss"});
    EXPECT_EQ(detail->webView()->url(), page);

    // A card link opens another detail screen, with the link's query on the card's address.
    follow(detail, "lenke-reisekort");
    ASSERT_TRUE(QTest::qWaitFor([&] { return deck->navigation->viewControllers().size() == 3; }, 5000));
    CardViewController *linked = deck->waitForTop<CardViewController>();
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->card()->detailURL()->toString(), Constants::URLs::BASE() + CARDS + "reisekort/detalj.html?land=se");
    EXPECT_EQ(detail->webView()->url(), page) << "the first page stays";

    // Back goes straight to the carousel, however many detail screens are stacked.
    ASSERT_TRUE(deck->waitForTopDetailPage());
    linked->backButtonPressed();
    ASSERT_TRUE(deck->waitForTop<CardCollectionViewController>());
    EXPECT_EQ(deck->navigation->viewControllers().size(), 1u);
}

TEST_F(DetailScreen, TheSameLinksFromAnotherHostAreRefused)
{
    // The exchange-rate host reaches the same sandbox, so it serves the same page from another host.
    const QUrl foreign("https://" + QUrl(Constants::URLs::EXCHANGE_RATES()).host() + "/" + CARDS + "velkommen/detalj.html");
    CardViewController *detail = open(std::make_shared<Card>("Fremmed", foreign, foreign, true, "fremmed", 1));
    ASSERT_TRUE(detail);
    for (const char *id : {"lenke-meld-skade", "lenke-reisekort", "lenke-bank-kort", "lenke-browser-annen", "lenke-bankapp"}) {
        EXPECT_EQ(follow(detail, QString::fromLatin1(id)), QStringList()) << id;
    }
    EXPECT_EQ(deck->navigation->viewControllers().size(), 2u);
    EXPECT_EQ(detail->webView()->url(), foreign);
}

TEST_F(DetailScreen, TravelCardDeepLinksJoinFnrToTheQuery)
{
    StoredPreferences preferences(platform::UserDefaults::standard());
    const CardPtr deckCard = CardStore::sharedInstance().getCardWithSystemName("reisekort");
    ASSERT_TRUE(deckCard && deckCard->detailURL());
    // A deck whose travel card's address already has a query.
    const QUrl withQuery(deckCard->detailURL()->toString() + "?land=se");
    const CardList cards{std::make_shared<Card>("Reisekort", deckCard->cardURL(), withQuery, false, "reisekort", 80)};

    ASSERT_TRUE(DeepLink::handleOpenURL("solvarkin://reisekort/123%2045", cards, true, preferences, deck->presenter.get()));
    CardViewController *detail = deck->waitForTop<CardViewController>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->card()->detailURL()->toString(QUrl::FullyEncoded), withQuery.toString() + "&fnr=123%2045");
    ASSERT_TRUE(deck->waitForTopDetailPage());
    EXPECT_EQ(decktest::evaluate(detail->webView(), "new URLSearchParams(location.search).get('fnr')").toString(), "123 45")
        << "one value, encoded once";
    EXPECT_EQ(decktest::evaluate(detail->webView(), "new URLSearchParams(location.search).get('land')").toString(), "se");

    // Signed out the link waits for the carousel's next appearance after a sign-in.
    deck->navigation->popToRootViewController(false);
    ASSERT_TRUE(DeepLink::handleOpenURL("solvarkin://reisekort/999", cards, false, preferences, deck->presenter.get()));
    EXPECT_EQ(deck->navigation->viewControllers().size(), 1u);
    EXPECT_TRUE(DeepLink::openRememberedLink(cards, true, preferences, deck->presenter.get()));
    ASSERT_TRUE(deck->waitForTop<CardViewController>());
    EXPECT_FALSE(preferences.getIntentionToOpenCardAfterLogin());
}

// The app's presenter, noting the thread the framework's store is reset on.
struct NotingPresenter : DeckLaunchPresenter {
    using DeckLaunchPresenter::DeckLaunchPresenter;
    void resetFrameworkDatabase() override
    {
        resetOnMainThread = platform::MainQueue::isCurrent();
        ++resets;
        DeckLaunchPresenter::resetFrameworkDatabase();
    }
    bool resetOnMainThread = false;
    int resets = 0;
};

TEST_F(DetailScreen, LogoutReturnsToTheCarouselWithItsAlert)
{
    auto presenter = std::make_shared<NotingPresenter>(deck->navigation);
    SessionEndAlerts alerts;
    alerts.setPresenter(presenter);
    alerts.observe();
    ASSERT_TRUE(open(CardStore::sharedInstance().getCardWithSystemName("velkommen")));
    // A screen of the framework presented over the navigation.
    bool presented = false;
    deck->navigation->present(std::make_unique<platform::ViewController>(), false, [&] { presented = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return presented; }, 5000));

    // The logout fetches the signed-out deck; the sandbox holds its answer until the screens are
    // back, so the test sees them come without it, and then waits for it.
    const QString deckPath = QStringLiteral("/system/applikasjoner/mobilapp-tarnvik/kortstokk");
    ASSERT_TRUE(sessiontest::Backend::shared().holdAnswers(deckPath));
    auto letGo = qScopeGuard([&] { sessiontest::Backend::shared().letAnswersGo(deckPath); });
    std::thread([] { platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(Notification::LOGOUT_EVENT)); }).join();
    QMessageBox *alert = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                alert = box;
        }
        return alert != nullptr && presenter->resets > 0;
    }, 10000));
    EXPECT_EQ(alert->text(), QString::fromUtf8("Du er nå logget ut"));
    EXPECT_TRUE(presenter->resetOnMainThread);
    EXPECT_FALSE(deck->navigation->presentedViewController()) << "the framework's screens went first";
    ASSERT_TRUE(deck->waitForTop<CardCollectionViewController>());
    alert->close();
    ASSERT_TRUE(sessiontest::Backend::shared().letAnswersGo(deckPath));
    letGo.dismiss();
    EXPECT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000)) << "the signed-out deck's fetch never ended";
}

// A detail page whose process ends comes back by itself. Should the process of the page loaded
// again end too, the screen shows a message in the page's place, and its "Prøv igjen", clicked
// through the window, brings the page back.
TEST_F(DetailScreen, APageWhoseProcessEndsComesBackByItselfAndAfterTwoEndsByTheRetryButton)
{
    CardViewController *detail = open(CardStore::sharedInstance().getCardWithSystemName("velkommen"));
    ASSERT_TRUE(detail);
    platform::web::WebView *view = detail->webView();
    const QUrl page = view->url();
    QWebEnginePage *engine = view->engineView()->page();
    // Counted for as long as the screen lives.
    auto loads = std::make_shared<int>(0);
    QObject::connect(detail, &CardViewController::pageLoaded, detail, [loads] { ++*loads; });
    const auto endProcess = [engine] {
        const qint64 pid = engine->renderProcessPid();
        return pid > 0 && ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
    };

    ASSERT_TRUE(endProcess());
    ASSERT_TRUE(decktest::waitUntil([&] { return *loads == 1; }, 30000)) << "the page did not come back by itself";
    ASSERT_TRUE(deck->waitForTopDetailPage());
    EXPECT_EQ(view->url(), page);
    EXPECT_FALSE(view->showsEndedPageMessage());

    // The page loaded again ends too.
    ASSERT_TRUE(endProcess());
    ASSERT_TRUE(decktest::waitUntil([&] { return view->showsEndedPageMessage(); }, 30000)) << *loads << " loads";
    EXPECT_EQ(*loads, 1) << "loaded again by itself";
    EXPECT_TRUE(view->isVisible());
    QPushButton *retry = view->endedPageMessage()->retryButton();
    ASSERT_TRUE(retry->isVisible());
    EXPECT_EQ(retry->text(), "Prøv igjen");
    EXPECT_EQ(deck->topDetail(), detail);

    QTest::mouseClick(deck->window.windowHandle(), Qt::LeftButton, {}, retry->mapTo(&deck->window, retry->rect().center()));
    ASSERT_TRUE(decktest::waitUntil([&] { return *loads == 2; }, 30000));
    ASSERT_TRUE(deck->waitForTopDetailPage());
    EXPECT_EQ(view->url(), page);
    EXPECT_FALSE(view->showsEndedPageMessage());
    EXPECT_EQ(*loads, 2);
}

} // namespace detailscreentest
