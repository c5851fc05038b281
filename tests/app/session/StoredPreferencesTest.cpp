/*
 * Checks what the stored preferences give back, for a store with nothing in it, for values written
 * through their own setters, and for malformed data placed under their key. Each test builds its
 * own store on an ini file in a temporary directory, so nothing carries over between tests.
 * Writing to the defaults beneath the preferences lets a test see the stored form and put in
 * values the setters would not write.
 */
#include <app/session/StoredPreferences.h>

#include <platform/defaults/UserDefaults.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using svk::StoredPreferences;
using svk::UserModel;

namespace {
// The order of the members matters: each is built from the one before it, and destruction runs in
// reverse, so the directory goes last.
struct Fixture {
    QTemporaryDir dir;
    platform::UserDefaults defaults{dir.filePath("defaults.ini")};
    StoredPreferences preferences{defaults};
};
} // namespace

TEST(StoredPreferences, EmptyStoreReadsAsAbsent)
{
    Fixture f;
    const UserModel user = f.preferences.getUserModel();
    EXPECT_TRUE(user.partref().isEmpty());
    EXPECT_TRUE(user.kundeForhold().isEmpty());
    EXPECT_FALSE(f.preferences.hasLaunchedPreviously());
    EXPECT_FALSE(f.preferences.hasDeletedOldPublicData());
    EXPECT_FALSE(f.preferences.hasStoredWebAppVersionNumberPreviously());
    // Tests whether a value is present: an empty text handed back would fail here.
    EXPECT_FALSE(f.preferences.getUniqueIdentifier());
    EXPECT_FALSE(f.preferences.currentDatabaseVersion());
    EXPECT_FALSE(f.preferences.getIntentionToOpenCardAfterLogin());
}

TEST(StoredPreferences, UserModelIsStoredAsTwoTexts)
{
    Fixture f;
    f.preferences.storeUserModel(UserModel("12345", "1;3"));
    const QVariantMap stored = *f.defaults.dictionaryForKey("userModel");
    EXPECT_EQ(stored, (QVariantMap{{"partref", "12345"}, {"kundeForhold", "1;3"}}));
    EXPECT_EQ(f.preferences.getUserModel(), UserModel("12345", "1;3"));

    // Malformed values read as the empty user.
    f.defaults.setDictionary({{"partref", "1"}}, "userModel");
    EXPECT_EQ(f.preferences.getUserModel(), UserModel("", ""));
    f.defaults.setDictionary({{"partref", 7}, {"kundeForhold", "1"}}, "userModel");
    // One bad entry spoils the whole user: the valid "1" for kundeForhold is dropped along with
    // the number 7.
    EXPECT_EQ(f.preferences.getUserModel(), UserModel("", ""));
    f.defaults.setString("tekst", "userModel");
    EXPECT_EQ(f.preferences.getUserModel(), UserModel("", ""));
}

TEST(StoredPreferences, MarkersVersionsAndIntention)
{
    Fixture f;
    f.preferences.setHasLaunchedPreviously();
    f.preferences.setHasDeletedOldPublicData();
    EXPECT_TRUE(f.preferences.hasLaunchedPreviously());
    EXPECT_TRUE(f.preferences.hasDeletedOldPublicData());

    // The short version of the bundle, not the build number.
    f.preferences.setCurrentDatabaseVersion();
    EXPECT_EQ(f.preferences.currentDatabaseVersion(), QStringLiteral("1.0.0"));

    f.preferences.storeUniqueIdentifier("aB3dE9");
    EXPECT_EQ(f.preferences.getUniqueIdentifier(), QStringLiteral("aB3dE9"));
    f.preferences.storeWebAppVersionNumberToUserDefaults("2.1.0");
    EXPECT_TRUE(f.preferences.hasStoredWebAppVersionNumberPreviously());

    const QUrl card("https://www.solvarkin.test/ip-web/reisekort/?id=1");
    f.preferences.setIntentionToOpenCardAfterLogin(card);
    EXPECT_EQ(f.preferences.getIntentionToOpenCardAfterLogin(), card);
    // Read a second time because reading must not use the intention up; it stays until it is
    // cleared.
    EXPECT_EQ(f.preferences.getIntentionToOpenCardAfterLogin(), card);
    f.preferences.clearIntentionToOpenCardAfterLogin();
    EXPECT_FALSE(f.preferences.getIntentionToOpenCardAfterLogin());
}
