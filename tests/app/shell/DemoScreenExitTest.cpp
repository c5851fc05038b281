// The insurance screens quit cleanly: the program ends even while the overview's requests are
// still open, and leaves nothing of its own in the temporary folder.
#include "ProgramEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Shell, InsuranceScreensEndWithRequestsOpenAndLeaveNoTemporaryFolder)
{
    struct Case {
        const char *screen;
        bool reachesTheBackEnd;
    };
    for (const Case c : {Case{"insurances-empty", true}, Case{"insurances", false}}) {
        // A back end that takes the connection and never answers.
        QTcpServer silent;
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
        QTemporaryDir home;
        QTemporaryDir temporary;
        QProcess program;
        QProcessEnvironment environment = shelltest::programEnvironment(home);
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(SOLVARKIN_PROGRAM),
                      {QStringLiteral("--screenshot"), home.filePath(QStringLiteral("screen.png")), QStringLiteral("--screen"),
                       QString::fromLatin1(c.screen), QStringLiteral("--connect-to"),
                       QStringLiteral("www.solvarkin.test:443:127.0.0.1:%1").arg(silent.serverPort())});
        ASSERT_TRUE(program.waitForStarted(10000)) << c.screen;
        // The overview's first request is open once it has connected.
        if (c.reachesTheBackEnd) {
            ASSERT_TRUE(silent.waitForNewConnection(60000)) << c.screen;
        }
        const bool ended = program.waitForFinished(60000);
        if (!ended) {
            program.kill();
            program.waitForFinished(10000);
        }
        ASSERT_TRUE(ended) << c.screen << ": still running after it quit";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.screen;
        EXPECT_EQ(program.exitCode(), 0) << c.screen;
        EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("screen.png")))) << c.screen;
        const QStringList left = QDir(temporary.path()).entryList({QStringLiteral("Solvarkin*")}, QDir::AllEntries | QDir::Hidden);
        EXPECT_TRUE(left.isEmpty()) << c.screen << " left behind: " << qPrintable(left.join(QStringLiteral(", ")));
    }
}
