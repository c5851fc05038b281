// Token stores and device identity against the real keychain (scripts/test runs a gnome-keyring).
#include <app/session/CurrentDevice.h>
#include <app/session/KeychainManager.h>
#include <app/session/TokenStore.h>

#include <QUuid>

#include <gtest/gtest.h>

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
