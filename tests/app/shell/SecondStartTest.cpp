// The app runs once per user (per runtime folder): a second start hands its link to the app that
// runs, which takes it as a link that arrives while it runs, and ends with status 0 having touched
// nothing; one that asks for a picture ends with status 1, touching nothing either.
#include "ProgramEnvironment.h"
#include "ProgramStacks.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Shell, ASecondStartHandsItsLinkToTheAppThatRunsAndEnds)
{
    // A back end that takes connections and never answers: the first screen's page loads reach it
    // once the app runs.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QTemporaryDir home;
    const QProcessEnvironment environment = shelltest::programEnvironment(home);
    QProcess first;
    first.setProcessEnvironment(environment);
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(QStringLiteral(SOLVARKIN_PROGRAM),
                {QStringLiteral("--connect-to"), QStringLiteral("www.solvarkin.test:443:127.0.0.1:%1").arg(silent.serverPort())});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(silent.waitForNewConnection(120000)) << "the first app never loaded its first screen";

    // The second start in the same session (its runtime folder), with a home of its own that stays
    // empty only if it writes no user defaults, keys or caches.
    QTemporaryDir otherHome;
    QProcessEnvironment otherEnvironment = environment;
    otherEnvironment.insert(QStringLiteral("HOME"), otherHome.path());
    otherEnvironment.insert(QStringLiteral("XDG_DATA_HOME"), otherHome.filePath(QStringLiteral(".local/share")));
    otherEnvironment.insert(QStringLiteral("XDG_CONFIG_HOME"), otherHome.filePath(QStringLiteral(".config")));
    otherEnvironment.insert(QStringLiteral("XDG_CACHE_HOME"), otherHome.filePath(QStringLiteral(".cache")));
    const QString link = QStringLiteral("solvarkin://reisekort/12345");
    QProcess second;
    second.setProcessEnvironment(otherEnvironment);
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(QStringLiteral(SOLVARKIN_PROGRAM), {link});
    const bool secondEnded = second.waitForFinished(60000);
    if (!secondEnded) {
        second.kill();
        second.waitForFinished(10000);
    }
    EXPECT_TRUE(secondEnded) << "the second start still ran 60 s later";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // A picture is of a window of the start's own: with the app running, there is none to take.
    const QString picture = otherHome.filePath(QStringLiteral("picture.png"));
    QProcess pictureStart;
    pictureStart.setProcessEnvironment(otherEnvironment);
    pictureStart.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pictureStart.start(QStringLiteral(SOLVARKIN_PROGRAM), {QStringLiteral("--screenshot"), picture});
    if (!pictureStart.waitForFinished(60000)) {
        pictureStart.kill();
        pictureStart.waitForFinished(10000);
    }
    EXPECT_EQ(pictureStart.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pictureStart.exitCode(), 1);
    QStringList written;
    for (QDirIterator entry(otherHome.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
         entry.hasNext();)
        written.append(entry.next());
    EXPECT_TRUE(written.isEmpty()) << "the later starts wrote " << written.join(QLatin1Char(' ')).toStdString();

    EXPECT_EQ(first.state(), QProcess::Running) << "the first app ended";
    first.terminate();
    const bool firstEnded = first.waitForFinished(30000) || first.state() == QProcess::NotRunning;
    if (!firstEnded)
        shelltest::killAfterStacks(first);
    ASSERT_TRUE(firstEnded);
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    // Signed out, the first app took the link as links are taken while it runs: it remembers it for
    // after the sign-in.
    QDirIterator defaultsFile(home.path(), {QStringLiteral("UserDefaults.ini")}, QDir::Files | QDir::Hidden,
                              QDirIterator::Subdirectories);
    ASSERT_TRUE(defaultsFile.hasNext());
    const QSettings defaults(defaultsFile.next(), QSettings::IniFormat);
    EXPECT_EQ(defaults.value(QStringLiteral("IntentionToHentReisekort")).toString().toStdString(), link.toStdString());
}
