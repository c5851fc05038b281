// scripts/run ended by a termination signal (a desktop's logout, a supervisor, `kill`) ends all it
// started, as Ctrl-C does: the sandbox, the app and its web engine helpers, and on a machine without
// a session bus the private bus and the keyring on it. Every process the run starts inherits a
// mark in its environment, which finds them wherever they were reparented to; the web engine's
// helpers, whose titles overwrite the environment that /proc shows, are found as the app's children
// while it runs, and each process seen running is looked for again by its pid and start time.
#include "ProgramEnvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace runscripttest {

struct Marked {
    qint64 pid = 0;
    QString name;
    QByteArray started; // the start time in /proc/<pid>/stat: a pid used again is another process

    bool operator==(const Marked &other) const { return pid == other.pid && started == other.started; }
};

// The process `pid` as /proc shows it now, with its parent; none when it has gone or is a zombie.
std::optional<Marked> processOf(const QString &pid, qint64 *parent = nullptr)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    const QByteArray line = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // After the name: state, parent, ..., the start time as the 20th field after the name.
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 20 || fields[0] == "Z")
        return std::nullopt;
    if (parent)
        *parent = fields[1].toLongLong();
    // Named by its program: the web engine renames the app's main thread, which /proc/<pid>/stat
    // names the process by.
    QString name = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget().section(QLatin1Char('/'), -1);
    if (name.isEmpty())
        name = QString::fromUtf8(line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1));
    return Marked{pid.toLongLong(), name, fields[19]};
}

// The running processes (zombies left out) whose environment holds `mark`, and their descendants:
// the web engine's helpers write their titles over the environment /proc shows, so they are found
// as children of the app.
QList<Marked> markedProcesses(const QByteArray &mark)
{
    QList<Marked> found;
    QHash<qint64, QList<Marked>> children;
    const QByteArray entry = "SVK_RUN_TEST_MARK=" + mark;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (pid.toLongLong() <= 0)
            continue;
        qint64 parent = 0;
        const std::optional<Marked> process = processOf(pid, &parent);
        if (!process)
            continue;
        children[parent].append(*process);
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(entry))
            found.append(*process);
    }
    for (qsizetype i = 0; i < found.size(); ++i) {
        for (const Marked &child : children.value(found[i].pid))
            if (!found.contains(child))
                found.append(child);
    }
    return found;
}

// Those of `processes` that still run.
QList<Marked> stillRunning(const QList<Marked> &processes)
{
    QList<Marked> running;
    for (const Marked &process : processes) {
        const std::optional<Marked> now = processOf(QString::number(process.pid));
        if (now && *now == process)
            running.append(process);
    }
    return running;
}

QSet<QString> namesOf(const QList<Marked> &processes)
{
    QSet<QString> names;
    for (const Marked &process : processes)
        names.insert(process.name);
    return names;
}

// scripts/run as a developer starts it on a headless machine, and what it has started.
struct RunOfTheScript {
    QTemporaryDir home;
    QByteArray mark = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    QProcess script;
    QList<Marked> started; // every process seen running with the mark, and their descendants

    void start()
    {
        QProcessEnvironment environment = shelltest::programEnvironment(home);
        // A headless machine: no display (the app offscreen) and no session bus (a private one).
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("BUILD_DIR"), QFileInfo(QStringLiteral(BUILD_TREE)).absoluteFilePath());
        environment.insert(QStringLiteral("SVK_SANDBOX_STATE"), home.filePath(QStringLiteral("sandbox-state.json")));
        environment.insert(QStringLiteral("SVK_RUN_TEST_MARK"), QString::fromLatin1(mark));
        script.setProcessEnvironment(environment);
        script.setProcessChannelMode(QProcess::ForwardedChannels);
        script.start(QStringLiteral(RUN_SCRIPT), {QStringLiteral("--no-build")});
    }

    // Until the sandbox, the app with a web engine helper, the private bus and its keyring are up
    // (false when the script ended first). /proc is read a few times a second.
    bool waitUntilUp()
    {
        const QSet<QString> expected{QStringLiteral("sandbox"), QStringLiteral("solvarkin"), QStringLiteral("QtWebEngineProcess"),
                                     QStringLiteral("dbus-daemon"), QStringLiteral("gnome-keyring-daemon")};
        QSet<QString> seen;
        QDeadlineTimer nextLook(0);
        const bool up = QTest::qWaitFor(
            [&] {
                if (script.state() == QProcess::NotRunning)
                    return true;
                if (!nextLook.hasExpired())
                    return false;
                nextLook.setRemainingTime(200);
                // Every name a process went by: a shell that runs the app becomes it (exec).
                const QList<Marked> now = markedProcesses(mark);
                for (const Marked &process : now)
                    if (!started.contains(process))
                        started.append(process);
                seen.unite(namesOf(now));
                return seen.contains(expected);
            },
            120000);
        EXPECT_TRUE(up && script.state() == QProcess::Running)
            << "running: " << qPrintable(QStringList(seen.begin(), seen.end()).join(QStringLiteral(", ")));
        return up && script.state() == QProcess::Running;
    }

    // The process of the run that goes by that name now.
    std::optional<Marked> running(const QString &name) const
    {
        for (const Marked &process : markedProcesses(mark))
            if (process.name == name)
                return process;
        return std::nullopt;
    }

    // Until the script has ended, killing it after 60 s; its exit code.
    int waitForEnd()
    {
        const bool ended = QTest::qWaitFor([&] { return script.state() == QProcess::NotRunning; }, 60000);
        EXPECT_TRUE(ended) << "scripts/run still running 60 s after its end began";
        if (!ended) {
            script.kill();
            script.waitForFinished(10000);
        }
        return script.exitCode();
    }

    // By the time the script has ended, so has everything it started (what was seen running, and
    // what still carries the mark, reparented wherever): the names of those left, which are killed.
    QStringList left() const
    {
        QList<Marked> left = stillRunning(started);
        for (const Marked &process : markedProcesses(mark))
            if (!left.contains(process))
                left.append(process);
        QStringList names;
        for (const Marked &process : left) {
            names << QStringLiteral("%1 (%2)").arg(process.name).arg(process.pid);
            ::kill(pid_t(process.pid), SIGKILL);
        }
        return names;
    }
};

// Whether `signal` is pending for the process `pid` (its own or its thread group's).
bool pending(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigPnd:") || line.startsWith("ShdPnd:")) {
            bool ok = false;
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            if (ok && (mask & (1ull << (signal - 1))))
                return true;
        }
    }
    return false;
}

TEST(RunScript, ATerminationSignalEndsEverythingItStarted)
{
    RunOfTheScript run;
    run.start();
    ASSERT_TRUE(run.script.waitForStarted(10000));
    if (run.waitUntilUp()) {
        run.script.terminate();
        EXPECT_EQ(run.waitForEnd(), 128 + SIGTERM);
    }
    const QStringList left = run.left();
    EXPECT_TRUE(left.isEmpty()) << "left running: " << qPrintable(left.join(QStringLiteral(", ")));
}

// The app ends by itself (here by a signal of its own, which it takes as its quit), and while the
// script ends what it started, a termination signal reaches the script too: the script still ends
// everything. The order is held: the keyring is stopped, so the script's end waits for it, and the
// signal goes to the script once the keyring has the end's SIGTERM pending.
TEST(RunScript, ASignalWhileItEndsAfterTheAppsOwnEndStillEndsEverything)
{
    RunOfTheScript run;
    run.start();
    ASSERT_TRUE(run.script.waitForStarted(10000));
    const bool up = run.waitUntilUp();
    const std::optional<Marked> keyring = run.running(QStringLiteral("gnome-keyring-daemon"));
    const std::optional<Marked> app = run.running(QStringLiteral("solvarkin"));
    if (up && keyring && app) {
        ASSERT_EQ(::kill(pid_t(keyring->pid), SIGSTOP), 0);
        ::kill(pid_t(app->pid), SIGTERM);
        const bool ending = QTest::qWaitFor([&] { return pending(keyring->pid, SIGTERM); }, 60000);
        EXPECT_TRUE(ending) << "the script's end never signalled the app's process group";
        run.script.terminate();
        ::kill(pid_t(keyring->pid), SIGCONT);
        run.waitForEnd();
    } else {
        ADD_FAILURE() << "no keyring or app seen running";
    }
    const QStringList left = run.left();
    EXPECT_TRUE(left.isEmpty()) << "left running: " << qPrintable(left.join(QStringLiteral(", ")));
}

} // namespace runscripttest
