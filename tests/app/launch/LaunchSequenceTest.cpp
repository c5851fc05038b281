/*
 * Checks which steps the launch takes, and in what order, for each state an earlier run can leave
 * behind. Most tests run LaunchSequence over RecordedServices, which does no real work but writes
 * each step down as text, and compare that list. What steers the sequence is the stored defaults
 * and the answer to the token read. Launching again over the same defaults therefore stands for
 * the next start of the app. The last test goes through AppDelegate instead and looks at the real
 * session, cache, cookies and protocol registry.
 */
#include "LaunchTestSupport.h"
#include "SessionTestSupport.h"

#include <app/cache/UrlProtocol.h>
#include <app/launch/AppDelegate.h>
#include <app/launch/LaunchSequence.h>
#include <app/session/TokenStore.h>
#include <app/session/StoredPreferences.h>
#include <app/shell/Constants.h>

#include <platform/net/CookieStore.h>
#include <platform/net/UrlCache.h>
#include <platform/net/UrlSession.h>

#include <gtest/gtest.h>

using namespace svk;
using launchtest::TemporaryDefaults;

namespace {

// Every step the launch takes, in order, with what it was given.
struct RecordedServices : LaunchServices {
    QStringList calls;
    std::optional<QString> storedToken;
    // What a read without a token says: none there, or the keychain cannot say.
    TokenStore::State withoutToken = TokenStore::State::Absent;

    void configureSharedSession(double request, double resource) override
    {
        // The doubles print without decimals, so 10.0 is recorded as "session 10 10".
        calls << QStringLiteral("session %1 %2").arg(request).arg(resource);
    }
    void installSharedUrlCache(qint64 memory, qint64 disk) override { calls << QStringLiteral("cache %1 %2").arg(memory).arg(disk); }
    void registerUrlProtocol() override { calls << "interceptor"; }
    void observeSessionEndings() override { calls << "observe"; }
    void emptyClaimsStore() override { calls << "claims store"; }
    void deleteSignedInDeckFile() override { calls << "deck file"; }
    void finishSignOutClearing() override { calls << "sign-out clearing"; }
    // Reading the token leaves no entry in calls, so the expected lists hold only steps that
    // change something. The state is written only when the caller asks for it.
    std::optional<QString> token(TokenStore::State *state) override
    {
        if (state)
            *state = storedToken ? TokenStore::State::Present : withoutToken;
        return storedToken;
    }
    void unregisterDevice() override { calls << "unregister"; }
    void migrateDatabase() override { calls << "migrate"; }
    void deleteOldPublicData() override { calls << "clean-up"; }
    // With no stored customer the number is empty, and the entry is "user " with its trailing
    // space.
    void restoreUser(const UserModel &user) override { calls << "user " + user.partref(); }
    // Follows the token alone, so a launch with a token records "signed-in cookie 1" even when no
    // customer is stored.
    bool isLoggedIn() override { return storedToken.has_value(); }
    void setLoggedInCookie(bool loggedIn) override { calls << QStringLiteral("signed-in cookie %1").arg(loggedIn); }
    void setOSVersionInCookie() override { calls << "version cookie"; }
    void prepareLocationManager() override { calls << "location"; }
};

QString appVersionText()
{
    return platform::Bundle::main().infoString("CFBundleShortVersionString").value_or(QString());
}
// The steps every launch begins with: both timeouts at 10 seconds, then a cache of 10 MiB (10 *
// 1024 * 1024 = 10485760) in memory and 20 MiB on disk.
const QStringList start{"session 10 10", "cache 10485760 20971520"};

// The services are new for each call while the defaults are the caller's, so two calls over the
// same defaults are a first and a second launch.
QStringList launch(platform::UserDefaults &defaults, std::optional<QString> token = {},
                   TokenStore::State withoutToken = TokenStore::State::Absent)
{
    RecordedServices services;
    services.storedToken = std::move(token);
    services.withoutToken = withoutToken;
    EXPECT_TRUE(LaunchSequence::run(services, defaults));
    return services.calls;
}

} // namespace

TEST(LaunchSequence, FreshInstall)
{
    TemporaryDefaults defaults;
    EXPECT_EQ(launch(*defaults), (start + QStringList{"interceptor", "observe", "claims store", "deck file", "version cookie", "location"}));
    EXPECT_TRUE(StoredPreferences(*defaults).hasLaunchedPreviously());
    // The first launch skips both the migration and the clean-up and leaves this flag unset, so
    // the clean-up falls to the second launch.
    EXPECT_FALSE(StoredPreferences(*defaults).hasDeletedOldPublicData());
}

TEST(LaunchSequence, CachingDisabled)
{
    // A missing value counts as false; only a stored true keeps the interceptor out.
    for (const auto &[value, registered] : {std::pair{std::optional<bool>{}, true}, {false, true}, {true, false}}) {
        TemporaryDefaults defaults;
        if (value)
            defaults->setBool(*value, "cachingDisabled");
        EXPECT_EQ(launch(*defaults).contains("interceptor"), registered);
    }
}

TEST(LaunchSequence, FirstLaunchWithAStaleToken)
{
    TemporaryDefaults defaults;
    // A token without the launched-before flag: the device is unregistered, and as the token is
    // still there, the claims store and the deck file are left alone.
    EXPECT_EQ(launch(*defaults, QStringLiteral("gammel")),
              (start + QStringList{"interceptor", "observe", "unregister", "user ", "signed-in cookie 1", "version cookie",
                                   "location"}));
}

TEST(LaunchSequence, LaterLaunchesMigrateAndCleanUpOnce)
{
    TemporaryDefaults defaults;
    StoredPreferences preferences(*defaults);
    // Stored ahead of the first launch to show that the launch keeps it: the second one restores
    // this number.
    preferences.storeUserModel(UserModel(QStringLiteral("1000234567"), QStringLiteral("3")));
    launch(*defaults);

    // No version is stored under MIGRATE yet, so the migration runs. It comes before the clean-up,
    // and both come before the customer is restored.
    EXPECT_EQ(launch(*defaults, QStringLiteral("token")),
              (start + QStringList{"interceptor", "observe", "migrate", "clean-up", "user 1000234567", "signed-in cookie 1",
                                   "version cookie", "location"}));
    EXPECT_TRUE(preferences.hasDeletedOldPublicData());

    // Written by hand, because the recorded migrateDatabase only notes its call and stores no
    // version. Without this line the third launch would migrate again.
    defaults->setString(appVersionText(), "MIGRATE");
    EXPECT_EQ(launch(*defaults), (start + QStringList{"interceptor", "observe", "claims store", "deck file", "version cookie", "location"}))
        << "third launch: the version is current and the clean-up has run";
}

// Signed out, the claims store and the signed-in deck's file left on disk are an ended session's
// (its sign-out's clearing never ran, or the token went meanwhile): they go before any screen opens.
// Signed in, or with a keychain that cannot say (a locked keyring, a daemon not up yet), they stay.
TEST(LaunchSequence, TheCustomersStoresGoOnlyWhenTheTokenIsKnownAbsent)
{
    struct Case {
        std::optional<QString> token;
        TokenStore::State withoutToken;
        bool emptied;
    };
    // In the last row the token is there, so its Absent is never used: the recorder then answers
    // Present.
    const Case cases[] = {
        {std::nullopt, TokenStore::State::Absent, true},
        {std::nullopt, TokenStore::State::NotKnown, false},
        {QStringLiteral("okt"), TokenStore::State::Absent, false},
    };
    for (const Case &c : cases) {
        for (const bool earlier : {false, true}) {
            TemporaryDefaults defaults;
            if (earlier)
                StoredPreferences(*defaults).setHasLaunchedPreviously();
            const QStringList calls = launch(*defaults, c.token, c.withoutToken);
            const std::string named = c.token.value_or("(none)").toStdString() + " " + std::to_string(int(c.withoutToken))
                + (earlier ? " later" : " first");
            EXPECT_EQ(calls.contains("claims store"), c.emptied) << named;
            EXPECT_EQ(calls.contains("deck file"), c.emptied) << named;
            if (c.emptied) {
                // The deck file is checked for presence only; the claims store must come directly
                // after "observe".
                EXPECT_EQ(calls.indexOf("claims store"), calls.indexOf("observe") + 1) << "before anything reads the store";
            }
        }
    }
}

// A sign-out's clearing that an earlier process began and did not end is run again, after the
// cache's migration and before the customer is restored; none is run without its note.
TEST(LaunchSequence, AClearingAnEarlierProcessDidNotEndIsRunAgain)
{
    for (const bool owed : {false, true}) {
        TemporaryDefaults defaults;
        // The clean-up is what the clearing's place is measured against, and it runs only when the
        // app has launched before and the clean-up flag is unset.
        StoredPreferences(*defaults).setHasLaunchedPreviously();
        if (owed)
            StoredPreferences(*defaults).setCustomerDataClearingOwed(true);
        const QStringList calls = launch(*defaults);
        EXPECT_EQ(calls.contains("sign-out clearing"), owed);
        if (owed) {
            EXPECT_EQ(calls.indexOf("sign-out clearing"), calls.indexOf("clean-up") + 1);
        }
    }
}

TEST(LaunchSequence, MigrationFlag)
{
    // The stored version is compared for equality, not for age: the current version with ".0"
    // added migrates just as 0.9.0 or no version does.
    for (const auto &[stored, migrates] : {std::pair<std::optional<QString>, bool>{std::nullopt, true},
                                          {QStringLiteral("0.9.0"), true}, {appVersionText() + ".0", true}, {appVersionText(), false}}) {
        TemporaryDefaults defaults;
        StoredPreferences(*defaults).setHasLaunchedPreviously();
        // With both flags set, neither the first-launch path nor the clean-up plays a part, and
        // the stored version alone decides.
        StoredPreferences(*defaults).setHasDeletedOldPublicData();
        if (stored)
            defaults->setString(*stored, "MIGRATE");
        EXPECT_EQ(launch(*defaults).contains("migrate"), migrates) << stored.value_or("(none)").toStdString();
    }
}

TEST(LaunchSequence, TheAppsOwnServices)
{
    sessiontest::Backend::shared().startClean();
    TemporaryDefaults defaults;
    {
        // The inner scope ends the delegate before the protocol is unregistered and while the
        // defaults it was given still exist.
        AppDelegate delegate(*defaults);
        ASSERT_TRUE(delegate.didFinishLaunching());

        const auto registered = platform::UrlProtocolRegistry::registeredClasses();
        EXPECT_TRUE(registered.contains(platform::UrlProtocolClassFor<svk::UrlProtocol>::instance()));
        EXPECT_EQ(platform::UrlSession::shared()->configuration().timeoutIntervalForRequest, 10.0);
        EXPECT_EQ(platform::UrlSession::shared()->configuration().timeoutIntervalForResource, 10.0);
        EXPECT_EQ(platform::UrlCache::shared()->memoryCapacity(), 10485760);
        EXPECT_EQ(platform::UrlCache::shared()->diskCapacity(), 20971520);
        // The app's rule comes with it: the customer's answers stay off its disk.
        const auto urlCache = platform::UrlCache::shared();
        // Taken before the store below, as the cache may already hold other answers on disk; only
        // the difference counts.
        const qint64 onDisk = urlCache->currentDiskUsage();
        const platform::UrlRequest travelCards{QUrl(Constants::URLs::REISEKORT())};
        // The policy given is Allowed, which by itself would let the answer go to disk. It is
        // found again while the disk usage has not moved, so it is held in memory only.
        urlCache->storeCachedResponse({platform::HttpResponse(travelCards.url, 200, {}), "{\"reisekort\":[]}",
                                       platform::UrlCacheStoragePolicy::Allowed, QDateTime::currentDateTimeUtc()},
                                      travelCards);
        EXPECT_TRUE(urlCache->cachedResponseForRequest(travelCards));
        EXPECT_EQ(urlCache->currentDiskUsage(), onDisk);
        // The shared cache outlives this test, so the made-up answer is taken out again.
        urlCache->removeMemoryOnlyCachedResponses();
        QStringList cookies;
        for (const auto &cookie : platform::CookieStore::shared().cookies())
            cookies << cookie.name;
        EXPECT_TRUE(cookies.contains("dudidevuzu.duzeru"));
        EXPECT_FALSE(cookies.contains("isLoggedIn")) << "no token, no signed-in cookie";
        EXPECT_NE(delegate.locationManager(), nullptr);
        EXPECT_TRUE(StoredPreferences(*defaults).hasLaunchedPreviously());
    }
    // The registry is shared by the whole process, and later tests would otherwise run with the
    // app's protocol still registered.
    platform::UrlProtocol::unregisterClass<svk::UrlProtocol>();
}
