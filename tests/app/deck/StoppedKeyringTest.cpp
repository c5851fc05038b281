// The carousel on a keyring that stops answering while the customer is signed in (its daemon
// stopped where it stands): a tap on a card opens it at once, since the window's sign-in check goes
// by what the process knows of the session token and never waits for the keychain. The test runs in
// a program of its own on a session bus and gnome-keyring of its own (dbus-run-session), which
// end with it: the keychain library's bus connection ends the process when its bus goes first.
#include "DeckTestSupport.h"
#include "SessionTestSupport.h"
#include "WebEngineEnvironment.h"

#include <app/cards/CardStore.h>
#include <app/deck/JavascriptExecutor.h>
#include <app/session/KeychainManager.h>
#include <app/session/TokenStore.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <signal.h>
#include <unistd.h>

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

const char kOwnBus[] = "SVK_STOPPED_KEYRING_OWN_BUS";
const QString kSecrets = QStringLiteral("org.freedesktop.secrets");

// Runs this program's `test` again on a session bus and keyring of its own; true when it passed.
bool passesOnABusOfItsOwn(const QString &test)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(folder.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                          | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kOwnBus), QStringLiteral("1"));
    environment.insert(QStringLiteral("HOME"), folder.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.filePath(QStringLiteral("runtime")));
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    // A process group of its own (as OwnKeyring's keyring): the keyring it stops must never get the
    // kernel's SIGHUP and SIGCONT when the run's group loses its last parent outside it.
    program.setChildProcessModifier([] { ::setpgid(0, 0); });
    program.start(QStringLiteral("dbus-run-session"),
                  {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                   QStringLiteral("printf svk-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "
                                  "exec \"$0\" --gtest_filter=\"$1\""),
                   QCoreApplication::applicationFilePath(), test});
    const bool ended = program.waitForFinished(280000);
    if (!ended) {
        program.kill();
        program.waitForFinished(10000);
    }
    return ended && program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
}

// Stops the keyring's daemon where it stands, or lets it go on.
bool pauseKeyring(bool stop)
{
    const uint daemon = QDBusConnection::sessionBus().interface()->servicePid(kSecrets).value();
    return daemon > 0 && ::kill(pid_t(daemon), stop ? SIGSTOP : SIGCONT) == 0;
}

TEST(StoppedKeyring, ATapOnACardNeverWaitsForTheKeychain)
{
    if (!qEnvironmentVariableIsSet(kOwnBus)) {
        EXPECT_TRUE(passesOnABusOfItsOwn(QStringLiteral("StoppedKeyring.ATapOnACardNeverWaitsForTheKeychain")));
        return;
    }
    ASSERT_TRUE(QTest::qWaitFor([] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(kSecrets).value(); },
                                15000))
        << "no keyring on the bus";

    sessiontest::Backend::shared().startClean();
    JavascriptExecutor::sharedInstance().reset();
    // The bundled deck, as the other deck tests have it; then the customer signs in.
    ASSERT_EQ(CardStore::sharedInstance().cards().size(), 5);
    ASSERT_TRUE(TokenStore::storeToken(QStringLiteral("stoppet-nokkelring-token"))) << "the keyring did not keep the token";
    decktest::HookRecorder hooks;
    auto deck = std::make_unique<decktest::DeckWindow>();
    const auto cleanUp = qScopeGuard([&] {
        pauseKeyring(false);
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

    ASSERT_TRUE(pauseKeyring(true));
    QElapsedTimer tap;
    tap.start();
    QTest::mouseClick(deck->window.windowHandle(), Qt::LeftButton, {}, cell->mapTo(&deck->window, cell->rect().center()));
    const qint64 handled = tap.elapsed();
    // Before, the tap read the token from the keychain on the window's thread: 15 s.
    EXPECT_LT(handled, 3000) << "the window waited " << handled << " ms for the keychain";
    CardViewController *detail = deck->waitForTop<CardViewController>();
    ASSERT_TRUE(detail) << "the card did not open";
    EXPECT_EQ(detail->card()->systemName(), QStringLiteral("reisekort"));

    // Else the keyring was not stopped, and the test shows nothing: a read on another thread
    // cannot get the token.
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

    ASSERT_TRUE(pauseKeyring(false));
    EXPECT_TRUE(deck->waitForTopDetailPage(60000));
}

} // namespace stoppedkeyringtest
