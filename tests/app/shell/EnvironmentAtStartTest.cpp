// The app's start adds no variable to its environment once it runs a second thread: the keychain
// thread's first job, made while the web engine starts, reads the environment, which the C library
// moves and frees as a variable is added (a crash of the keychain thread at the start, now and then).
#include "ProgramEnvironment.h"
#include "SandboxProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

TEST(Shell, TheStartAddsNothingToTheEnvironmentOnceASecondThreadRuns)
{
    testsupport::SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning());
    QTemporaryDir home;
    const QString mark = home.filePath(QStringLiteral("environment-grown"));
    QProcessEnvironment environment = shelltest::programEnvironment(home);
    environment.insert(QStringLiteral("LD_PRELOAD"), QFileInfo(QStringLiteral(ENVIRONMENT_GROWTH_SHIM)).absoluteFilePath());
    environment.insert(QStringLiteral("SVK_ENV_GROWTH_MARK"), mark);
    // The start's variables are the app's own: none that the test's environment sets already.
    for (const char *name : {"force_s3tc_enable", "QTWEBENGINE_CHROMIUM_FLAGS"})
        environment.remove(QString::fromLatin1(name));
    // A sanitized build's runtime would refuse a library loaded before it.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    // The picture is taken once the first screen's pages have loaded: the web engine has started.
    program.start(QStringLiteral(SOLVARKIN_PROGRAM),
                  {QStringLiteral("--screenshot"), home.filePath(QStringLiteral("screen.png")), QStringLiteral("--ca-file"),
                   testsupport::SandboxProcess::caFile(), QStringLiteral("--connect-to"),
                   QStringLiteral("www.solvarkin.test:443:127.0.0.1:%1").arg(sandbox.port())});
    ASSERT_TRUE(program.waitForStarted(10000));
    if (!QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 120000)) {
        program.kill();
        program.waitForFinished(10000);
        FAIL() << "the app did not end";
    }
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("screen.png"))));
    QFile grown(mark);
    const QByteArray added = grown.open(QIODevice::ReadOnly) ? grown.readAll() : QByteArray();
    EXPECT_TRUE(added.isEmpty()) << "added while other threads ran:\n" << added.toStdString();
}
