// scripts/run ended by a termination signal (a desktop's logout, a supervisor, `kill`) ends all it
// started, as Ctrl-C does: the sandbox, the app and its web engine helpers, and on a machine without
// a session bus the private bus and the keyring on it. Every process the run starts inherits a
// mark in its environment, which finds them wherever they were reparented to.
#include "ProgramEnvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>

namespace runscripttest {

struct Marked {
    qint64 pid = 0;
    QString name;
};

// The running processes (zombies left out) whose environment holds `mark`.
QList<Marked> markedProcesses(const QByteArray &mark)
{
    QList<Marked> found;
    const QByteArray entry = "SVK_RUN_TEST_MARK=" + mark;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (pid.toLongLong() <= 0)
            continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!environment.open(QIODevice::ReadOnly) || !environment.readAll().split('\0').contains(entry))
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        const QByteArray line = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0 || line.mid(close + 2, 1) == "Z")
            continue;
        found.append({pid.toLongLong(), QString::fromUtf8(line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1))});
    }
    return found;
}

QSet<QString> namesOf(const QList<Marked> &processes)
{
    QSet<QString> names;
    for (const Marked &process : processes)
        names.insert(process.name);
    return names;
}

TEST(RunScript, ATerminationSignalEndsEverythingItStarted)
{
    QTemporaryDir home;
    const QByteArray mark = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    QProcessEnvironment environment = shelltest::programEnvironment(home);
    // A headless machine: no display (the app offscreen) and no session bus (a private one).
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("BUILD_DIR"), QFileInfo(QStringLiteral(BUILD_TREE)).absoluteFilePath());
    environment.insert(QStringLiteral("SVK_SANDBOX_STATE"), home.filePath(QStringLiteral("sandbox-state.json")));
    environment.insert(QStringLiteral("SVK_RUN_TEST_MARK"), QString::fromLatin1(mark));
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QStringLiteral(RUN_SCRIPT), {QStringLiteral("--no-build")});
    ASSERT_TRUE(run.waitForStarted(10000));

    // Up: the sandbox, the app with a web engine helper, the private bus and its keyring. /proc is
    // read a few times a second.
    const QSet<QString> expected{QStringLiteral("sandbox"), QStringLiteral("solvarkin"), QStringLiteral("QtWebEngineProc"),
                                 QStringLiteral("dbus-daemon"), QStringLiteral("gnome-keyring-d")};
    QSet<QString> seen;
    QDeadlineTimer nextLook(0);
    const bool up = QTest::qWaitFor(
        [&] {
            if (run.state() == QProcess::NotRunning)
                return true;
            if (!nextLook.hasExpired())
                return false;
            nextLook.setRemainingTime(200);
            seen = namesOf(markedProcesses(mark));
            return seen.contains(expected);
        },
        120000);
    EXPECT_TRUE(up && run.state() == QProcess::Running)
        << "running: " << qPrintable(QStringList(seen.begin(), seen.end()).join(QStringLiteral(", ")));

    if (run.state() == QProcess::Running) {
        run.terminate();
        const bool ended = QTest::qWaitFor([&] { return run.state() == QProcess::NotRunning; }, 60000);
        EXPECT_TRUE(ended) << "scripts/run still running 60 s after the signal";
        if (!ended) {
            run.kill();
            run.waitForFinished(10000);
        }
        EXPECT_EQ(run.exitCode(), 128 + SIGTERM);
    }

    // By the time the script has ended, so has everything it started.
    const QList<Marked> left = markedProcesses(mark);
    QStringList names;
    for (const Marked &process : left) {
        names << QStringLiteral("%1 (%2)").arg(process.name).arg(process.pid);
        ::kill(pid_t(process.pid), SIGKILL);
    }
    EXPECT_TRUE(left.isEmpty()) << "left running: " << qPrintable(names.join(QStringLiteral(", ")));
}

} // namespace runscripttest
