// The application's end against keychain calls (KeychainExitChild.cpp): a call under way when the
// application goes is answered at once, without a failure that a write's caller could act on, and
// a call made after that is refused at once. So is every call once the keychain has left one
// without an answer.
#include <OwnKeyring.h>

#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct Ended {
    bool ended = false;
    int exitCode = -1;
    std::string output;
    qint64 milliseconds = 0;
};

Ended runChild(const QString &which)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(QStringLiteral(KEYCHAIN_EXIT_CHILD), {which});
    Ended result;
    if (!child.waitForStarted(10000))
        return result;
    result.ended = child.waitForFinished(60000);
    if (!result.ended) {
        child.kill();
        child.waitForFinished(10000);
    }
    result.milliseconds = clock.elapsed();
    result.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    result.output = child.readAllStandardOutput().toStdString();
    return result;
}

// The child ran the case to its end at once, with the answers it printed.
void expectAnsweredAtOnce(const char *which, const char *output)
{
    SCOPED_TRACE(which);
    const Ended child = runChild(QString::fromLatin1(which));
    ASSERT_TRUE(child.ended);
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(child.output, output);
    EXPECT_LT(child.milliseconds, 10000);
}

} // namespace

// The keychain's own time limit, 15 s, is what the end would wait for without its answer. The
// keychain thread ends with the application object, before the exit handlers destroy the session
// bus's connection that its jobs use (before, it was ended by its own static, after that).
TEST(KeychainSecretStore, ACallUnderWayWhenTheApplicationGoesIsAnsweredAtOnce)
{
    const struct {
        const char *which;
        const char *output;
    } cases[] = {
        // A read not answered says that the item may be there.
        {"read-in-flight", "read: unreadable\n"},
        // Posted to the keychain before the end, a write or a removal may yet be done.
        {"write-in-flight", "write: unknown\n"},
        {"remove-in-flight", "remove: unknown\n"},
    };
    for (const auto &expected : cases)
        expectAnsweredAtOnce(expected.which, expected.output);
}

// Without an application object no keychain job can end: before the first one and once it has
// begun to go, every call is refused at once, preparing included.
TEST(KeychainSecretStore, ACallWithoutTheApplicationObjectIsRefusedAtOnce)
{
    // Nothing was posted, so nothing was done.
    const char *const refused = "prepare: refused\nread: unreadable\nwrite: failed\nremove: failed\n";
    for (const char *which : {"after-the-end", "before-the-application"})
        expectAnsweredAtOnce(which, refused);
}

// A keychain that takes the connection and never answers costs the first call its time limit, and
// no call after it a wait: each is refused at once, without a job that could be done later.
TEST(KeychainSecretStore, AKeychainThatLeftACallUnansweredIsNotWaitedForAgain)
{
    const Ended child = runChild(QStringLiteral("after-no-answer"));
    ASSERT_TRUE(child.ended);
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(child.output,
              "first read: unreadable\nprepare: refused\nread: unreadable\nwrite: failed\nremove: failed\n");
    // One time limit (15 s), not one a call.
    EXPECT_LT(child.milliseconds, 25000);
}

// A termination signal shortens a wait for the keychain; it does not stop the work of a keychain that
// answers: the app's end still reads, writes and removes (before, every call after the signal
// stopped waiting at once and the keychain was taken as silent for the rest of the process).
TEST(KeychainSecretStore, AfterATerminationSignalAKeychainThatAnswersStillDoesItsWork)
{
    const Ended child = runChild(QStringLiteral("after-a-signal"));
    ASSERT_TRUE(child.ended);
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(child.output, "write: done\nread: answered\nremove: done\nread: not found\n");
}

// A keychain thread held by a job when the application goes is waited for once, a short while,
// and then left to end with the process (before, its static waited for it for ever).
TEST(KeychainSecretStore, AKeychainThreadThatDoesNotEndIsWaitedForOnce)
{
    const Ended child = runChild(QStringLiteral("held-at-the-end"));
    ASSERT_TRUE(child.ended) << "the program's end waited for the keychain thread";
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(child.output, "ended\n");
    EXPECT_LT(child.milliseconds, 10000);
}

// After a signal, a keychain that does not answer costs the end one short grace, and no later call a
// wait; the calls are not refused as a silent keychain's are: a write may yet be done.
TEST(KeychainSecretStore, AfterATerminationSignalAKeychainThatDoesNotAnswerCostsOneGrace)
{
    const Ended child = runChild(QStringLiteral("signal-no-answer"));
    ASSERT_TRUE(child.ended);
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(child.output, "read: unreadable\nwrite: unknown\nread: unreadable\n");
    EXPECT_LT(child.milliseconds, 8000);
}

// The keychain library answers for an item of a locked collection as for one that is not there, and
// a removal of it as done; the store tells them apart: an item of a locked collection, or any item
// while the collection where new items go is locked, cannot be read, and is not absent, and its
// removal failed: the item is still there once the collection is open again.
TEST(KeychainSecretStore, AnItemOfALockedCollectionIsUnreadableNotAbsent)
{
    testsupport::OwnKeyring keyring;
    ASSERT_TRUE(keyring.started());
    const QString program = QStringLiteral(KEYCHAIN_EXIT_CHILD);
    ASSERT_EQ(keyring.run(program, {QStringLiteral("store")}), QStringList{QStringLiteral("write: done")});
    ASSERT_EQ(keyring.run(program, {QStringLiteral("read")}),
              (QStringList{QStringLiteral("read: answered"), QStringLiteral("read never written: not found")}));

    ASSERT_TRUE(keyring.lockDefaultCollection());
    EXPECT_EQ(keyring.run(program, {QStringLiteral("read")}),
              (QStringList{QStringLiteral("read: unreadable"), QStringLiteral("read never written: unreadable")}));
    EXPECT_EQ(keyring.run(program, {QStringLiteral("remove")}), QStringList{QStringLiteral("remove: failed")});

    ASSERT_TRUE(keyring.restart());
    EXPECT_EQ(keyring.run(program, {QStringLiteral("read")}),
              (QStringList{QStringLiteral("read: answered"), QStringLiteral("read never written: not found")}));
    EXPECT_EQ(keyring.run(program, {QStringLiteral("remove")}), QStringList{QStringLiteral("remove: done")});
}
