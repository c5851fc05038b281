// What the program writes is the user's alone, whatever the desktop's umask: the files and
// folders it and the libraries it loads create give the group and others no access.
#include "ProgramEnvironment.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

// Runs the program once to its end, then walks everything below its home folder and collects the
// entries that give the group or others any access.
TEST(Shell, FilesWrittenUnderAnOpenUmaskArePrivate)
{
    QTemporaryDir home;
    QProcess program;
    QProcessEnvironment environment = shelltest::programEnvironment(home);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs in the child before the program starts, so the test's own umask stays as it is. With 0
    // nothing is masked: a file created with mode 0666 keeps 0666 unless the program itself
    // narrows it.
    program.setChildProcessModifier([] { umask(0); });
    program.start(QStringLiteral(SOLVARKIN_PROGRAM), {QStringLiteral("--screenshot"), home.filePath(QStringLiteral("screen.png")),
                                                      QStringLiteral("--screen"), QStringLiteral("insurances")});
    ASSERT_TRUE(program.waitForStarted(10000));
    const bool ended = program.waitForFinished(60000);
    if (!ended) {
        program.kill();
        program.waitForFinished(10000);
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(program.exitCode(), 0);
    ASSERT_TRUE(QFileInfo::exists(home.filePath(QStringLiteral("screen.png"))));

    // One of these bits is enough to fail an entry: 0640 does through ReadGroup, 0600 passes.
    const QFileDevice::Permissions shared = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QStringList open;
    // Hidden is needed because the data, settings and cache folders start with a dot.
    QDirIterator entries(home.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        // A link is skipped because permissions() would report those of its target.
        if (!entry.isSymLink() && (entry.permissions() & shared))
            open << entry.filePath();
    }
    EXPECT_TRUE(open.isEmpty()) << "open to others: " << qPrintable(open.join(QStringLiteral(", ")));
}
