/*
 * Makes scratch folders named after the running process and clears away those whose process is
 * gone. Both sides build on the same prefix, so a change to the name in make() must be matched by
 * the pattern in sweepLeftBehind().
 */
#include "app/demo/DemoFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

#include <signal.h>
#include <unistd.h>

namespace svk::demofolders {

namespace {

QString prefix()
{
    return QCoreApplication::applicationName() + QLatin1Char('-');
}

// Whether process `pid` lives. A process of another user counts as living (kill answers EPERM).
bool lives(qint64 pid)
{
    // Zero and negative numbers address process groups in kill(), so they count as living and are
    // never probed.
    return pid <= 0 || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

} // namespace

std::unique_ptr<QTemporaryDir> make()
{
    return std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(
        prefix() + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX")));
}

void sweepLeftBehind()
{
    // QTemporaryDir fills the six X's with letters and digits.
    const QRegularExpression name(QStringLiteral("^%1(\\d+)-[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(prefix())));
    const QFileInfoList entries = QDir(QDir::tempPath()).entryInfoList({prefix() + QLatin1Char('*')},
                                                                        QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        const QRegularExpressionMatch match = name.match(entry.fileName());
        if (!match.hasMatch() || entry.isSymLink() || entry.ownerId() != ::geteuid())
            continue;
        // Digits too large for the type convert to 0, which lives() takes for a living process, so
        // such a folder stays.
        const qint64 pid = match.captured(1).toLongLong();
        if (pid != QCoreApplication::applicationPid() && !lives(pid))
            QDir(entry.filePath()).removeRecursively();
    }
}

} // namespace svk::demofolders
