// The insurance screens quit cleanly: the program ends even while the overview's requests are
// still open, and leaves nothing of its own in the temporary folder; what a killed demo run left
// there, the next demo run removes.
#include "ProgramEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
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

// A demo run that is killed cannot remove its folder; the next demo run removes it, and leaves the
// folder of a run that still lives and a link that only bears a demo folder's name.
TEST(Shell, ADemoRunRemovesTheFoldersOfKilledDemoRuns)
{
    QTemporaryDir home;
    QTemporaryDir temporary;
    QTemporaryDir outside;
    QProcessEnvironment environment = shelltest::programEnvironment(home);
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    auto demoFolders = [&] {
        return QDir(temporary.path()).entryList({QStringLiteral("Solvarkin-demo-*")}, QDir::AllEntries | QDir::System);
    };

    // Killed on its screen, once the screen has made its folder.
    QProcess killed;
    killed.setProcessEnvironment(environment);
    killed.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    killed.start(QStringLiteral(SOLVARKIN_PROGRAM), {QStringLiteral("--screen"), QStringLiteral("insurances")});
    ASSERT_TRUE(killed.waitForStarted(10000));
    const qint64 killedPid = killed.processId();
    const bool madeItsFolder = QTest::qWaitFor([&] { return !demoFolders().isEmpty(); }, 60000);
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(10000));
    ASSERT_TRUE(madeItsFolder) << "the demo run made no folder";
    const QStringList leftByTheKilledRun = demoFolders();
    ASSERT_EQ(leftByTheKilledRun.size(), 1);

    // A folder of a run that lives (this test's process), and a link under a dead run's name.
    const QString living = QStringLiteral("Solvarkin-demo-%1-Lives0").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(QDir(temporary.path()).mkdir(living));
    ASSERT_TRUE(QDir(outside.path()).mkdir(QStringLiteral("kept")));
    const QString link = QStringLiteral("Solvarkin-demo-%1-Link00").arg(killedPid);
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("kept")), QDir(temporary.path()).filePath(link)));

    QProcess next;
    next.setProcessEnvironment(environment);
    next.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    next.start(QStringLiteral(SOLVARKIN_PROGRAM), {QStringLiteral("--screenshot"), home.filePath(QStringLiteral("screen.png")),
                                                   QStringLiteral("--screen"), QStringLiteral("kit")});
    ASSERT_TRUE(next.waitForFinished(60000));
    EXPECT_EQ(next.exitCode(), 0);
    QStringList expected{living, link};
    expected.sort();
    EXPECT_EQ(demoFolders().join(QStringLiteral(", ")).toStdString(), expected.join(QStringLiteral(", ")).toStdString());
    EXPECT_TRUE(QFileInfo(outside.filePath(QStringLiteral("kept"))).isDir());
}
