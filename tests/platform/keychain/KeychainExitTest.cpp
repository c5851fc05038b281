// The application's end does not wait for a keychain read that can no longer be answered.
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

TEST(KeychainSecretStore, AReadAtTheApplicationsEndFailsAtOnceInsteadOfHoldingTheEnd)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(QStringLiteral(KEYCHAIN_EXIT_CHILD), {});
    ASSERT_TRUE(child.waitForStarted(10000)) << child.errorString().toStdString();
    const bool ended = child.waitForFinished(60000);
    if (!ended) {
        child.kill();
        child.waitForFinished(10000);
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_EQ(child.readAllStandardOutput().toStdString(), "read at the application's end: failed\n");
    // The keychain's own time limit, 15 s, is what the end waited for before.
    EXPECT_LT(clock.elapsed(), 10000);
}
