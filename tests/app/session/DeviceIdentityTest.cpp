// The device identity against a keyring that keeps its items and will not hand them out, or does
// not answer at all: a session bus and a gnome-keyring of this test's own (OwnKeyring). The app's
// side runs as a program of its own (DeviceIdentityChild.cpp), one start per step, on that bus.
#include <OwnKeyring.h>

#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace deviceidentitytest {

using testsupport::OwnKeyring;

namespace {

const QString kChild = QStringLiteral(DEVICE_IDENTITY_CHILD);

// The next line the child prints within `milliseconds`; none when none came.
std::optional<QString> nextLine(QProcess &child, int milliseconds)
{
    if (!QTest::qWaitFor([&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }, milliseconds)
        || !child.canReadLine())
        return std::nullopt;
    return QString::fromUtf8(child.readLine()).trimmed();
}

// A line as gtest prints it (never an identifier: those are compared without printing them).
std::string shown(const std::optional<QString> &line)
{
    return line ? line->toStdString() : std::string("(no line)");
}

// Whether the child has ended, at most `milliseconds` from now.
bool ended(QProcess &child, int milliseconds)
{
    return child.state() == QProcess::NotRunning || child.waitForFinished(milliseconds);
}

// How the child ended and what it wrote on standard error, for a failed check.
std::string howItEnded(QProcess &child)
{
    if (child.state() != QProcess::NotRunning)
        return "still running";
    return (child.exitStatus() == QProcess::NormalExit ? "exit status " : "crashed, signal ") + std::to_string(child.exitCode())
        + "; standard error:\n" + child.readAllStandardError().toStdString();
}

// Ends a child that a failed check left running.
void stop(QProcess &child)
{
    if (child.state() == QProcess::NotRunning)
        return;
    child.kill();
    child.waitForFinished(10000);
}

// A first start that stores the device; its identifier.
QString storedDevice(const OwnKeyring &keyring)
{
    const QStringList first = keyring.run(kChild, {QStringLiteral("ask")});
    if (first.size() == 1 && !QUuid::fromString(first.first()).isNull())
        return first.first();
    // Says how the child failed (never an identifier: a child that printed one did not fail here).
    ADD_FAILURE() << "the first start stored no device: " << (first.size() == 1 ? first.first().toStdString() : "");
    return QString();
}

} // namespace

// The identifiers are compared without printing them: they stay out of every output.
TEST(DeviceIdentity, AKeychainThatCannotBeReadKeepsTheDeviceItHolds)
{
    OwnKeyring keyring;
    ASSERT_TRUE(keyring.started());

    // The first start stores the vendor identifier as the device.
    const QStringList first = keyring.run(kChild, {QStringLiteral("ask")});
    ASSERT_EQ(first.size(), 1);
    const QString device = first.first();
    ASSERT_FALSE(QUuid::fromString(device).isNull());

    // A start whose reads are refused uses an identifier of its own, the same on every call.
    ASSERT_TRUE(keyring.refuseReads(true));
    const QStringList unread = keyring.run(kChild, {QStringLiteral("ask"), QStringLiteral("ask")});
    ASSERT_EQ(unread.size(), 2);
    EXPECT_FALSE(QUuid::fromString(unread.first()).isNull());
    EXPECT_TRUE(unread.first() == unread.last()) << "two calls name two devices";
    // Else nothing was refused, and the test shows nothing.
    ASSERT_TRUE(unread.first() != device) << "the stored device was read";

    // Neither item was written over: "devid" still names the device, and once a sign-out has
    // cleared it, the vendor identifier names the same device again.
    ASSERT_TRUE(keyring.refuseReads(false));
    const QStringList later = keyring.run(kChild, {QStringLiteral("ask"), QStringLiteral("clear"), QStringLiteral("ask")});
    ASSERT_EQ(later.size(), 2);
    EXPECT_TRUE(later.first() == device) << "the stored device was written over";
    EXPECT_TRUE(later.last() == device) << "the stored vendor identifier was written over";
}

// After a sign-out (which removes "devid"), a start whose keyring refuses reads names the device by
// an identifier of its own and stores nothing: only the installation's identity is ever stored as
// the device (before, the process's own was stored, and named the device in every later start).
TEST(DeviceIdentity, ASignedOutStartThatCannotReadTheInstallationsIdentityStoresNoDevice)
{
    OwnKeyring keyring;
    ASSERT_TRUE(keyring.started());
    const QString device = storedDevice(keyring);
    ASSERT_FALSE(device.isEmpty());
    ASSERT_EQ(keyring.run(kChild, {QStringLiteral("clear"), QStringLiteral("read")}), QStringList{QStringLiteral("not found")});

    ASSERT_TRUE(keyring.refuseReads(true));
    const QStringList unread = keyring.run(kChild, {QStringLiteral("ask")});
    ASSERT_EQ(unread.size(), 1);
    ASSERT_TRUE(unread.first() != device) << "the installation's identity was read";

    ASSERT_TRUE(keyring.refuseReads(false));
    EXPECT_TRUE(keyring.run(kChild, {QStringLiteral("ask")}) == QStringList{device})
        << "the process's own identifier was stored as the device";
}

// A locked collection hands out none of its items, and the keychain library answers for one of them
// as for an absent item: the keychain says it cannot be read, and the device stays.
TEST(DeviceIdentity, ALockedKeyringIsUnreadableAndKeepsTheDevice)
{
    OwnKeyring keyring;
    ASSERT_TRUE(keyring.started());
    const QString device = storedDevice(keyring);
    ASSERT_FALSE(device.isEmpty());

    ASSERT_TRUE(keyring.lockDefaultCollection());
    const QStringList locked = keyring.run(kChild, {QStringLiteral("read"), QStringLiteral("ask"), QStringLiteral("ask")});
    ASSERT_EQ(locked.size(), 3);
    EXPECT_EQ(locked.at(0).toStdString(), "unreadable");
    EXPECT_TRUE(locked.at(1) == locked.at(2)) << "two calls name two devices";
    ASSERT_TRUE(locked.at(1) != device) << "the locked collection handed out the device";

    // Unlocked again (a new start of the keyring), both items still name the device.
    ASSERT_TRUE(keyring.restart());
    const QStringList later =
        keyring.run(kChild, {QStringLiteral("read"), QStringLiteral("ask"), QStringLiteral("clear"), QStringLiteral("ask")});
    ASSERT_EQ(later.size(), 3);
    EXPECT_EQ(later.at(0).toStdString(), "found");
    EXPECT_TRUE(later.at(1) == device) << "the stored device was written over";
    EXPECT_TRUE(later.at(2) == device) << "the stored vendor identifier was written over";

    // An item that is not there is still told apart, and the device is stored again.
    const QStringList signedOut = keyring.run(kChild, {QStringLiteral("clear"), QStringLiteral("read"), QStringLiteral("ask"),
                                               QStringLiteral("read")});
    ASSERT_EQ(signedOut.size(), 3);
    EXPECT_EQ(signedOut.at(0).toStdString(), "not found");
    EXPECT_TRUE(signedOut.at(1) == device) << "a sign-out named another device";
    EXPECT_EQ(signedOut.at(2).toStdString(), "found");
}

// A process that began while the keychain could not be read names the device by an identifier of
// its own; once the keychain answers, the stored identity is the device again, after a sign-out and
// in the next process too.
TEST(DeviceIdentity, OnceTheKeychainAnswersTheStoredDeviceIsTheDevice)
{
    OwnKeyring keyring;
    ASSERT_TRUE(keyring.started());
    const QString device = storedDevice(keyring);
    ASSERT_FALSE(device.isEmpty());

    ASSERT_TRUE(keyring.refuseReads(true));
    QProcess child;
    keyring.start(child, kChild, {QStringLiteral("ask"), QStringLiteral("wait"), QStringLiteral("ask"), QStringLiteral("clear"),
                          QStringLiteral("ask")});
    const std::optional<QString> own = nextLine(child, 40000);
    ASSERT_TRUE(own && *own != device) << "the stored device was read";
    ASSERT_EQ(shown(nextLine(child, 40000)), "waiting");
    ASSERT_TRUE(keyring.refuseReads(false));
    child.write("\n");
    const std::optional<QString> answered = nextLine(child, 40000);
    const std::optional<QString> signedOut = nextLine(child, 40000);
    ASSERT_TRUE(ended(child, 40000)) << howItEnded(child);
    EXPECT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0) << howItEnded(child);
    EXPECT_TRUE(answered == device) << "the keychain's device was not used once it answered";
    EXPECT_TRUE(signedOut == device) << "a sign-out stored the process's own identifier as the device";

    const QStringList next = keyring.run(kChild, {QStringLiteral("ask")});
    EXPECT_TRUE(next == QStringList({device})) << "the next process names another device";
    stop(child);
}

// A keyring that takes requests and answers none (its daemon stopped) costs the first read the
// keychain's time limit (15 s) and no later one: the reads after it are refused at once, and a
// termination signal ends a program that reads the keychain on its main thread at once, in that
// first wait too. Once the keyring answers again, so does the keychain, with the device it holds.
TEST(DeviceIdentity, AKeyringThatDoesNotAnswerCostsOneWait)
{
    OwnKeyring keyring;
    ASSERT_TRUE(keyring.started());
    const QString device = storedDevice(keyring);
    ASSERT_FALSE(device.isEmpty());
    ASSERT_TRUE(keyring.pause(true)) << keyring.howTheKeyringEnded();

    {
        // Signalled as its main thread begins the first wait (before, the end waited it out).
        QProcess child;
        keyring.start(child, kChild, {QStringLiteral("serve")});
        ASSERT_EQ(shown(nextLine(child, 5000)), "serving");
        child.terminate();
        EXPECT_TRUE(ended(child, 5000)) << "the program's end waited for the keychain's first answer";
        EXPECT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0) << howItEnded(child);
        stop(child);
    }

    const QStringList asks(6, QStringLiteral("ask"));
    {
        QProcess child;
        keyring.start(child, kChild, asks + QStringList{QStringLiteral("serve")});
        // The first waits for the keychain's time limit once (before, for "devid" and the vendor
        // identifier each).
        const std::optional<QString> own = nextLine(child, 25000);
        ASSERT_TRUE(own.has_value()) << "the first call waited more than once";
        EXPECT_TRUE(*own != device);
        // Every later one at once (before, the time limit twice each).
        for (int ask = 1; ask < asks.size(); ++ask)
            EXPECT_TRUE(nextLine(child, 5000) == own) << "call " << ask << " waited for the keychain";
        ASSERT_EQ(shown(nextLine(child, 5000)), "serving");
        child.terminate();
        EXPECT_TRUE(ended(child, 5000)) << "the program's end waited for the keychain";
        EXPECT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0) << howItEnded(child);
        stop(child);
    }

    QProcess child;
    keyring.start(child, kChild, {QStringLiteral("ask"), QStringLiteral("wait"), QStringLiteral("until-found"), QStringLiteral("ask")});
    ASSERT_TRUE(nextLine(child, 25000).has_value());
    ASSERT_EQ(shown(nextLine(child, 5000)), "waiting");
    ASSERT_TRUE(keyring.pause(false)) << keyring.howTheKeyringEnded();
    child.write("\n");
    EXPECT_EQ(shown(nextLine(child, 65000)), "found");
    EXPECT_TRUE(nextLine(child, 5000) == device) << "the keychain, answering again, did not name the device";
    EXPECT_TRUE(ended(child, 10000));
    stop(child);
}

} // namespace deviceidentitytest
