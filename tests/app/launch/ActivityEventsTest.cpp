#include "HeldKeychain.h"
#include "HttpsFetch.h"
#include "LateTrafficCheck.h"
#include "LaunchTestSupport.h"
#include "SandboxProcess.h"
#include "SessionTestSupport.h"

#include <app/cards/CardConfigurationFileHandler.h>
#include <app/cards/CardStoreFactory.h>
#include <app/launch/AppDelegate.h>
#include <app/launch/LaunchServices.h>
#include <app/session/KeychainManager.h>
#include <app/session/SignInGeneration.h>
#include <app/session/StoredPreferences.h>
#include <app/session/TokenStore.h>
#include <app/session/UserManager.h>
#include <app/shell/Constants.h>
#include <app/shell/NotificationNames.h>

#include <platform/dispatch/Dispatch.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace svk;
using launchtest::RecordedPresenter;
using launchtest::TemporaryDefaults;
using sessiontest::Backend;
using sessiontest::HeldKeychain;
using sessiontest::NotificationRecorder;

TEST(ActivityEvents, AVanishedTokenEndsTheSessionAtActivation)
{
    Backend::shared().startClean();
    UserManager::sharedInstance(); // answers "tokendeletedfinished" with the logout page
    TemporaryDefaults defaults;
    AppDelegate delegate(*defaults);
    NotificationRecorder recorder({Notification::TOKEN_DELETED_FINISHED, Notification::LOGOUT_EVENT});

    TokenStore::storeToken(QStringLiteral("aktiv-token"));
    StoredPreferences(*defaults).storeUserModel(UserModel(QStringLiteral("1000234567"), QStringLiteral("3")));
    delegate.applicationDidBecomeActive();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate.checkingToken(); }, 20000));
    EXPECT_EQ(recorder.count(Notification::TOKEN_DELETED_FINISHED), 0) << "a token is stored";

    TokenStore::deleteToken();
    StoredPreferences(*defaults).storeUserModel(UserModel(QString(), QString()));
    delegate.applicationDidBecomeActive();
    EXPECT_EQ(recorder.count(Notification::TOKEN_DELETED_FINISHED), 0) << "the signed-out customer";

    StoredPreferences(*defaults).storeUserModel(UserModel(QStringLiteral("1000234567"), QStringLiteral("3")));
    delegate.applicationDidBecomeActive();
    delegate.applicationDidBecomeActive();
    EXPECT_EQ(recorder.count(Notification::TOKEN_DELETED_FINISHED), 2) << "one for each activation";
    EXPECT_TRUE(recorder.waitFor(Notification::LOGOUT_EVENT, 2)) << "each ends the session";
    EXPECT_TRUE(QTest::qWaitFor([] { return Backend::shared().requestsTo("/pkmslogout").size() == 2; }, 15000))
        << "the web session was not logged out";
    EXPECT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
}

namespace {
// A launch's services that do nothing: what is looked at is the delegate's own part of the start.
struct QuietServices : LaunchServices {
    void configureSharedSession(double, double) override {}
    void installSharedUrlCache(qint64, qint64) override {}
    void registerUrlProtocol() override {}
    void observeSessionEndings() override {}
    void emptyClaimsStore() override {}
    void deleteSignedInDeckFile() override {}
    void finishSignOutClearing() override {}
    std::optional<QString> token(TokenStore::State *state) override
    {
        if (state)
            *state = TokenStore::State::Absent;
        return std::nullopt;
    }
    void unregisterDevice() override {}
    void migrateDatabase() override {}
    void deleteOldPublicData() override {}
    void restoreUser(const UserModel &) override {}
    bool isLoggedIn() override { return false; }
    void setLoggedInCookie(bool) override {}
    void setOSVersionInCookie() override {}
    void prepareLocationManager() override {}
};
} // namespace

// A start after a sign-out the app did not see to its end (the token deleted, the customer stored)
// ends that session at the launch, whether or not its window is ever activated (before, only an
// activation did, and a display that never activates the window kept the customer on disk).
TEST(ActivityEvents, AStartEndsASessionLeftWithoutItsTokenWithoutAnActivation)
{
    Backend::shared().startClean();
    UserManager::sharedInstance();
    TemporaryDefaults defaults;
    TokenStore::deleteToken();
    StoredPreferences(*defaults).storeUserModel(UserModel(QStringLiteral("1000234567"), QStringLiteral("3")));
    NotificationRecorder recorder({Notification::TOKEN_DELETED_FINISHED, Notification::LOGOUT_EVENT});
    {
        AppDelegate delegate(*defaults);
        QuietServices services;
        ASSERT_TRUE(delegate.didFinishLaunching(services));
        EXPECT_TRUE(recorder.waitFor(Notification::LOGOUT_EVENT)) << "the start left the session";
        EXPECT_EQ(recorder.count(Notification::TOKEN_DELETED_FINISHED), 1);
    }
    EXPECT_TRUE(sessiontest::owedRemovalsEnded());
    EXPECT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
}

// A token removed outside the process while the app was away (another program, the desktop's
// keyring manager): the activation reads the keychain on another thread and finishes the logout when
// it answers that there is none (before, it went by what the process knew, and the session went on).
TEST(ActivityEvents, ATokenRemovedOutsideTheProcessEndsTheSessionAtActivation)
{
    Backend::shared().startClean();
    UserManager::sharedInstance();
    TemporaryDefaults defaults;
    AppDelegate delegate(*defaults);
    NotificationRecorder recorder({Notification::TOKEN_DELETED_FINISHED, Notification::LOGOUT_EVENT});
    TokenStore::storeToken(QStringLiteral("aktiv-token"));
    StoredPreferences(*defaults).storeUserModel(UserModel(QStringLiteral("1000234567"), QStringLiteral("3")));
    ASSERT_EQ(TokenStore::knownTokenState(), TokenStore::State::Present);

    ASSERT_EQ(KeychainManager::sharedManager().remove(QStringLiteral("token")), platform::SecretStore::Outcome::Done);
    delegate.applicationDidBecomeActive();
    EXPECT_TRUE(recorder.waitFor(Notification::TOKEN_DELETED_FINISHED)) << "the session went on without its token";
    EXPECT_TRUE(recorder.waitFor(Notification::LOGOUT_EVENT)) << "the session did not end";
    EXPECT_FALSE(delegate.checkingToken());
    EXPECT_EQ(recorder.count(Notification::TOKEN_DELETED_FINISHED), 1);
    // The logout page goes as the session ends; its answer is not waited for there.
    EXPECT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
}

TEST(ActivityEvents, OnlyActivationAndBackgroundCount)
{
    // Resigning active alone is no background; the inactive state between hidden and active is
    // passed on the way back. The activation's own effect: a stored customer without token.
    Backend::shared().startClean();
    UserManager::sharedInstance();
    TemporaryDefaults defaults;
    AppDelegate delegate(*defaults);
    StoredPreferences(*defaults).storeUserModel(UserModel(QStringLiteral("1000234567"), QString()));
    NotificationRecorder recorder({Notification::TOKEN_DELETED_FINISHED, Notification::LOGOUT_EVENT});
    for (const Qt::ApplicationState state : {Qt::ApplicationActive, Qt::ApplicationInactive, Qt::ApplicationActive,
                                             Qt::ApplicationHidden, Qt::ApplicationInactive, Qt::ApplicationActive})
        delegate.applicationStateChanged(state);
    EXPECT_EQ(recorder.count(Notification::TOKEN_DELETED_FINISHED), 3);
    EXPECT_TRUE(recorder.waitFor(Notification::LOGOUT_EVENT, 3));
    EXPECT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
}

// A start after a sign-out that failed at the logout page (the token deleted, the signed-in customer
// kept): its signed-out deck's fetch stores the deck's anonymous customer, and the activation ends
// the session whatever the order of that fetch and the keychain's answer (before, a fetch handled
// before the activation looked, or while it asked the keychain, hid the customer, and the session
// and the customer's data stayed).
TEST(ActivityEvents, ASessionLeftByAFailedSignOutEndsWhateverOrderTheDeckAndTheKeychainAnswerIn)
{
    enum class Order { DeckFirst, KeychainFirst, DeckWhileTheKeychainIsAsked };
    struct Case {
        const char *name;
        Order order;
    };
    const Case cases[] = {
        {"the deck's fetch handled before the activation", Order::DeckFirst},
        {"the keychain's answer before the deck's fetch", Order::KeychainFirst},
        {"the deck's fetch handled while the activation asks the keychain", Order::DeckWhileTheKeychainIsAsked},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Backend::shared().startClean();
        UserManager::sharedInstance();
        const auto presenter = std::make_shared<RecordedPresenter>();
        AppDelegate delegate; // the standard user defaults, which the deck's fetch writes
        delegate.setPresenter(presenter);
        delegate.observeSessionEndings();
        QTemporaryDir folder;
        const auto factory = CardStoreFactory::create(
            std::make_shared<CardConfigurationFileHandler>(folder.path(), platform::Bundle::main()));
        NotificationRecorder recorder({Notification::TOKEN_DELETED_FINISHED, Notification::LOGOUT_EVENT, Notification::USER_UPDATED});
        StoredPreferences().storeUserModel(UserModel(QStringLiteral("1000234567"), QStringLiteral("3")));
        // The launch's signed-out deck: fetched, its customer stored, and handed over.
        const auto fetchDeck = [&](const SignInState &signIn) {
            const int handed = recorder.count(Notification::USER_UPDATED);
            factory->createCardsFromService(signIn);
            return recorder.waitFor(Notification::USER_UPDATED, handed + 1);
        };
        // The token gone outside the process: the activation asks the keychain on another thread.
        const auto tokenGoneOutsideTheProcess = [] {
            TokenStore::storeToken(QStringLiteral("borte"));
            return KeychainManager::sharedManager().remove(QStringLiteral("token")) == platform::SecretStore::Outcome::Done;
        };
        switch (c.order) {
        case Order::DeckFirst:
            TokenStore::deleteToken();
            ASSERT_TRUE(fetchDeck(SignInGeneration::current()));
            delegate.applicationDidBecomeActive();
            break;
        case Order::KeychainFirst:
            ASSERT_TRUE(tokenGoneOutsideTheProcess());
            delegate.applicationDidBecomeActive();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate.checkingToken(); }, 20000));
            ASSERT_TRUE(fetchDeck(SignInGeneration::current()));
            break;
        case Order::DeckWhileTheKeychainIsAsked: {
            // The signed-out deck's fetch begun in the present sign-in state, noted before the token
            // goes outside the process and the keychain is held (noting it asks the keychain).
            TokenStore::storeToken(QStringLiteral("borte"));
            const SignInState signedOut{SignInGeneration::current().generation, false};
            ASSERT_EQ(KeychainManager::sharedManager().remove(QStringLiteral("token")), platform::SecretStore::Outcome::Done);
            HeldKeychain keychain;
            ASSERT_TRUE(keychain.holding());
            delegate.applicationDidBecomeActive();
            ASSERT_TRUE(delegate.checkingToken());
            ASSERT_TRUE(fetchDeck(signedOut));
            ASSERT_TRUE(keychain.holding()) << "the keychain answered before the deck's fetch was handled";
            keychain.release();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate.checkingToken(); }, 20000));
            break;
        }
        }
        EXPECT_TRUE(recorder.waitFor(Notification::LOGOUT_EVENT)) << "the session was not ended";
        EXPECT_EQ(recorder.count(Notification::TOKEN_DELETED_FINISHED), 1);
        EXPECT_TRUE(QTest::qWaitFor([] { return Backend::shared().requestsTo("/pkmslogout").size() == 1; }, 15000))
            << "the web session was not logged out";
        EXPECT_TRUE(QTest::qWaitFor([&] { return presenter->count("alert") == 1; }, 10000));
        EXPECT_EQ(presenter->count("alert Du er nå logget ut"), 1);
        EXPECT_EQ(presenter->count("reset"), 1) << "the framework's store stays";
        EXPECT_TRUE(StoredPreferences().getUserModel().partref().isEmpty()) << "the customer's number stays on disk";
        EXPECT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
        UserManager::setAlertPresenter({});
    }
}

namespace {
void setDeck(const QString &query)
{
    testsupport::httpsFetch(Backend::shared().baseUrl() + "/__sandbox/kortstokk?" + query, testsupport::SandboxProcess::caFile());
}
} // namespace

// A forced logout whose keychain deletion waits on a keyring that does not answer (held here for as
// long as the test needs) leaves the window free: the activation, which finds the session ended, and
// a deck handed over on the main thread answer at once, while the deletion still waits (before, both
// took the sign-in's lock that the deletion held, and the window froze for the keychain's whole
// wait). What waits for the hold never returns before it goes, or returns only once its caller has
// given up on the keychain (15 s), which leaves the keychain silent: the window's work is done
// while the hold holds, the deletion has not returned, and no caller has given up.
TEST(ActivityEvents, TheWindowAnswersAtOnceWhileAForcedLogoutWaitsForTheKeychain)
{
    Backend::shared().startClean();
    UserManager::sharedInstance();
    TemporaryDefaults defaults;
    AppDelegate delegate(*defaults);
    QTemporaryDir folder;
    const auto factory =
        CardStoreFactory::create(std::make_shared<CardConfigurationFileHandler>(folder.path(), platform::Bundle::main()));
    NotificationRecorder recorder({Notification::LOGOUT_EVENT, Notification::TOKEN_DELETED_FINISHED});
    TokenStore::storeToken(QStringLiteral("aktiv-token"));
    StoredPreferences(*defaults).storeUserModel(UserModel(QStringLiteral("1000234567"), QStringLiteral("3")));
    const SignInState signedIn = SignInGeneration::current();
    ASSERT_TRUE(signedIn.loggedIn);
    // The back end's word that the session is gone (the anonymous deck after a renewed session), and
    // a late answer of the customer's deck, both fetched before the keychain is held.
    const auto fetchDeck = [](const QString &deck) {
        setDeck(QStringLiteral("deck=") + deck);
        return sessiontest::send(platform::UrlRequest(CardStoreFactory::kortstokkAddress()));
    };
    const sessiontest::Reply anonymous = fetchDeck(QStringLiteral("ikke-innlogget"));
    const sessiontest::Reply signedInDeck = fetchDeck(QStringLiteral("innlogget"));
    setDeck(QStringLiteral("reset=1"));
    ASSERT_TRUE(anonymous.data);
    ASSERT_TRUE(signedInDeck.data);

    HeldKeychain keychain;
    ASSERT_TRUE(keychain.holding());
    auto handled = std::make_shared<std::atomic_bool>(false);
    platform::GlobalQueue::async(platform::QueuePriority::UserInitiated, [=] {
        factory->hentKortstokkCompletionHandler(DeckFetch{signedIn, true}, anonymous.data, anonymous.response, anonymous.error);
        *handled = true;
    });
    // The forced logout has begun its deletion: the process knows the token gone, the keychain
    // has not answered.
    ASSERT_TRUE(QTest::qWaitFor([] { return TokenStore::knownTokenState() == TokenStore::State::Absent; }, 20000));

    delegate.applicationDidBecomeActive();
    factory->hentKortstokkCompletionHandler(DeckFetch{signedIn, true}, signedInDeck.data, signedInDeck.response,
                                            signedInDeck.error);
    QCoreApplication::processEvents(); // the hand-over, on the main thread
    EXPECT_TRUE(keychain.holding());
    EXPECT_FALSE(*handled) << "the deletion did not wait for the keychain";
    EXPECT_FALSE(keychain.aCallerGaveUp()) << "the window waited for the keychain";
    EXPECT_EQ(recorder.count(Notification::TOKEN_DELETED_FINISHED), 1) << "the activation ends the session at once";

    keychain.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled->load(); }, 30000));
    EXPECT_TRUE(recorder.waitFor(Notification::LOGOUT_EVENT));
    EXPECT_FALSE(TokenStore::getToken());
    EXPECT_TRUE(UserManager::sharedInstance().getUser()->partref().isEmpty()) << "the late deck's customer was kept";
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath(Constants::INNLOGGET_KORTSTOKK)));
    EXPECT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
}
