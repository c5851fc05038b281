// Termination signals against a child program (TerminationSignalsChild.cpp): the first quits the
// application's event loop, so that its end runs; signals of other kinds ask for the same end; a
// second one of the same kind ends the process.
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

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
    // `arguments`: {"question"} opens a question that refuses to close.
    explicit Child(int ignored = 0, const QStringList &arguments = {})
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (ignored != 0)
            process.setChildProcessModifier([ignored] { ::signal(ignored, SIG_IGN); });
        process.start(QStringLiteral(TERMINATION_SIGNALS_CHILD), arguments);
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
    case SIGCONT:
        return "SIGCONT";
    }
    return "?";
}

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

} // namespace

// One signal: the application's own end runs and the program ends as it chooses, also with a
// question open that refuses to close (a quit would wait for its answer).
TEST(TerminationSignals, TheFirstQuitsTheEventLoopAndTheEndRuns)
{
    for (const bool question : {false, true}) {
        for (const int signal : kSignals) {
            SCOPED_TRACE(std::string(nameOf(signal)) + (question ? " with a question open" : ""));
            Child child(0, question ? QStringList{QStringLiteral("question")} : QStringList{});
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
}

// A second signal of the same kind while the end is under way ends the process as that signal
// does; the end is not waited for (its input is closed only after the signal was sent, which would
// let it finish).
TEST(TerminationSignals, ASecondOfTheSameKindEndsTheProcess)
{
    for (const int signal : kSignals) {
        SCOPED_TRACE(nameOf(signal));
        Child child;
        ASSERT_TRUE(waitForLine(child.process, "ready"));
        child.send(signal);
        ASSERT_TRUE(waitForLine(child.process, "ending"));
        child.send(signal);
        child.process.closeWriteChannel();
        ASSERT_TRUE(child.process.waitForFinished(30000));
        EXPECT_EQ(child.process.exitStatus(), QProcess::CrashExit);
        // QProcess gives a child that a signal ended that signal's number as its exit code.
        EXPECT_EQ(child.process.exitCode(), signal);
        EXPECT_FALSE(child.process.readAllStandardOutput().contains("ended"));
    }
}

// Signals of different kinds are one request, whether they come back to back (a desktop's logout:
// SIGTERM, SIGCONT and SIGHUP) or while the end is under way: the end runs to its close.
TEST(TerminationSignals, SignalsOfOtherKindsAskForTheSameEnd)
{
    struct Case {
        const char *name;
        std::vector<int> backToBack; // sent at once, before the child hears of the first
        std::vector<int> whileEnding;
    };
    const Case cases[] = {
        {"a logout: SIGTERM, SIGCONT, SIGHUP", {SIGTERM, SIGCONT, SIGHUP}, {}},
        {"SIGTERM, then SIGINT and SIGHUP while ending", {SIGTERM}, {SIGINT, SIGHUP}},
        {"SIGINT, then SIGTERM while ending", {SIGINT}, {SIGTERM}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Child child;
        ASSERT_TRUE(waitForLine(child.process, "ready"));
        for (const int signal : c.backToBack)
            child.send(signal);
        ASSERT_TRUE(waitForLine(child.process, "ending"));
        for (const int signal : c.whileEnding)
            child.send(signal);
        child.process.closeWriteChannel();
        ASSERT_TRUE(waitForLine(child.process, "ended"));
        ASSERT_TRUE(child.process.waitForFinished(30000));
        EXPECT_EQ(child.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.process.exitCode(), 0);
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
