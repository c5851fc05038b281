// The app's own exit() ends the process at once with the status asked for, also while another
// thread holds a standard stream (a log line blocked on a full pipe): it waits for no other thread.
#include <QProcess>

#include <gtest/gtest.h>

TEST(ProgramExit, EndsAtOnceWhileAnotherThreadHoldsTheStandardOutput)
{
    QProcess program;
    program.start(QStringLiteral(EXIT_WHILE_OUTPUT_HELD), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    const bool ended = program.waitForFinished(30000);
    if (!ended) {
        program.kill();
        program.waitForFinished(10000);
    }
    ASSERT_TRUE(ended) << "exit() waited for the thread that holds the standard output";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 3);
}
