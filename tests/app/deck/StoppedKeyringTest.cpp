// The carousel on a keyring that stops answering while the customer is signed in (its daemon
// stopped where it stands): a tap on a card opens it at once, since the window's sign-in check goes
// by what the process knows of the session token and never waits for the keychain. This program's
// keychain is a session bus and gnome-keyring of the test's own (OwnKeyring), which it switches to
// before anything asks the keychain.
#include "DeckTestSupport.h"
#include "SessionTestSupport.h"
#include "WebEngineEnvironment.h"

#include <OwnKeyring.h>

#include <app/cards/CardStore.h>
#include <app/deck/JavascriptExecutor.h>
#include <app/session/KeychainManager.h>
#include <app/session/TokenStore.h>

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace svk;

namespace stoppedkeyringtest {

const bool webEngine = sessiontest::registerWebEngineEnvironment();

int rowOf(const char *systemName)
{
    const CardList &cards = CardStore::sharedInstance().cards();
    for (int row = 0; row < cards.size(); ++row) {
        if (cards.at(row)->systemName() == QLatin1String(systemName))
            return row;
    }
    return -1;
}

TEST(StoppedKeyring, ATapOnACardNeverWaitsForTheKeychain)
{
    testsupport::OwnKeyring keyring;
    ASSERT_TRUE(keyring.started());
    qputenv("DBUS_SESSION_BUS_ADDRESS", keyring.busAddress().toUtf8());

    sessiontest::Backend::shared().startClean();
    JavascriptExecutor::sharedInstance().reset();
    ASSERT_TRUE(TokenStore::storeToken(QStringLiteral("stoppet-nokkelring-token"))) << "the keyring did not keep the token";
    decktest::HookRecorder hooks;
    auto deck = std::make_unique<decktest::DeckWindow>();
    const auto cleanUp = qScopeGuard([&] {
        keyring.pause(false);
        deck.reset();
        JavascriptExecutor::sharedInstance().reset();
    });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&deck->window));
    const int row = rowOf("reisekort"); // opens only for a signed-in customer
    ASSERT_GE(row, 0);
    platform::CollectionView *carousel = deck->carousel->cardCollectionView();
    carousel->scrollToItem(platform::IndexPath::forItem(row), platform::CollectionView::ScrollPosition::CenteredHorizontally, false);
    ASSERT_TRUE(deck->waitForCardPage(row));
    QWidget *cell = carousel->cellForItem(platform::IndexPath::forItem(row));
    ASSERT_TRUE(cell);

    ASSERT_TRUE(keyring.pause(true));
    QElapsedTimer tap;
    tap.start();
    QTest::mouseClick(deck->window.windowHandle(), Qt::LeftButton, {}, cell->mapTo(&deck->window, cell->rect().center()));
    const qint64 handled = tap.elapsed();
    // Before, the tap read the token from the keychain on the window's thread: 15 s.
    EXPECT_LT(handled, 3000) << "the window waited " << handled << " ms for the keychain";
    CardViewController *detail = deck->waitForTop<CardViewController>();
    ASSERT_TRUE(detail) << "the card did not open";
    EXPECT_EQ(detail->card()->systemName(), QStringLiteral("reisekort"));

    // Else the keychain was not the stopped keyring's, and the test shows nothing: a read on
    // another thread cannot get the token.
    std::atomic_bool answered{false};
    auto error = platform::SecretStore::ReadError::NotFound;
    std::optional<QString> read;
    std::thread reader([&] {
        read = KeychainManager::sharedManager().text(QStringLiteral("token"), &error);
        answered = true;
    });
    const bool came = QTest::qWaitFor([&] { return answered.load(); }, 30000);
    reader.join();
    ASSERT_TRUE(came);
    EXPECT_FALSE(read.has_value());
    EXPECT_EQ(error, platform::SecretStore::ReadError::Unreadable) << "the keyring was not stopped";

    ASSERT_TRUE(keyring.pause(false));
    EXPECT_TRUE(deck->waitForTopDetailPage(60000));
}

} // namespace stoppedkeyringtest
