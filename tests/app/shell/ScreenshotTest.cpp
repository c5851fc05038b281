#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Shell, ScreenshotOfThePhoneSizedWindow)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shell.png"));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(SOLVARKIN_PROGRAM), {QStringLiteral("--screenshot"), file});
    ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();
    const bool ended = program.waitForFinished(60000);
    if (!ended)
        program.kill();
    ASSERT_TRUE(ended);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardOutput().toStdString();

    QImage picture;
    ASSERT_TRUE(picture.load(file, "PNG"));
    EXPECT_EQ(picture.size(), QSize(390, 844));
}
