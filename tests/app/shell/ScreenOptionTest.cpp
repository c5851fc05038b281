/*
 * Starts the program offscreen with screen options and judges each run by its exit code, its two
 * output streams and the picture it writes. The helper waits for a run to end and hands back a
 * ProgramRun, which the tests compare with what they expect.
 */
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ProgramRun {
    // Stays -1 when the program did not start or was killed after 60 s, so such a run fails the
    // checks for 0 and for 2.
    int exitCode = -1;
    QString output;
    QString errors;
};

ProgramRun solvarkin(const QStringList &arguments)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(SOLVARKIN_PROGRAM), arguments);
    if (!program.waitForStarted(10000))
        return {};
    if (!program.waitForFinished(60000)) {
        program.kill();
        return {};
    }
    return {program.exitCode(), QString::fromUtf8(program.readAllStandardOutput()),
            QString::fromUtf8(program.readAllStandardError())};
}

} // namespace

TEST(Shell, ScreenListNamesTheDemoScreens)
{
    const ProgramRun run = solvarkin({QStringLiteral("--screen"), QStringLiteral("list")});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // The trailing space matters: "kit-carousel" contains "kit" but not "kit ", so the longer name
    // cannot satisfy this check.
    EXPECT_TRUE(run.output.contains(QStringLiteral("kit "))) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("kit-carousel"))) << run.output.toStdString();

    // An unknown name must end with status 2 and be quoted on the error stream.
    const ProgramRun unknown = solvarkin({QStringLiteral("--screen"), QStringLiteral("nope")});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.errors.contains(QStringLiteral("no screen named \"nope\""))) << unknown.errors.toStdString();
}

TEST(Shell, ScreenshotOfANamedScreen)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kit.png"));
    const ProgramRun run = solvarkin({QStringLiteral("--screenshot"), file, QStringLiteral("--screen"), QStringLiteral("kit")});
    // Stops here on a failed run, as there may be no picture to load.
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    QImage picture;
    ASSERT_TRUE(picture.load(file, "PNG"));
    EXPECT_EQ(picture.size(), QSize(390, 844));
    // The navigation bar's light grey, not the empty window's white, at the top.
    EXPECT_NE(picture.pixelColor(5, 5), QColor(Qt::white));
}
