// Token stores and device identity against the real keychain (scripts/test runs a gnome-keyring).
#include <app/session/CurrentDevice.h>
#include <app/session/KeychainManager.h>
#include <app/session/KnownSessionItems.h>
#include <app/session/StoredPreferences.h>
#include <app/session/TokenStore.h>

#include <platform/defaults/UserDefaults.h>
#include <platform/keychain/KeychainSecretStore.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <QtPrinters.h>
#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <optional>
#include <thread>

using namespace svk;

class KeychainStores : public ::testing::Test {
protected:
    void SetUp() override { KeychainManager::sharedManager().clear(); }
    void TearDown() override { KeychainManager::sharedManager().clear(); }
};

TEST_F(KeychainStores, TokensRoundTripAndEmptyReadsAsNone)
{
    EXPECT_FALSE(TokenStore::getToken());
    TokenStore::storeToken("tok-æøå");
    CsrfTokenStore::storeCsrfToken("csrf-1");
    EXPECT_EQ(TokenStore::getToken(), QStringLiteral("tok-æøå"));
    EXPECT_EQ(CsrfTokenStore::getCsrfToken(), QStringLiteral("csrf-1"));

    TokenStore::storeToken("");
    EXPECT_FALSE(TokenStore::getToken());
    EXPECT_TRUE(KeychainManager::sharedManager().text("token").has_value()); // the item is there, empty
}

TEST_F(KeychainStores, DeletingEitherTokenClearsEveryItem)
{
    for (auto deleteOne : {&TokenStore::deleteToken, &CsrfTokenStore::deleteCsrfToken}) {
        TokenStore::storeToken("t");
        CsrfTokenStore::storeCsrfToken("c");
        const QString device = CurrentDevice::getCurrentDeviceUUID();
        deleteOne();
        EXPECT_FALSE(TokenStore::getToken());
        EXPECT_FALSE(CsrfTokenStore::getCsrfToken());
        EXPECT_FALSE(KeychainManager::sharedManager().text("devid"));
        // The next use stores the same vendor identifier again.
        EXPECT_EQ(CurrentDevice::getCurrentDeviceUUID(), device);
    }
}

TEST_F(KeychainStores, DeviceIdentifier)
{
    const QString made = CurrentDevice::getCurrentDeviceUUID();
    EXPECT_FALSE(QUuid::fromString(made).isNull());
    EXPECT_EQ(made.size(), 36);
    EXPECT_EQ(KeychainManager::sharedManager().text("devid"), made);
    EXPECT_EQ(CurrentDevice::getCurrentDeviceUUID(), made);

    // A stored value is used as it stands, UUID or not.
    KeychainManager::sharedManager().setText("ikke-en-uuid", "devid");
    EXPECT_EQ(CurrentDevice::getCurrentDeviceUUID(), QStringLiteral("ikke-en-uuid"));

    // Bytes that are not UTF-8 are replaced by the vendor identifier.
    KeychainManager::sharedManager().setData(QByteArray("\xff\xfe", 2), "devid");
    EXPECT_EQ(CurrentDevice::getCurrentDeviceUUID(), CurrentDevice::identifierForVendor());
    EXPECT_EQ(KeychainManager::sharedManager().text("devid"), CurrentDevice::identifierForVendor());
}

// A read that carries out an owed deletion (a sign-out an earlier process could not finish) while
// another thread stores the session token, both let go at once: the keychain ends with the token
// written, every time (before, the deletion, made from what the read saw before the write, took the
// token written meanwhile while the process counted it kept, and the next read found none).
TEST(KnownSessionItemsOnTheKeychain, AnOwedDeletionNeverTakesAWriteMadeMeanwhile)
{
    platform::KeychainSecretStore keychain(QStringLiteral("svk-owed-deletion-%1").arg(QCoreApplication::applicationPid()),
                                           {QStringLiteral("token"), QStringLiteral("csrf-token")});
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    platform::UserDefaults defaults(folder.filePath(QStringLiteral("UserDefaults.ini")));
    const QString token = QStringLiteral("token");
    int lost = 0;
    constexpr int rounds = 30;
    for (int round = 0; round < rounds; ++round) {
        // The token signed out of is still in the keychain, its deletion owed.
        ASSERT_EQ(keychain.setText(QStringLiteral("signed out of"), token), platform::SecretStore::Outcome::Done);
        StoredPreferences(defaults).setSessionItemsDeletionOwed({token, QStringLiteral("csrf-token")});
        KnownSessionItems items(keychain, defaults);
        std::latch start(2);
        bool kept = false;
        std::thread reader([&] {
            start.arrive_and_wait();
            items.read(token);
        });
        std::thread writer([&] {
            start.arrive_and_wait();
            kept = items.write(token, QStringLiteral("new"));
        });
        reader.join();
        writer.join();
        ASSERT_TRUE(kept);
        if (keychain.text(token) != QStringLiteral("new"))
            ++lost;
        EXPECT_EQ(items.read(token), QStringLiteral("new"));
    }
    EXPECT_EQ(lost, 0) << "of " << rounds << " rounds, the owed deletion took the token written meanwhile";
    // The token's deletion is settled by the write the keychain kept. The other item's stays owed
    // when the write came first (no read of the token found a change to make again), until it is
    // read itself.
    EXPECT_FALSE(StoredPreferences(defaults).sessionItemsDeletionOwed({token}).contains(token));
    keychain.clear();
}

// The deletions a start finds noted owed are carried out at its first reads, and only those: an
// earlier version's note, one flag, stands for both items; a note made item by item deletes only the
// items it names, and the others are read as the keychain holds them.
TEST(KnownSessionItemsOnTheKeychain, AStartDeletesTheItemsNotedOwedAndNoOthers)
{
    platform::KeychainSecretStore keychain(QStringLiteral("svk-noted-deletion-%1").arg(QCoreApplication::applicationPid()),
                                           {QStringLiteral("token"), QStringLiteral("csrf-token")});
    const QString token = QStringLiteral("token");
    const QString csrf = QStringLiteral("csrf-token");
    struct Case {
        const char *name;
        std::function<void(const QString &iniFile)> note;
        std::optional<QString> token;
        std::optional<QString> csrf;
    };
    const Case cases[] = {
        {"an earlier version's flag",
         [](const QString &iniFile) {
             QFile file(iniFile);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("[General]\nsessionItemsDeletionOwed=true\n");
         },
         std::nullopt, std::nullopt},
        {"the CSRF token's alone",
         [csrf](const QString &iniFile) {
             platform::UserDefaults defaults(iniFile);
             StoredPreferences(defaults).setSessionItemsDeletionOwed({csrf});
         },
         QStringLiteral("kept"), std::nullopt},
        {"none", [](const QString &) {}, QStringLiteral("kept"), QStringLiteral("csrf")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString iniFile = folder.filePath(QStringLiteral("UserDefaults.ini"));
        ASSERT_EQ(keychain.setText(QStringLiteral("kept"), token), platform::SecretStore::Outcome::Done);
        ASSERT_EQ(keychain.setText(QStringLiteral("csrf"), csrf), platform::SecretStore::Outcome::Done);
        test.note(iniFile);
        platform::UserDefaults defaults(iniFile);
        KnownSessionItems items(keychain, defaults);
        EXPECT_EQ(items.read(token), test.token);
        EXPECT_EQ(items.read(csrf), test.csrf);
        EXPECT_EQ(keychain.text(token), test.token);
        EXPECT_EQ(keychain.text(csrf), test.csrf);
        EXPECT_TRUE(StoredPreferences(defaults).sessionItemsDeletionOwed({token, csrf}).isEmpty());
    }
    keychain.clear();
}
