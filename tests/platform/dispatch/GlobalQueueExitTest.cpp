// The global queues once the process's pool has gone: a post returns at once and its work is
// dropped, never run.
#include <QProcess>

#include <gtest/gtest.h>

TEST(GlobalQueue, WorkPostedAfterThePoolHasGoneIsDroppedAndThePostReturns)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(GLOBAL_QUEUE_EXIT_CHILD), {});
    ASSERT_TRUE(child.waitForStarted(10000)) << child.errorString().toStdString();
    const bool ended = child.waitForFinished(60000);
    if (!ended) {
        child.kill();
        child.waitForFinished(10000);
    }
    ASSERT_TRUE(ended) << "a post blocked";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_EQ(child.readAllStandardOutput().toStdString(), "posted after the application\nposted in the exit handlers\n");
}
