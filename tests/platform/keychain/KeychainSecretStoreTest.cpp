#include <platform/keychain/KeychainSecretStore.h>

#include <QtPrinters.h>

#include <QUuid>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using platform::KeychainSecretStore;
using Outcome = platform::SecretStore::Outcome;
using ReadError = platform::SecretStore::ReadError;

namespace {

// A service of its own for every test, so that runs never see each other's items.
QString freshService()
{
    return QStringLiteral("svk-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

TEST(KeychainSecretStore, TextRoundTripsAndOverwrites)
{
    KeychainSecretStore store(freshService(), {});
    // An item that is not there is told from one that cannot be read.
    ReadError error = ReadError::Unreadable;
    EXPECT_FALSE(store.text(QStringLiteral("token"), &error).has_value());
    EXPECT_EQ(error, ReadError::NotFound);
    error = ReadError::Unreadable;
    EXPECT_FALSE(store.data(QStringLiteral("token"), &error).has_value());
    EXPECT_EQ(error, ReadError::NotFound);

    ASSERT_EQ(store.setText(QStringLiteral("s3cr3t-æøå"), QStringLiteral("token")), Outcome::Done);
    EXPECT_EQ(store.text(QStringLiteral("token")), QStringLiteral("s3cr3t-æøå"));
    EXPECT_EQ(store.data(QStringLiteral("token")), QByteArray("s3cr3t-\xc3\xa6\xc3\xb8\xc3\xa5"));

    ASSERT_EQ(store.setText(QStringLiteral("ny"), QStringLiteral("token")), Outcome::Done);
    EXPECT_EQ(store.text(QStringLiteral("token")), QStringLiteral("ny"));

    // An empty value is an item all the same.
    ASSERT_EQ(store.setText(QString(), QStringLiteral("token")), Outcome::Done);
    EXPECT_EQ(store.text(QStringLiteral("token")), QString());
}

TEST(KeychainSecretStore, BytesThatAreNotUtf8ReadAsNoText)
{
    KeychainSecretStore store(freshService(), {});
    ASSERT_EQ(store.setData(QByteArray("\xff\xfe\x00", 3), QStringLiteral("devid")), Outcome::Done);
    EXPECT_EQ(store.data(QStringLiteral("devid")), QByteArray("\xff\xfe\x00", 3));
    ReadError error = ReadError::NotFound;
    EXPECT_FALSE(store.text(QStringLiteral("devid"), &error).has_value());
    EXPECT_EQ(error, ReadError::NotText);

    // Text written over the bytes reads back as text (one data type per key).
    ASSERT_EQ(store.setText(QStringLiteral("abc"), QStringLiteral("devid")), Outcome::Done);
    EXPECT_EQ(store.text(QStringLiteral("devid")), QStringLiteral("abc"));
}

TEST(KeychainSecretStore, RemoveAndClearReachOnlyThisService)
{
    const QString service = freshService();
    KeychainSecretStore writer(service, {});
    KeychainSecretStore owner(service, {QStringLiteral("token"), QStringLiteral("csrf-token")});
    KeychainSecretStore neighbour(freshService(), {});

    owner.setText(QStringLiteral("t"), QStringLiteral("token"));
    owner.setText(QStringLiteral("c"), QStringLiteral("csrf-token"));
    writer.setText(QStringLiteral("d"), QStringLiteral("devid")); // written by another store instance
    neighbour.setText(QStringLiteral("n"), QStringLiteral("token"));

    EXPECT_EQ(owner.remove(QStringLiteral("csrf-token")), Outcome::Done);
    EXPECT_FALSE(owner.text(QStringLiteral("csrf-token")).has_value());
    EXPECT_EQ(owner.remove(QStringLiteral("csrf-token")), Outcome::Done); // already gone is fine

    EXPECT_EQ(owner.clear(), Outcome::Done);
    EXPECT_FALSE(owner.text(QStringLiteral("token")).has_value());
    EXPECT_FALSE(owner.text(QStringLiteral("devid")).has_value());
    EXPECT_EQ(neighbour.text(QStringLiteral("token")), QStringLiteral("n"));
    neighbour.clear();
}

// A start prepares the keychain with a read nobody waits for; what the store holds and answers
// stays as it is, whether the item is there or not.
TEST(KeychainSecretStore, PreparingChangesNoAnswer)
{
    KeychainSecretStore store(freshService(), {});
    store.prepare(QStringLiteral("token"));
    EXPECT_FALSE(store.text(QStringLiteral("token")).has_value());

    store.prepare(QStringLiteral("token"));
    ASSERT_EQ(store.setText(QStringLiteral("t1"), QStringLiteral("token")), Outcome::Done);
    EXPECT_EQ(store.text(QStringLiteral("token")), QStringLiteral("t1"));

    store.prepare(QStringLiteral("token"));
    ASSERT_EQ(store.setText(QStringLiteral("t2"), QStringLiteral("token")), Outcome::Done);
    store.prepare(QStringLiteral("token"));
    EXPECT_EQ(store.text(QStringLiteral("token")), QStringLiteral("t2"));
    EXPECT_EQ(store.clear(), Outcome::Done);
    EXPECT_FALSE(store.text(QStringLiteral("token")).has_value());
}

TEST(KeychainSecretStore, CallsFromManyThreadsAreSafe)
{
    KeychainSecretStore store(freshService(), {});
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&store, i]() {
            const QString key = QStringLiteral("k%1").arg(i);
            store.setText(QString::number(i), key);
            EXPECT_EQ(store.text(key), QString::number(i));
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(store.clear(), Outcome::Done);
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(store.text(QStringLiteral("k%1").arg(i)).has_value());
}
