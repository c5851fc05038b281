// Termination signals against a child program (TerminationSignalsChild.cpp): the first quits the
// application's event loop, so that its end runs; any second one ends the process.
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Reads the child's output until `line` has come (or the child has gone).
bool waitForLine(QProcess &child, const QByteArray &line)
{
    QByteArray seen;
    for (;;) {
        while (child.canReadLine()) {
            seen = child.readLine().trimmed();
            if (seen == line)
                return true;
        }
        if (!child.waitForReadyRead(30000))
            return false;
    }
}

struct Child {
    QProcess process;

    // `ignored`: a signal the child is started ignoring, as `nohup` starts it with SIGHUP.
    explicit Child(int ignored = 0)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (ignored != 0)
            process.setChildProcessModifier([ignored] { ::signal(ignored, SIG_IGN); });
        process.start(QStringLiteral(TERMINATION_SIGNALS_CHILD), {});
    }
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    void send(int signal) const { ::kill(pid_t(process.processId()), signal); }
};

const char *nameOf(int signal)
{
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    case SIGINT:
        return "SIGINT";
    }
    return "?";
}

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

} // namespace

// One signal: the application's own end runs and the program ends as it chooses.
TEST(TerminationSignals, TheFirstQuitsTheEventLoopAndTheEndRuns)
{
    for (const int signal : kSignals) {
        SCOPED_TRACE(nameOf(signal));
        Child child;
        ASSERT_TRUE(waitForLine(child.process, "ready"));
        child.send(signal);
        ASSERT_TRUE(waitForLine(child.process, "ending"));
        child.process.closeWriteChannel();
        ASSERT_TRUE(waitForLine(child.process, "ended"));
        ASSERT_TRUE(child.process.waitForFinished(30000));
        EXPECT_EQ(child.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.process.exitCode(), 0);
    }
}

// A second signal while the end is under way, of whichever kind, ends the process as that signal
// does; the end is not waited for (its input is closed only after the signal was sent, which
// would let it finish).
TEST(TerminationSignals, ASecondOfAnyKindEndsTheProcess)
{
    for (const int first : kSignals) {
        for (const int second : kSignals) {
            SCOPED_TRACE(std::string(nameOf(first)) + " then " + nameOf(second));
            Child child;
            ASSERT_TRUE(waitForLine(child.process, "ready"));
            child.send(first);
            ASSERT_TRUE(waitForLine(child.process, "ending"));
            child.send(second);
            child.process.closeWriteChannel();
            ASSERT_TRUE(child.process.waitForFinished(30000));
            EXPECT_EQ(child.process.exitStatus(), QProcess::CrashExit);
            // QProcess gives a child that a signal ended that signal's number as its exit code.
            EXPECT_EQ(child.process.exitCode(), second);
            EXPECT_FALSE(child.process.readAllStandardOutput().contains("ended"));
        }
    }
}

// A signal the program was started ignoring stays ignored: the next one, of another kind, is the
// first that quits (a handler put in the ignored one's place would have given the next one its
// default action).
TEST(TerminationSignals, OneStartedIgnoredStaysIgnored)
{
    for (const int ignored : kSignals) {
        const int next = ignored == SIGTERM ? SIGINT : SIGTERM;
        SCOPED_TRACE(std::string(nameOf(ignored)) + " ignored, then " + nameOf(next));
        Child child(ignored);
        ASSERT_TRUE(waitForLine(child.process, "ready"));
        child.send(ignored);
        child.send(next);
        ASSERT_TRUE(waitForLine(child.process, "ending"));
        child.process.closeWriteChannel();
        ASSERT_TRUE(waitForLine(child.process, "ended"));
        ASSERT_TRUE(child.process.waitForFinished(30000));
        EXPECT_EQ(child.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.process.exitCode(), 0);
    }
}
