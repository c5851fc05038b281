// The carousel shows the deck of the customer's sign-in: a failed session ping, whose deck comes
// signed out, leaves the customer's cards on screen until a ping succeeds; a sign-out while the
// deck's route is down for maintenance (503) takes them off the screen at once, whether he signed
// out on the login card ("Logg ut") or the back end ended his session. A sign-in whose deck does
// not come shows the signed-in stand-in, with "Logg ut", until it does (saying his cards are being
// fetched until a fetch of the sign-in has failed, then that they cannot be fetched now), and a
// login link followed while signed in starts no second sign-in.
#include "DeckTestSupport.h"
#include "HttpsFetch.h"
#include "LateTrafficCheck.h"
#include "SandboxProcess.h"
#include "SessionTestSupport.h"
#include "WebEngineEnvironment.h"

#include <ClaimKit/ui/kit/ViewAnimation.h>
#include <app/cards/CardStore.h>
#include <app/deck/CardCollectionLoginCell.h>
#include <app/deck/SignedInWithoutCardsView.h>
#include <app/session/TokenStore.h>
#include <app/session/UserManager.h>
#include <app/shell/NotificationNames.h>

#include <platform/net/CookieStore.h>
#include <platform/ui/ActivityIndicator.h>
#include <platform/ui/Button.h>
#include <platform/ui/Label.h>
#include <platform/notifications/NotificationCenter.h>
#include <platform/webview/WebView.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace svk;
using sessiontest::Backend;

namespace deckandsignin {

const bool deckAndSignInWebEngine = sessiontest::registerWebEngineEnvironment();
const QString deckPath = QStringLiteral("/system/applikasjoner/mobilapp-tarnvik/kortstokk");
const QString pingPath = QStringLiteral("/ip-web/kunde/ping");

void control(const QString &route, const char *method = "GET", const QByteArray &body = {})
{
    testsupport::httpsFetch(Backend::shared().baseUrl() + route, testsupport::SandboxProcess::caFile(), method, body,
                            "application/json");
}

int arrivedAt(const QString &path)
{
    int count = 0;
    for (const QJsonValue &request : Backend::shared().arrivedRequests())
        count += request.toObject().value("path").toString() == path ? 1 : 0;
    return count;
}

int decksAnsweredWith(int status)
{
    int count = 0;
    for (const QJsonValue &request : Backend::shared().requestsTo(deckPath))
        count += request.toObject().value("status").toInt() == status ? 1 : 0;
    return count;
}

class DeckAndSignIn : public decktest::CleanDeckTest {
protected:
    void SetUp() override
    {
        CleanDeckTest::SetUp();
        CardCollectionLoginCell::setNetworkTest([] { return true; });
        // A deck fetch that failed goes again soon.
        CardStore::sharedInstance().cardStoreFactory().setRetryWait([](double) { return 0.2; });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&deck->window));
    }
    void TearDown() override
    {
        control("/__sandbox/kortstokk?reset=1");
        control("/__sandbox/hostile", "DELETE");
        Backend::shared().letAnswersGo(pingPath);
        Backend::shared().letAnswersGo(deckPath);
        CardCollectionLoginCell::setNetworkTest({});
        CardCollectionLoginCell::setLogout({});
        CardStore::sharedInstance().cardStoreFactory().setRetryWait({});
        CleanDeckTest::TearDown();
    }

    platform::CollectionViewCell *cellAt(int row) const
    {
        return deck->carousel->cardCollectionView()->cellForItem(platform::IndexPath::forItem(row));
    }
    // The card the carousel shows second, the first after the login card.
    std::string secondCard() const
    {
        auto *cell = qobject_cast<CardCollectionWebViewCell *>(cellAt(1));
        return cell && cell->card() ? cell->card()->systemName().toStdString() : std::string();
    }
    // The heading of the login card's page, once the page has loaded from `page` (a file of the
    // login card's folder).
    std::string loginCardOnceLoaded(const QString &page) const
    {
        auto *cell = qobject_cast<CardCollectionLoginCell *>(cellAt(0));
        if (!cell || !decktest::waitUntil([&] { return cell->webView()->url().path().endsWith("/innlogging/" + page); }, 20000)
            || !deck->waitForCardPage(0))
            return {};
        // Read in the document itself, which says where it is from: the view's address is the one
        // asked for a moment before the document that was there goes.
        const QString heading = QStringLiteral("location.pathname.endsWith('/innlogging/%1') && window.kortKlart === true"
                                               " && document.querySelector('h1') ? document.querySelector('h1').textContent : null")
                                    .arg(page);
        std::string text;
        decktest::waitUntil(
            [&] {
                const QVariant read = decktest::evaluate(cell->webView(), heading);
                text = read.isNull() ? std::string() : read.toString().toStdString();
                return !text.empty();
            },
            20000);
        return text;
    }
    // Signed in on the BankID login: the customer's deck on screen.
    void signIn() const
    {
        ASSERT_TRUE(TokenStore::storeToken(QStringLiteral("karusell-token")));
        Backend::shared().signInOnTheWeb();
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(Notification::TOKEN_CREATED));
        ASSERT_TRUE(decktest::waitUntil([&] { return secondCard() == "oversikt"; }, 20000)) << "no signed-in deck";
        ASSERT_EQ(loginCardOnceLoaded("innlogget.html"), "Du er logget inn");
    }
    // The back end ends the session, web session and all, and an answer says so (on a reply's
    // thread).
    static void sessionEndedByTheBackEnd()
    {
        platform::CookieStore::shared().deleteAllCookies();
        std::thread([] { platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(Notification::TOKEN_INVALIDATED)); })
            .join();
    }
    // The stand-in in the carousel's place, when it shows.
    SignedInWithoutCardsView *standIn() const
    {
        SignedInWithoutCardsView *view = deck->carousel->signedInWithoutCardsView();
        return view && view->isVisible() && !deck->carousel->cardCollectionView()->isVisible() ? view : nullptr;
    }
    // What the stand-in on screen says of the cards, with " [indicator]" while an activity
    // indicator runs in it; empty when no stand-in shows.
    std::string standInSays() const
    {
        SignedInWithoutCardsView *view = standIn();
        if (!view)
            return {};
        auto *message = view->findChild<platform::Label *>(QStringLiteral("signedInMessage"));
        auto *indicator = view->findChild<platform::ActivityIndicator *>();
        const bool running = indicator && indicator->isAnimating() && indicator->isVisible();
        return ((message ? message->text() : QStringLiteral("(no message)")) + (running ? QStringLiteral(" [indicator]") : QString()))
            .toStdString();
    }
    // A picture of the window for a person to look at, beside SVK_KEEP_STAND_IN_PICTURE's file, named
    // `-what` after it, when that is set.
    void keepPicture(const char *what) const
    {
        const QString keep = qEnvironmentVariable("SVK_KEEP_STAND_IN_PICTURE");
        if (keep.isEmpty())
            return;
        const QFileInfo file(keep);
        deck->window.grab().save(file.path() + QLatin1Char('/') + file.completeBaseName() + QLatin1Char('-') + QLatin1String(what)
                                 + QStringLiteral(".png"));
    }
    // Signed in on the BankID login while the deck's route answers 503: the stand-in.
    void signInWhileTheDeckFails() const
    {
        control("/__sandbox/kortstokk?deck=error503");
        const int failed = decksAnsweredWith(503);
        ASSERT_TRUE(TokenStore::storeToken(QStringLiteral("karusell-token")));
        Backend::shared().signInOnTheWeb();
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(Notification::TOKEN_CREATED));
        ASSERT_TRUE(decktest::waitUntil([&] { return standIn() != nullptr; }, 20000)) << "no stand-in: " << secondCard();
        // Tried again while the deck fails, and the stand-in stays.
        ASSERT_TRUE(decktest::waitUntil([&] { return decksAnsweredWith(503) >= failed + 2; }, 20000)) << "not fetched again";
        EXPECT_TRUE(standIn());
        EXPECT_TRUE(deck->carousel->cardCollectionView()->isHidden());
    }
    // Waits for the sign-out's or the ended session's device removal, and for every request.
    static void waitForTheSignOut()
    {
        EXPECT_TRUE(sessiontest::owedRemovalsEnded());
        // Settled, queues included: the signed-out deck's fetch, which the sign-out queues as it
        // hands over that deck, may not be under way yet when its other requests have ended.
        EXPECT_TRUE(sessiontest::settled(20000));
    }
    void followOnTheLoginCard(const char *link) const
    {
        auto *cell = qobject_cast<CardCollectionLoginCell *>(cellAt(0));
        ASSERT_TRUE(cell);
        decktest::evaluate(cell->webView(), QStringLiteral("location.href = '%1'").arg(QLatin1String(link)));
    }
};

TEST_F(DeckAndSignIn, AFailedPingLeavesTheCustomersCardsOnScreenUntilOneSucceeds)
{
    signIn();
    if (HasFatalFailure())
        return;
    // The web session has lapsed, and the next fetch's ping is answered 500: the deck fetched
    // without a renewed session is the signed-out one.
    platform::CookieStore::shared().deleteAllCookies();
    ASSERT_TRUE(Backend::shared().holdAnswers(pingPath));
    ASSERT_TRUE(Backend::shared().holdAnswers(deckPath));
    control("/__sandbox/hostile", "PUT",
            QJsonDocument(QJsonObject{{"fault", "500"}, {"match", pingPath}, {"times", 1}}).toJson(QJsonDocument::Compact));
    const int pings = arrivedAt(pingPath);
    const int decks = arrivedAt(deckPath);
    CardStore::sharedInstance().fetchCardsFromService();
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrivedAt(pingPath) == pings + 1; }, 20000));
    ASSERT_TRUE(testsupport::SandboxProcess::letOneAnswerGo(Backend::shared().baseUrl(), pingPath));
    // The deck is asked for without a web session; one that the next ping finds begins meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrivedAt(deckPath) == decks + 1; }, 20000));
    Backend::shared().signInOnTheWeb();
    const int decksAnswered = decksAnsweredWith(200);
    ASSERT_TRUE(testsupport::SandboxProcess::letOneAnswerGo(Backend::shared().baseUrl(), deckPath));

    // The ping goes again once the signed-out deck has come and been handled.
    const bool triedAgain = decktest::waitUntil([&] { return arrivedAt(pingPath) == pings + 2; }, 20000);
    EXPECT_TRUE(triedAgain) << "the ping is not tried again";
    EXPECT_EQ(decksAnsweredWith(200), decksAnswered + 1);
    EXPECT_EQ(secondCard(), "oversikt") << "the signed-out deck took the screen";
    EXPECT_TRUE(qobject_cast<CardCollectionLoginCell *>(cellAt(0))->webView()->url().path().endsWith("/innlogget.html"));
    if (!triedAgain)
        return;

    // That ping succeeds: the customer's deck again.
    ASSERT_TRUE(Backend::shared().letAnswersGo(pingPath));
    ASSERT_TRUE(Backend::shared().letAnswersGo(deckPath));
    ASSERT_TRUE(QTest::qWaitFor([&] { return decksAnsweredWith(200) == decksAnswered + 2; }, 20000));
    ASSERT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
    EXPECT_EQ(secondCard(), "oversikt");
    EXPECT_TRUE(TokenStore::getToken());

    // The signed-out deck for the tests that follow, once the ended session's device removal, which
    // goes after a read of the keychain, has been answered.
    sessionEndedByTheBackEnd();
    EXPECT_TRUE(decktest::waitUntil([&] { return secondCard() == "velkommen"; }, 20000));
    waitForTheSignOut();
}

TEST_F(DeckAndSignIn, ASignOutTakesTheCustomersCardsOffTheScreenWhateverTheDeckAnswers)
{
    struct Case {
        const char *what;
        bool onTheLoginCard; // else the back end ends the session
    };
    const Case cases[] = {{"\"Logg ut\" on the login card", true}, {"the back end ends the session", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        control("/__sandbox/kortstokk?reset=1");
        signIn();
        if (HasFatalFailure())
            return;

        // Signed out while the deck's route answers 503.
        control("/__sandbox/kortstokk?deck=error503");
        const int maintenanceAnswers = decksAnsweredWith(503);
        if (c.onTheLoginCard)
            followOnTheLoginCard("inapp://logout");
        else
            sessionEndedByTheBackEnd();
        EXPECT_TRUE(decktest::waitUntil([&] { return secondCard() == "velkommen"; }, 20000))
            << "the customer's cards stay on screen: " << secondCard();
        EXPECT_EQ(loginCardOnceLoaded("index.html"), "Logg inn");
        ASSERT_TRUE(QTest::qWaitFor([&] { return decksAnsweredWith(503) > maintenanceAnswers; }, 20000))
            << "the sign-out fetched no deck";
        EXPECT_FALSE(TokenStore::getToken());
        EXPECT_TRUE(UserManager::sharedInstance().getUser()->partref().isEmpty());
        waitForTheSignOut();
        EXPECT_EQ(secondCard(), "velkommen");
    }
}

TEST_F(DeckAndSignIn, ASignInWhoseDeckFailsShowsTheSignedInStandInUntilHisDeckComes)
{
    decktest::HookRecorder hooks;
    signInWhileTheDeckFails();
    if (HasFatalFailure())
        return;
    SignedInWithoutCardsView *view = standIn();
    ASSERT_TRUE(view);
    auto *heading = view->findChild<platform::Label *>(QStringLiteral("signedInHeading"));
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->text(), QStringLiteral("Du er logget inn"));
    auto *signOut = view->findChild<platform::Button *>(QLatin1String(SignedInWithoutCardsView::SIGN_OUT_BUTTON));
    ASSERT_TRUE(signOut);
    EXPECT_TRUE(signOut->isVisible());
    EXPECT_EQ(signOut->text(), QStringLiteral("Logg ut"));

    // "Logg ut" signs the customer out, as the login card's does: the signed-out deck.
    QTest::mouseClick(signOut, Qt::LeftButton);
    EXPECT_TRUE(decktest::waitUntil([&] { return secondCard() == "velkommen"; }, 20000)) << "still " << secondCard();
    EXPECT_FALSE(standIn());
    EXPECT_EQ(loginCardOnceLoaded("index.html"), "Logg inn");
    EXPECT_FALSE(TokenStore::getToken());
    waitForTheSignOut();

    // Signed in again while the deck fails, until the back end heals: then his deck.
    signInWhileTheDeckFails();
    if (HasFatalFailure())
        return;
    control("/__sandbox/kortstokk?reset=1");
    EXPECT_TRUE(decktest::waitUntil([&] { return secondCard() == "oversikt"; }, 20000)) << "no signed-in deck";
    EXPECT_FALSE(standIn());
    EXPECT_EQ(loginCardOnceLoaded("innlogget.html"), "Du er logget inn");
    EXPECT_TRUE(TokenStore::getToken());
    EXPECT_FALSE(hooks.calls.join(' ').contains("login")) << hooks.calls.join(' ').toStdString();

    sessionEndedByTheBackEnd();
    EXPECT_TRUE(decktest::waitUntil([&] { return secondCard() == "velkommen"; }, 20000));
    waitForTheSignOut();
}

// Two taps on the stand-in's "Logg ut" while the back end is slow to answer the first (its CSRF
// token held) make one sign-out: one CSRF token asked for, one removal, one logout page, one
// "logoutevent".
TEST_F(DeckAndSignIn, TwoTapsOnLogOutWhileTheBackEndIsSlowMakeOneSignOut)
{
    const QString csrfPath = QStringLiteral("/ip-web/kunde/csrf-token");
    signInWhileTheDeckFails();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
    auto *signOut = standIn()->findChild<platform::Button *>(QLatin1String(SignedInWithoutCardsView::SIGN_OUT_BUTTON));
    ASSERT_TRUE(signOut);
    const auto countOf = [](const QString &method, const QString &pathStart) {
        int count = 0;
        for (const QJsonValue &entry : Backend::shared().arrivedRequests()) {
            const QJsonObject request = entry.toObject();
            count += request.value("method").toString() == method && request.value("path").toString().startsWith(pathStart) ? 1 : 0;
        }
        return count;
    };
    const int csrfTokens = countOf("GET", csrfPath);
    const int removals = countOf("DELETE", "/ip-web/kunde/devicer/");
    const int logoutPages = countOf("GET", "/pkmslogout");
    sessiontest::NotificationRecorder recorder({QString::fromLatin1(Notification::LOGOUT_EVENT)});
    ASSERT_TRUE(Backend::shared().holdAnswers(csrfPath));
    const auto letGo = qScopeGuard([&] { Backend::shared().letAnswersGo(csrfPath); });

    QTest::mouseClick(signOut, Qt::LeftButton);
    ASSERT_TRUE(decktest::waitUntil([&] { return countOf("GET", csrfPath) > csrfTokens; }, 20000));
    ASSERT_TRUE(standIn()) << "the stand-in left before the sign-out had its answers";
    QTest::mouseClick(signOut, Qt::LeftButton);
    ASSERT_TRUE(Backend::shared().letAnswersGo(csrfPath));

    EXPECT_TRUE(decktest::waitUntil([&] { return secondCard() == "velkommen"; }, 20000)) << "still " << secondCard();
    waitForTheSignOut();
    EXPECT_EQ(countOf("GET", csrfPath) - csrfTokens, 1);
    EXPECT_EQ(countOf("DELETE", "/ip-web/kunde/devicer/") - removals, 1);
    EXPECT_EQ(countOf("GET", "/pkmslogout") - logoutPages, 1);
    EXPECT_EQ(recorder.count(QString::fromLatin1(Notification::LOGOUT_EVENT)), 1);
}

// Every sign-in shows the stand-in from its token's write until his deck comes: it says his cards
// are being fetched while the deck's answer is on its way, and only once a fetch of that sign-in
// has failed that they cannot be fetched now.
TEST_F(DeckAndSignIn, TheStandInSaysHisCardsAreBeingFetchedUntilAFetchOfHisSignInHasFailed)
{
    const std::string fetching = "Henter kortene dine … [indicator]";
    const std::string failed = "Kortene dine kan ikke hentes akkurat nå. Vi prøver igjen av oss selv, og viser dem så snart de "
                               "kommer.";
    struct Case {
        const char *what;
        bool deckFails; // answered 503 until the route heals, else his deck
    };
    // The second sign-in follows the first's failures: it starts at being fetched again.
    const Case cases[] = {{"the deck answers 503, then heals", true}, {"a later sign-in whose deck comes", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
        ASSERT_TRUE(Backend::shared().holdAnswers(deckPath));
        const int decks = arrivedAt(deckPath);
        ASSERT_TRUE(TokenStore::storeToken(QStringLiteral("karusell-token")));
        Backend::shared().signInOnTheWeb();
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(Notification::TOKEN_CREATED));

        // His deck is asked for and its answer held: his cards are on their way.
        ASSERT_TRUE(decktest::waitUntil([&] { return arrivedAt(deckPath) > decks && standIn(); }, 20000))
            << "no stand-in: " << secondCard();
        EXPECT_TRUE(decktest::waitUntil([&] { return standInSays() == fetching; }, 20000)) << standInSays();
        if (c.deckFails) {
            // Once the indicator has faded in.
            EXPECT_TRUE(decktest::waitUntil([&] { return ck::alpha(standIn()->findChild<platform::ActivityIndicator *>()) == 1; },
                                            20000));
            keepPicture("henter");
            // Answered 503: it says so, and stays so while the fetches keep failing.
            control("/__sandbox/kortstokk?deck=error503");
            const int failures = decksAnsweredWith(503);
            ASSERT_TRUE(Backend::shared().letAnswersGo(deckPath));
            EXPECT_TRUE(decktest::waitUntil([&] { return standInSays() == failed; }, 20000)) << standInSays();
            ASSERT_TRUE(decktest::waitUntil([&] { return decksAnsweredWith(503) >= failures + 2; }, 20000)) << "not fetched again";
            EXPECT_EQ(standInSays(), failed);
            auto *signOut = standIn()->findChild<platform::Button *>(QLatin1String(SignedInWithoutCardsView::SIGN_OUT_BUTTON));
            EXPECT_TRUE(signOut && signOut->isVisible());
            keepPicture("feilet");
            control("/__sandbox/kortstokk?reset=1");
        } else {
            ASSERT_TRUE(Backend::shared().letAnswersGo(deckPath));
        }

        // His cards in the stand-in's place.
        EXPECT_TRUE(decktest::waitUntil([&] { return secondCard() == "oversikt"; }, 20000)) << "no signed-in deck";
        EXPECT_FALSE(standIn());
        EXPECT_EQ(loginCardOnceLoaded("innlogget.html"), "Du er logget inn");

        // Signed out for the next sign-in.
        sessionEndedByTheBackEnd();
        EXPECT_TRUE(decktest::waitUntil([&] { return secondCard() == "velkommen"; }, 20000));
        waitForTheSignOut();
    }
}

// The signed-out login card is still on screen as a sign-in stores its token: its BankID link then
// starts no second sign-in.
TEST_F(DeckAndSignIn, ALoginLinkFollowedWhileSignedInStartsNoSecondSignIn)
{
    decktest::HookRecorder hooks;
    ASSERT_EQ(loginCardOnceLoaded("index.html"), "Logg inn");
    int logouts = 0;
    CardCollectionLoginCell::setLogout([&logouts] { ++logouts; });
    ASSERT_TRUE(TokenStore::storeToken(QStringLiteral("karusell-token")));
    followOnTheLoginCard("inapp://bankid");
    followOnTheLoginCard("inapp://bankidmobil");
    // The links are taken in the order followed: once the logout's has been, the others have too.
    followOnTheLoginCard("inapp://logout");
    ASSERT_TRUE(decktest::waitUntil([&] { return logouts == 1; }, 20000));
    EXPECT_EQ(hooks.calls, QStringList()) << "a second sign-in began";

    // Signed out, the same link chooses the login.
    TokenStore::deleteToken();
    followOnTheLoginCard("inapp://bankid");
    EXPECT_TRUE(decktest::waitUntil([&] { return hooks.calls.contains("login BankId"); }, 20000));
}

} // namespace deckandsignin
