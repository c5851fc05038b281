// A keyring of a test's own, stopped where it stands, against the kernel's rule for a process group
// that loses its last parent outside it (an orphaned group: a run started in the background whose
// shell ends first): each process of such a group that holds a stopped process gets SIGHUP and
// SIGCONT, and gnome-keyring ends on SIGHUP, quietly and with status 0.
#include <OwnKeyring.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace ownkeyringtest {

using testsupport::OwnKeyring;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gone, or a zombie that only waits for whoever inherited it to reap it.
bool ended(qint64 pid)
{
    const QByteArray line = contents(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z" || line.mid(close + 2, 1) == "X";
}

} // namespace

// Run by the test below as a program of its own, the child of a shell that ends once the keyring
// is stopped.
TEST(OwnKeyring, DISABLED_StoppedWhileItsShellEnds)
{
    const pid_t shell = ::getppid();
    std::printf("probe %lld\n", static_cast<long long>(::getpid()));
    std::fflush(stdout);
    OwnKeyring keyring;
    ASSERT_TRUE(keyring.started());
    ASSERT_TRUE(keyring.pause(true));
    ASSERT_TRUE(QTest::qWaitFor([&keyring] { return keyring.stopped(); }, 10000));
    std::printf("stopped\n");
    std::fflush(stdout);
    // This program has a new parent once the shell has ended, and the kernel has then sent what it
    // sends for that end.
    ASSERT_TRUE(QTest::qWaitFor([shell] { return ::getppid() != shell; }, 60000));
    EXPECT_TRUE(keyring.stopped()) << "the keyring was let go on; " << keyring.howTheKeyringEnded();
    ASSERT_TRUE(keyring.pause(false)) << keyring.howTheKeyringEnded();
    EXPECT_TRUE(keyring.lockDefaultCollection()) << "the keyring does not answer; " << keyring.howTheKeyringEnded();
}

// The keyring stays stopped until the test lets it go on, and then answers.
TEST(OwnKeyring, AStoppedKeyringOutlastsTheShellThatStartedTheTest)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString report = folder.filePath(QStringLiteral("report"));
    // The shell leads a process group whose one tie to the session is this program, its parent. The
    // test runs in that group as the shell's child; the shell ends on a line from here, and leaves
    // it to init: the group then has no parent outside it.
    QProcess shell;
    shell.setChildProcessModifier([] { ::setpgid(0, 0); });
    shell.start(QStringLiteral("sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("\"$0\" --gtest_filter=OwnKeyring.DISABLED_StoppedWhileItsShellEnds "
                                "--gtest_also_run_disabled_tests >\"$1\" 2>&1 & read -r line"),
                 QCoreApplication::applicationFilePath(), report});
    ASSERT_TRUE(shell.waitForStarted(10000));
    const bool stopped = QTest::qWaitFor(
        [&] { return contents(report).contains("stopped\n") || shell.state() == QProcess::NotRunning; }, 60000);
    shell.write("\n");
    shell.closeWriteChannel();
    EXPECT_TRUE(shell.waitForFinished(10000));
    EXPECT_TRUE(stopped) << contents(report).toStdString();

    // The test's end, and the program's.
    const auto summary = [&report] {
        const QByteArray output = contents(report);
        return output.contains("[  PASSED  ]") || output.contains("[  FAILED  ]");
    };
    EXPECT_TRUE(QTest::qWaitFor(summary, 90000));
    const QByteArray output = contents(report);
    const qsizetype at = output.indexOf("probe ");
    const qint64 probe = at < 0 ? 0 : output.mid(at + 6, output.indexOf('\n', at) - at - 6).toLongLong();
    ASSERT_GT(probe, 0) << output.toStdString();
    const bool probeEnded = QTest::qWaitFor([probe] { return ended(probe); }, 30000);
    if (!probeEnded)
        ::kill(pid_t(probe), SIGKILL);
    EXPECT_TRUE(probeEnded);
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
}

} // namespace ownkeyringtest
