// The carousel on a keyring that stops answering while the customer is signed in (its daemon
// stopped where it stands): a tap on a card opens it at once, since the window's sign-in check goes
// by what the process knows of the session token and never waits for the keychain; and "Logg ut"
// takes the customer's deck and pages off the screen while the keyring still does not answer, the
// token leaving the keyring once it answers again. Each test runs in a program of its own on a
// session bus and gnome-keyring of its own (dbus-run-session), which end with it: the keychain
// library's bus connection ends the process when its bus goes first.
#include "DeckTestSupport.h"
#include "SessionTestSupport.h"
#include "WebEngineEnvironment.h"

#include <LateTrafficCheck.h>

#include <app/cards/CardStore.h>
#include <app/deck/CardCollectionLoginCell.h>
#include <app/deck/JavascriptExecutor.h>
#include <app/session/KeychainManager.h>
#include <app/session/StoredPreferences.h>
#include <app/session/TokenStore.h>
#include <app/session/UserManager.h>
#include <app/shell/NotificationNames.h>

#include <platform/keychain/KeychainSecretStore.h>
#include <platform/keychain/KeychainThread.h>
#include <platform/notifications/NotificationCenter.h>
#include <platform/webview/WebView.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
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

platform::CollectionViewCell *cellAt(const decktest::DeckWindow &deck, int row)
{
    return deck.carousel->cardCollectionView()->cellForItem(platform::IndexPath::forItem(row));
}

// The card the carousel shows second, the first after the login card: "oversikt" in the customer's
// deck, "velkommen" in the signed-out one.
std::string secondCard(const decktest::DeckWindow &deck)
{
    auto *cell = qobject_cast<CardCollectionWebViewCell *>(cellAt(deck, 1));
    return cell && cell->card() ? cell->card()->systemName().toStdString() : std::string();
}

// The login card's heading once its page is `page` ("innlogget.html" signed in, "index.html" not).
std::string loginCardOnceLoaded(const decktest::DeckWindow &deck, const QString &page)
{
    auto *cell = qobject_cast<CardCollectionLoginCell *>(cellAt(deck, 0));
    if (!cell || !decktest::waitUntil([&] { return cell->webView()->url().path().endsWith("/innlogging/" + page); }, 20000)
        || !deck.waitForCardPage(0))
        return {};
    return decktest::evaluate(cell->webView(), "document.querySelector('h1').textContent").toString().toStdString();
}

// What the keychain itself says of the session token: "found", "not found" or "unreadable".
std::string tokenInTheKeychain()
{
    auto error = platform::SecretStore::ReadError::NotFound;
    if (KeychainManager::sharedManager().text(QStringLiteral("token"), &error))
        return "found";
    return error == platform::SecretStore::ReadError::NotFound ? "not found" : "unreadable";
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

// "Logg ut" on the login card while the keyring does not answer (its daemon stopped, a read of the
// keychain begun then holding every job behind it, and every wait for the keychain a minute long
// here): the signed-out deck and pages come while the keychain still waits for the keyring (before,
// the sign-out's requests' headers and its steps read the token from the keychain, so the
// customer's deck and pages stayed until the keychain gave up on the keyring, 15 s in the app). The
// keychain then gives up (its limit made short), and the keyring goes on: the token leaves it in
// this process, with nothing reading it (before, the deletion the silent keychain had refused was
// left to the next start).
TEST(StoppedKeyring, ASignOutNeverWaitsForTheKeyringAndItsTokenGoesOnceTheKeyringAnswers)
{
    if (!qEnvironmentVariableIsSet(kOwnBus)) {
        EXPECT_TRUE(passesOnABusOfItsOwn(
            QStringLiteral("StoppedKeyring.ASignOutNeverWaitsForTheKeyringAndItsTokenGoesOnceTheKeyringAnswers")));
        return;
    }
    ASSERT_TRUE(QTest::qWaitFor([] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(kSecrets).value(); },
                                15000))
        << "no keyring on the bus";

    sessiontest::Backend::shared().startClean();
    JavascriptExecutor::sharedInstance().reset();
    CardCollectionLoginCell::setNetworkTest([] { return true; });
    ASSERT_EQ(CardStore::sharedInstance().cards().size(), 5);
    decktest::HookRecorder hooks;
    auto deck = std::make_unique<decktest::DeckWindow>();
    std::thread held;
    const auto cleanUp = qScopeGuard([&] {
        platform::KeychainThread::setJobTimeoutForTesting(std::nullopt);
        pauseKeyring(false);
        if (held.joinable())
            held.join();
        testsupport::waitUntilNoRequestUnderWay(20000);
        deck.reset();
        JavascriptExecutor::sharedInstance().reset();
        CardCollectionLoginCell::setNetworkTest({});
    });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&deck->window));

    // Signed in on the BankID login: the customer's deck on screen.
    ASSERT_TRUE(TokenStore::storeToken(QStringLiteral("stoppet-utlogging-token"))) << "the keyring did not keep the token";
    sessiontest::Backend::shared().signInOnTheWeb();
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(Notification::TOKEN_CREATED));
    ASSERT_TRUE(decktest::waitUntil([&] { return secondCard(*deck) == "oversikt"; }, 20000)) << "no signed-in deck";
    ASSERT_EQ(loginCardOnceLoaded(*deck, QStringLiteral("innlogget.html")), "Du er logget inn");
    ASSERT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));

    platform::KeychainThread::setJobTimeoutForTesting(std::chrono::minutes(1));
    ASSERT_TRUE(pauseKeyring(true));
    std::atomic_bool heldAnswered{false};
    std::string heldRead;
    held = std::thread([&] {
        heldRead = tokenInTheKeychain();
        heldAnswered = true;
    });

    auto *loginCell = qobject_cast<CardCollectionLoginCell *>(cellAt(*deck, 0));
    ASSERT_TRUE(loginCell);
    decktest::evaluate(loginCell->webView(), QStringLiteral("location.href = 'inapp://logout'"));
    const bool signedOutDeck = decktest::waitUntil([&] { return secondCard(*deck) == "velkommen"; }, 40000);
    // A keychain that has given up on the keyring (a wait ran out) starts no job.
    const bool keychainStillWaits = platform::KeychainSecretStore(QCoreApplication::applicationName(), {})
                                        .prepare(QStringLiteral("token"));
    EXPECT_TRUE(signedOutDeck) << "the customer's cards stayed while the keyring did not answer: " << secondCard(*deck);
    EXPECT_TRUE(keychainStillWaits) << "the screen changed only once the keychain had given up on the keyring";
    if (signedOutDeck) {
        EXPECT_EQ(loginCardOnceLoaded(*deck, QStringLiteral("index.html")), "Logg inn");
        EXPECT_TRUE(UserManager::sharedInstance().getUser()->partref().isEmpty());
    }

    // The keychain gives up on the keyring: the held read ends unanswered, and the keychain refuses
    // every call until the keyring answers again.
    platform::KeychainThread::setJobTimeoutForTesting(std::chrono::milliseconds(100));
    ASSERT_TRUE(QTest::qWaitFor([&] { return heldAnswered.load(); }, 30000));
    held.join();
    ASSERT_EQ(heldRead, "unreadable") << "the keyring was not stopped";
    platform::KeychainThread::setJobTimeoutForTesting(std::nullopt);
    // The sign-out has ended by now, whatever it waited for. Its removal named the device the
    // session's requests went by, without asking the keychain (compared, never printed).
    ASSERT_TRUE(decktest::waitUntil([&] { return secondCard(*deck) == "velkommen"; }, 30000));
    ASSERT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
    QStringList sessionDevices;
    for (const QJsonValue &ping : sessiontest::Backend::shared().requestsTo(QStringLiteral("/ip-web/kunde/ping")))
        sessionDevices.append(ping.toObject().value(QStringLiteral("headers")).toObject().value(QStringLiteral("devid")).toString());
    QStringList removed;
    for (const QJsonValue &value : sessiontest::Backend::shared().requests()) {
        const QJsonObject request = value.toObject();
        const QString path = request.value(QStringLiteral("path")).toString();
        if (request.value(QStringLiteral("method")).toString() == QLatin1String("DELETE")
            && path.startsWith(QLatin1String("/ip-web/kunde/devicer/")))
            removed.append(path.section(QLatin1Char('/'), 4, 4));
    }
    ASSERT_FALSE(sessionDevices.isEmpty());
    EXPECT_EQ(removed.size(), 1);
    EXPECT_TRUE(!removed.isEmpty() && !removed.first().isEmpty() && removed.first() == sessionDevices.last())
        << "the removal named another device than the session's";

    // The keyring goes on: the token leaves it, in this process.
    ASSERT_TRUE(pauseKeyring(false));
    std::string token;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (token = tokenInTheKeychain()) == "not found"; }, 30000))
        << "the token stayed in the keyring: " << token;
    const QStringList items = {QStringLiteral("token"), QStringLiteral("csrf-token")};
    EXPECT_TRUE(QTest::qWaitFor([&] { return StoredPreferences().sessionItemsDeletionOwed(items).isEmpty(); }, 30000))
        << "the deletion is still owed";
    EXPECT_FALSE(TokenStore::getToken());
}

} // namespace stoppedkeyringtest
