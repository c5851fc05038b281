// The session token against a keyring that stops handing out its items while the app runs, or is
// started again under it, and a sign-out the keyring cannot carry out: a session bus and a gnome-keyring of this test's own
// (OwnKeyring), the app's side a program of its own (DeviceIdentityChild.cpp) on that bus.
#include <OwnKeyring.h>

#include <QProcess>
#include <QScopeGuard>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace sessionkeyringtest {

using testsupport::OwnKeyring;

namespace {

const QString kChild = QStringLiteral(DEVICE_IDENTITY_CHILD);

std::string lineOf(QProcess &child, int milliseconds)
{
    if (!QTest::qWaitFor([&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }, milliseconds)
        || !child.canReadLine())
        return "(no line; standard error: " + child.readAllStandardError().toStdString() + ")";
    return QString::fromUtf8(child.readLine()).trimmed().toStdString();
}

} // namespace

// Signed in, then the keyring's collection is locked (a desktop's lock, an unlock prompt nobody
// answers): the process goes on with the token it stored, and it knows so without asking the
// keychain. A sign-out then holds although the keychain could not delete the token: in the process,
// in a start while the collection is still locked, and once it is open again, when the token goes.
TEST(SessionOnAKeyring, ATokenTheKeyringStopsHandingOutIsKeptAndASignOutHolds)
{
    OwnKeyring keyring;
    ASSERT_TRUE(keyring.started());

    QProcess child;
    keyring.start(child, kChild,
                  {QStringLiteral("store-token"), QStringLiteral("token"), QStringLiteral("wait"), QStringLiteral("token"),
                   QStringLiteral("known"), QStringLiteral("clear"), QStringLiteral("token"), QStringLiteral("known")});
    ASSERT_EQ(lineOf(child, 30000), "present");
    ASSERT_EQ(lineOf(child, 30000), "waiting");
    ASSERT_TRUE(keyring.lockDefaultCollection());
    child.write("\n");
    // Before, the locked keyring's "cannot be read" was "signed out".
    EXPECT_EQ(lineOf(child, 30000), "present") << "the locked keyring signed the customer out";
    EXPECT_EQ(lineOf(child, 30000), "present");
    EXPECT_EQ(lineOf(child, 40000), "absent") << "the sign-out did not hold in the process";
    EXPECT_EQ(lineOf(child, 30000), "absent");
    EXPECT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(30000));
    EXPECT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0) << child.readAllStandardError().toStdString();

    // The next start, the collection still locked, knows the sign-out; a start of a keyring that
    // answers carries it out (before, the token was found: the sign-out was lost).
    EXPECT_EQ(keyring.run(kChild, {QStringLiteral("token")}), QStringList{QStringLiteral("absent")});
    ASSERT_TRUE(keyring.restart());
    EXPECT_EQ(keyring.run(kChild, {QStringLiteral("token")}), QStringList{QStringLiteral("absent")});
    EXPECT_EQ(keyring.run(kChild, {QStringLiteral("known"), QStringLiteral("token")}),
              (QStringList{QStringLiteral("not known"), QStringLiteral("absent")}));
}

// Signed in (T1 kept), the collection locked, "Logg ut" (the deletion cannot be made: owed), and a
// new sign-in while still locked (its CSRF token and T2 not kept). The sign-in does not settle the
// sign-out: a start with the keyring open is signed out, never back in T1 (before, it read T1). In
// one process that sees the keyring open again, T2 takes T1's place in the keychain (before, T1
// stayed there, and the next start read it).
TEST(SessionOnAKeyring, ASignInNeverSettlesASignOutTheKeyringStillOwes)
{
    OwnKeyring keyring;
    ASSERT_TRUE(keyring.started());
    const QStringList signOutThenSignIn = {QStringLiteral("clear"), QStringLiteral("store-csrf"), QStringLiteral("store-token=T2"),
                                           QStringLiteral("token-text")};

    QProcess child;
    keyring.start(child, kChild, QStringList{QStringLiteral("store-token=T1"), QStringLiteral("wait")} + signOutThenSignIn);
    ASSERT_EQ(lineOf(child, 30000), "waiting");
    ASSERT_TRUE(keyring.lockDefaultCollection());
    child.write("\n");
    EXPECT_EQ(lineOf(child, 60000), "T2") << "the sign-in did not hold in its process";
    EXPECT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(30000));
    EXPECT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0) << child.readAllStandardError().toStdString();
    ASSERT_TRUE(keyring.restart());
    EXPECT_EQ(keyring.run(kChild, {QStringLiteral("token-text")}), QStringList{QStringLiteral("none")})
        << "a start read the token the customer signed out of";

    // The same, and the keyring open again while the process runs.
    keyring.start(child, kChild,
                  QStringList{QStringLiteral("store-token=T1"), QStringLiteral("wait")} + signOutThenSignIn
                      + QStringList{QStringLiteral("wait"), QStringLiteral("token-text")});
    ASSERT_EQ(lineOf(child, 30000), "waiting");
    ASSERT_TRUE(keyring.lockDefaultCollection());
    child.write("\n");
    EXPECT_EQ(lineOf(child, 60000), "T2");
    ASSERT_EQ(lineOf(child, 30000), "waiting");
    ASSERT_TRUE(keyring.unlockDefaultCollection());
    child.write("\n");
    EXPECT_EQ(lineOf(child, 60000), "T2");
    EXPECT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(30000));
    EXPECT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0) << child.readAllStandardError().toStdString();
    EXPECT_EQ(keyring.run(kChild, {QStringLiteral("token-text")}), QStringList{QStringLiteral("T2")})
        << "the keychain kept the token the customer signed out of";
}

// "Logg ut" while the keyring does not answer (a hung daemon), and the window closed at once, while
// the sign-out waits for it: the next start, the keyring answering again, is signed out (before,
// the app ended noting nothing owed, and the next start was signed in).
TEST(SessionOnAKeyring, ASignOutHoldsWhenTheWindowClosesWhileTheKeyringDoesNotAnswer)
{
    OwnKeyring keyring;
    ASSERT_TRUE(keyring.started());
    QProcess child;
    keyring.start(child, kChild,
                  {QStringLiteral("store-token"), QStringLiteral("ask-session"), QStringLiteral("wait"),
                   QStringLiteral("sign-out-and-close")});
    const std::string device = lineOf(child, 30000);
    ASSERT_EQ(lineOf(child, 30000), "waiting");
    ASSERT_TRUE(keyring.pause(true)) << keyring.howTheKeyringEnded();
    child.write("\n");
    const bool ended = child.state() == QProcess::NotRunning || child.waitForFinished(30000);
    ASSERT_TRUE(keyring.pause(false)) << keyring.howTheKeyringEnded();
    if (!ended) {
        child.kill();
        child.waitForFinished(10000);
    }
    ASSERT_TRUE(ended) << "the app's end waited for the keyring";
    EXPECT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
        << (child.exitStatus() == QProcess::NormalExit ? "exit status " : "crashed, signal ") << child.exitCode() << "\n"
        << child.readAllStandardError().toStdString();
    EXPECT_EQ(keyring.run(kChild, {QStringLiteral("token")}), QStringList{QStringLiteral("absent")})
        << "the sign-out was lost with the window";
    EXPECT_EQ(keyring.run(kChild, {QStringLiteral("owed-removals")}), QStringList{QString::fromStdString(device)})
        << "the registration's removal was lost with the window";
}

// A start whose keyring is locked, with a token stored and nothing known of it: the token is not
// known, which is not "signed out".
TEST(SessionOnAKeyring, ATokenALockedKeyringHoldsIsNotKnownRatherThanAbsent)
{
    OwnKeyring keyring;
    ASSERT_TRUE(keyring.started());
    ASSERT_EQ(keyring.run(kChild, {QStringLiteral("store-token")}), QStringList{});
    ASSERT_TRUE(keyring.lockDefaultCollection());
    EXPECT_EQ(keyring.run(kChild, {QStringLiteral("token"), QStringLiteral("known")}),
              (QStringList{QStringLiteral("not known"), QStringLiteral("not known")}));
}

// Signed in, then the keyring stops answering (a hung daemon): usage tracking's parameters, drawn on
// the main thread as the window is activated, come at once and say signed in (before, the main
// thread waited for the keychain's time limit, 15 s, and then said signed out).
TEST(SessionOnAKeyring, UsageTrackingNeverWaitsForAKeyringThatDoesNotAnswer)
{
    OwnKeyring keyring;
    ASSERT_TRUE(keyring.started());
    QProcess child;
    keyring.start(child, kChild, {QStringLiteral("store-token"), QStringLiteral("wait"), QStringLiteral("tracked")});
    ASSERT_EQ(lineOf(child, 30000), "waiting");
    ASSERT_TRUE(keyring.pause(true)) << keyring.howTheKeyringEnded();
    child.write("\n");
    EXPECT_EQ(lineOf(child, 5000), "wa_sta=1") << "the parameters waited for the keyring";
    const bool ended = child.state() == QProcess::NotRunning || child.waitForFinished(30000);
    ASSERT_TRUE(keyring.pause(false)) << keyring.howTheKeyringEnded();
    EXPECT_TRUE(ended);
    if (!ended) {
        child.kill();
        child.waitForFinished(10000);
    }
}

// A sign-out the locked keyring cannot carry out, then a sign-in whose CSRF token the still locked
// keyring refuses and whose token it keeps, the collection open again by then; the process ends
// without reading the CSRF token again. Only the CSRF token's deletion is still owed: the next start
// keeps the token (before, one note stood for both items, and the next start deleted the token the
// keychain had confirmed: signed out, the registration left with nobody owing its removal).
TEST(SessionOnAKeyring, AnOwedDeletionOfOneItemNeverTakesAnotherKeptSince)
{
    OwnKeyring keyring;
    ASSERT_TRUE(keyring.started());
    QProcess child;
    keyring.start(child, kChild,
                  {QStringLiteral("store-token=T1"), QStringLiteral("wait"), QStringLiteral("clear"), QStringLiteral("store-csrf"),
                   QStringLiteral("wait"), QStringLiteral("store-token=T2"), QStringLiteral("stored-token")});
    ASSERT_EQ(lineOf(child, 30000), "waiting");
    ASSERT_TRUE(keyring.lockDefaultCollection());
    child.write("\n");
    ASSERT_EQ(lineOf(child, 60000), "waiting");
    ASSERT_TRUE(keyring.unlockDefaultCollection());
    child.write("\n");
    ASSERT_EQ(lineOf(child, 30000), "found") << "the keychain did not keep the sign-in's token";
    EXPECT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(30000));
    EXPECT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0) << child.readAllStandardError().toStdString();
    EXPECT_EQ(keyring.run(kChild, {QStringLiteral("token-text")}), QStringList{QStringLiteral("T2")})
        << "the next start deleted the token the keychain kept";
}

// The keyring's daemon ended and started again (on its files, unlocked) under the running app: a
// sign-in after that is written to the new one, and one made while no keyring was on the bus is
// written once one is back; the next start finds that token (before, the keychain library kept
// its connection to the daemon that went, every later write failed, and the next start found the
// token of before).
TEST(SessionOnAKeyring, AKeyringStartedAgainUnderTheAppKeepsTheSessionsToken)
{
    OwnKeyring keyring;
    ASSERT_TRUE(keyring.started());
    QProcess child;
    keyring.start(child, kChild,
                  {QStringLiteral("store-token=T1"), QStringLiteral("wait"), QStringLiteral("store-token=T2"),
                   QStringLiteral("until-token=T2"), QStringLiteral("wait"), QStringLiteral("store-token=T3"),
                   QStringLiteral("token-text"), QStringLiteral("until-token=T3")});
    const auto ended = qScopeGuard([&] {
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(10000);
        }
    });
    ASSERT_EQ(lineOf(child, 30000), "waiting");
    ASSERT_TRUE(keyring.restart());
    child.write("\n");
    EXPECT_EQ(lineOf(child, 40000), "kept") << "the sign-in after the keyring's restart was not written";
    ASSERT_EQ(lineOf(child, 30000), "waiting");
    ASSERT_TRUE(keyring.quit());
    child.write("\n");
    // The sign-in is made and read back while no keyring is on the bus.
    ASSERT_EQ(lineOf(child, 30000), "T3");
    ASSERT_TRUE(keyring.startAgain());
    EXPECT_EQ(lineOf(child, 40000), "kept") << "the sign-in made while the keyring was away was not written once it was back";
    EXPECT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(30000));
    EXPECT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0) << child.readAllStandardError().toStdString();
    EXPECT_EQ(keyring.run(kChild, {QStringLiteral("token-text")}), QStringList{QStringLiteral("T3")});
}

} // namespace sessionkeyringtest
