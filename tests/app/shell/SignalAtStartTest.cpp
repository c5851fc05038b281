// A termination signal in the first instants of a start ends the app as its own quit does, not by
// the signal's default action; a signal the app was started ignoring (nohup) stays ignored. The
// start is held at a point the test controls: the loopback bridge's key, which the app reads
// before its application object exists, is a pipe that the test opens and closes.
#include "ProgramEnvironment.h"
#include "ProgramStacks.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(Shell, ASignalAtTheStartEndsTheAppAsItsQuitDoes)
{
    struct Case {
        const char *name;
        bool nohup;
        std::vector<int> sent;
    };
    const Case cases[] = {
        {"SIGTERM", false, {SIGTERM}},
        {"SIGINT", false, {SIGINT}},
        {"SIGHUP under nohup, then SIGTERM", true, {SIGHUP, SIGTERM}},
    };
    for (const Case &c : cases) {
        QTcpServer silent;
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
        QTemporaryDir home;
        const QString bridge = home.filePath(QStringLiteral(".local/share/Solvarkin/Solvarkin/bridge"));
        ASSERT_TRUE(QDir().mkpath(bridge));
        const QByteArray key = QFile::encodeName(bridge + QStringLiteral("/authority-key.pem"));
        ASSERT_EQ(::mkfifo(key.constData(), 0600), 0);

        QProcess program;
        program.setProcessEnvironment(shelltest::programEnvironment(home));
        program.setProcessChannelMode(QProcess::SeparateChannels);
        const QStringList arguments{QStringLiteral("--connect-to"),
                                    QStringLiteral("www.solvarkin.test:443:127.0.0.1:%1").arg(silent.serverPort())};
        if (c.nohup)
            program.start(QStringLiteral("nohup"), QStringList{QStringLiteral(SOLVARKIN_PROGRAM)} + arguments);
        else
            program.start(QStringLiteral(SOLVARKIN_PROGRAM), arguments);
        ASSERT_TRUE(program.waitForStarted(10000)) << c.name;
        // The pipe opens for writing once the app has opened it to read the key.
        int held = -1;
        [[maybe_unused]] const bool opened = QTest::qWaitFor(
            [&] {
                held = ::open(key.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                return held >= 0 || program.state() == QProcess::NotRunning;
            },
            120000);
        ASSERT_GE(held, 0) << c.name << ": the app never read its bridge's key";
        for (const int signal : c.sent)
            ::kill(pid_t(program.processId()), signal);
        // An empty key: the app makes a new one and goes on.
        ::close(held);
        const bool ended = program.waitForFinished(60000) || program.state() == QProcess::NotRunning;
        if (!ended)
            shelltest::killAfterStacks(program);
        const QByteArray errors = program.readAllStandardError();
        ASSERT_TRUE(ended) << c.name << ": still running 60 s after the signal";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.name << ": ended by the signal\n" << errors.toStdString();
        EXPECT_EQ(program.exitCode(), 0) << c.name << "\n" << errors.toStdString();
    }
}
