#include "LaunchTestSupport.h"
#include "SessionTestSupport.h"

#include <app/launch/AppDelegate.h>
#include <app/session/KeychainManager.h>
#include <app/session/StoredPreferences.h>
#include <app/session/TokenStore.h>
#include <app/session/UserManager.h>
#include <app/shell/NotificationNames.h>

#include <QTest>

#include <gtest/gtest.h>

using namespace svk;
using launchtest::TemporaryDefaults;
using sessiontest::Backend;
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
    EXPECT_TRUE(recorder.waitFor(Notification::LOGOUT_EVENT, 2)) << "the logout page answers each";
    EXPECT_EQ(Backend::shared().requestsTo("/pkmslogout").size(), 2);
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
    EXPECT_TRUE(recorder.waitFor(Notification::LOGOUT_EVENT)) << "the logout page answers";
    EXPECT_FALSE(delegate.checkingToken());
    EXPECT_EQ(recorder.count(Notification::TOKEN_DELETED_FINISHED), 1);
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
}
