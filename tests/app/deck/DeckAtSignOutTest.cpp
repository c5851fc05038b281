// The carousel at a sign-out while the deck's route is down for maintenance (503): the customer's
// cards leave the screen at once for the signed-out deck, whether he signed out on the login card
// ("Logg ut") or the back end ended his session.
#include "DeckTestSupport.h"
#include "HttpsFetch.h"
#include "LateTrafficCheck.h"
#include "SandboxProcess.h"
#include "SessionTestSupport.h"
#include "WebEngineEnvironment.h"

#include <app/deck/CardCollectionLoginCell.h>
#include <app/session/TokenStore.h>
#include <app/session/UserManager.h>
#include <app/shell/NotificationNames.h>

#include <platform/notifications/NotificationCenter.h>
#include <platform/webview/WebView.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

using namespace svk;
using sessiontest::Backend;

namespace deckatsignout {

const bool signOutWebEngine = sessiontest::registerWebEngineEnvironment();
const QString deckPath = QStringLiteral("/system/applikasjoner/mobilapp-tarnvik/kortstokk");

void setDeck(const QString &query)
{
    testsupport::httpsFetch(Backend::shared().baseUrl() + "/__sandbox/kortstokk?" + query, testsupport::SandboxProcess::caFile());
}

int decksAnsweredWith(int status)
{
    int count = 0;
    for (const QJsonValue &request : Backend::shared().requestsTo(deckPath))
        count += request.toObject().value("status").toInt() == status ? 1 : 0;
    return count;
}

class DeckAtSignOut : public decktest::CleanDeckTest {
protected:
    void TearDown() override
    {
        setDeck("reset=1");
        CardCollectionLoginCell::setNetworkTest({});
        CleanDeckTest::TearDown();
    }

    platform::CollectionViewCell *cellAt(int row) const
    {
        return deck->carousel->cardCollectionView()->cellForItem(platform::IndexPath::forItem(row));
    }
    // The card the carousel shows second, the first after the login card.
    QString secondCard() const
    {
        auto *cell = qobject_cast<CardCollectionWebViewCell *>(cellAt(1));
        return cell && cell->card() ? cell->card()->systemName() : QString();
    }
    // The heading of the login card's page, once the page has loaded from `page` (a file of the
    // login card's folder).
    QString loginCardOnceLoaded(const QString &page) const
    {
        auto *cell = qobject_cast<CardCollectionLoginCell *>(cellAt(0));
        if (!cell || !decktest::waitUntil([&] { return cell->webView()->url().path().endsWith("/innlogging/" + page); }, 20000)
            || !deck->waitForCardPage(0))
            return QString();
        return decktest::evaluate(cell->webView(), "document.querySelector('h1').textContent").toString();
    }
    void followOnTheLoginCard(const char *link) const
    {
        auto *cell = qobject_cast<CardCollectionLoginCell *>(cellAt(0));
        ASSERT_TRUE(cell);
        decktest::evaluate(cell->webView(), QStringLiteral("location.href = '%1'").arg(QLatin1String(link)));
    }
};

TEST_F(DeckAtSignOut, TheCustomersCardsLeaveTheScreenAtOnceWhateverTheDeckAnswers)
{
    CardCollectionLoginCell::setNetworkTest([] { return true; });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&deck->window));
    struct Case {
        const char *what;
        bool onTheLoginCard; // else the back end ends the session (an answer that says so)
    };
    const Case cases[] = {{"\"Logg ut\" on the login card", true}, {"the back end ends the session", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Signed in: the customer's deck on screen.
        setDeck("reset=1");
        ASSERT_TRUE(TokenStore::storeToken(QStringLiteral("karusell-token")));
        Backend::shared().signInOnTheWeb();
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(Notification::TOKEN_CREATED));
        ASSERT_TRUE(decktest::waitUntil([&] { return secondCard() == "oversikt"; }, 20000)) << "no signed-in deck";
        ASSERT_EQ(loginCardOnceLoaded("innlogget.html"), "Du er logget inn");

        // Signed out while the deck's route answers 503.
        setDeck("deck=error503");
        const int maintenanceAnswers = decksAnsweredWith(503);
        if (c.onTheLoginCard)
            followOnTheLoginCard("inapp://logout");
        else
            std::thread([] { platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(Notification::TOKEN_INVALIDATED)); })
                .join();
        EXPECT_TRUE(decktest::waitUntil([&] { return secondCard() == "velkommen"; }, 20000))
            << "the customer's cards stay on screen: " << secondCard().toStdString();
        EXPECT_EQ(loginCardOnceLoaded("index.html"), "Logg inn");
        ASSERT_TRUE(QTest::qWaitFor([&] { return decksAnsweredWith(503) > maintenanceAnswers; }, 20000))
            << "the sign-out fetched no deck";
        EXPECT_FALSE(TokenStore::getToken());
        EXPECT_TRUE(UserManager::sharedInstance().getUser()->partref().isEmpty());
        EXPECT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
        EXPECT_EQ(secondCard(), "velkommen");
    }
}

} // namespace deckatsignout
