// A sign-out cut off while it clears the customer's stores (the app killed just after "Logg ut"),
// and the start after it: each a process of its own (SignOutCutChild.cpp) over the same folders and
// keyring, the folders searched byte by byte afterwards.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace signoutcutofftest {

const QByteArray customerNumber = "1000234567";
const QByteArray travelCard = "reisekort-7100233-merke";

struct ChildRun {
    bool killed = false;
    int status = -1;
    QStringList lines;
};

// Runs the child's `step` with its app folders in `home`; one that does not end as expected (killed
// when `killed`, else with status 0) is a failure, with what it said on its error output.
ChildRun runChild(const QTemporaryDir &home, const QString &step, bool killed = false)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setReadChannel(QProcess::StandardOutput);
    child.start(QStringLiteral(SIGN_OUT_CUT_CHILD), {step});
    ChildRun run;
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished(10000);
        return run;
    }
    run.killed = child.exitStatus() == QProcess::CrashExit;
    run.status = child.exitCode();
    run.lines = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QByteArray errors = child.readAllStandardError();
    if (run.killed != killed || (!killed && run.status != 0))
        ADD_FAILURE() << step.toStdString() << ": " << errors.right(4000).toStdString();
    return run;
}

// The files under `home` that hold `bytes`, by name.
QStringList filesHolding(const QTemporaryDir &home, const QByteArray &bytes)
{
    QStringList found;
    QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(bytes))
            found << QDir(home.path()).relativeFilePath(file.fileName());
    }
    return found;
}

// A sign-out killed after its clearing forgot the stored customer and before it reached the response
// cache and the deck file: the next start finishes it, and no file keeps anything of the customer.
// A start signed out with a signed-in deck's file left behind (no clearing owed) deletes it too.
TEST(SignOutCutOff, TheNextStartFinishesTheClearingAndLeavesNothingOfTheCustomer)
{
    const QStringList signedOutStart{"token absent", "customer ", "deck file absent", "customer answers 0", "clearing owed no"};
    QTemporaryDir home;
    ASSERT_EQ(runChild(home, QStringLiteral("customer")).lines, QStringList{"customer stored"});
    ASSERT_FALSE(filesHolding(home, travelCard).isEmpty()) << "the travel card never reached the disk";
    ASSERT_FALSE(filesHolding(home, customerNumber).isEmpty());

    const ChildRun cut = runChild(home, QStringLiteral("sign-out-cut"), true);
    ASSERT_TRUE(cut.killed) << cut.lines.join(QLatin1Char(' ')).toStdString();

    for (const char *start : {"the start after the cut sign-out", "a later start"}) {
        EXPECT_EQ(runChild(home, QStringLiteral("start")).lines, signedOutStart) << start;
        EXPECT_EQ(filesHolding(home, travelCard), QStringList()) << start;
        EXPECT_EQ(filesHolding(home, customerNumber), QStringList()) << start;
    }

    ASSERT_EQ(runChild(home, QStringLiteral("deck-file")).lines, QStringList{"deck stored"});
    EXPECT_EQ(runChild(home, QStringLiteral("start")).lines, signedOutStart) << "the deck file left behind";
    EXPECT_EQ(filesHolding(home, customerNumber), QStringList());
}

} // namespace signoutcutofftest
