/*
 * Creates files and folders that only their owner may use, and tightens existing ones to the same
 * modes. restrictFile() opens first and then checks and changes the open descriptor, so both steps
 * concern the same file; makePrivateFolder() works by path. Atomic writing fills a temporary
 * neighbour and renames it over the target. Failures return false with a text built from errno,
 * which must therefore still hold the reason when fail() is called.
 */
#include "platform/core/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool exists(const QByteArray &path)
{
    struct stat status {};
    // Only ENOENT means missing: a dangling link or a path that cannot be inspected counts as
    // existing, so makePrivateFolder() does not try to create it.
    return ::lstat(path.constData(), &status) == 0 || errno != ENOENT;
}

// Checks the open file and takes every permission but the owner's read and write away.
bool restrictOpenFile(int fd, const QString &path, QString *error)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return fail(error, QStringLiteral("cannot inspect %1").arg(path));
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        errno = EPERM;
        return fail(error, QStringLiteral("%1 is not a file of this user").arg(path));
    }
    // 07777 takes in the setuid, setgid and sticky bits too; 0644 is changed, 0600 left alone.
    if ((status.st_mode & 07777) != kFileMode && ::fchmod(fd, kFileMode) != 0)
        return fail(error, QStringLiteral("cannot make %1 private").arg(path));
    return true;
}

// O_NOFOLLOW refuses a link in the last place; O_NONBLOCK keeps a planted pipe from blocking us.
bool restrictFile(const QString &path, bool create, QString *error)
{
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0);
    const int fd = ::open(QFile::encodeName(path).constData(), flags, kFileMode);
    if (fd < 0) {
        if (!create && errno == ENOENT)
            return true;
        return fail(error, QStringLiteral("cannot open %1").arg(path));
    }
    const bool restricted = restrictOpenFile(fd, path, error);
    ::close(fd);
    return restricted;
}

} // namespace

bool makePrivateFolder(const QString &folder, QString *error)
{
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The folders still missing, innermost first; each is made 0700 (a umask only takes bits away).
    QStringList missing;
    // With only /home/u there, /home/u/a/b gives the list /home/u/a, /home/u/a/b. The root is its
    // own parent, which ends the walk.
    for (QString step = absolute; !exists(QFile::encodeName(step)); step = QFileInfo(step).path()) {
        missing.prepend(step);
        if (step == QFileInfo(step).path())
            break;
    }
    for (const QString &step : std::as_const(missing)) {
        if (::mkdir(QFile::encodeName(step).constData(), kFolderMode) != 0 && errno != EEXIST)
            return fail(error, QStringLiteral("cannot create %1").arg(step));
    }

    const QByteArray path = QFile::encodeName(absolute);
    struct stat status {};
    // lstat() does not follow a link in the last place, so a link to a folder is refused below.
    if (::lstat(path.constData(), &status) != 0)
        return fail(error, QStringLiteral("cannot inspect %1").arg(folder));
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
        errno = EPERM;
        return fail(error, QStringLiteral("%1 is not a folder of this user").arg(folder));
    }
    if ((status.st_mode & 07777) != kFolderMode && ::chmod(path.constData(), kFolderMode) != 0)
        return fail(error, QStringLiteral("cannot make %1 private").arg(folder));
    return true;
}

bool makePrivateFile(const QString &path, QString *error)
{
    return restrictFile(path, true, error);
}

bool makePrivateDatabaseFile(const QString &path, QString *error)
{
    if (!restrictFile(path, true, error))
        return false;
    // The files SQLite keeps beside a database; one that does not exist is passed over, not
    // created.
    for (const char *companion : {"-wal", "-shm", "-journal"}) {
        if (!restrictFile(path + QLatin1String(companion), false, error))
            return false;
    }
    return true;
}

bool writePrivateFileAtomically(const QString &path, const QByteArray &content, QString *error)
{
    // In the target's own folder, because rename() replaces a file in one step only within a file
    // system. mkostemp() writes the real name over the X's.
    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);   // created 0600
    if (fd < 0)
        return fail(error, QStringLiteral("cannot create a file next to %1").arg(path));
    bool written = ::fchmod(fd, kFileMode) == 0;
    qsizetype offset = 0;
    while (written && offset < content.size()) {
        // write() may take fewer bytes than offered: after 4096 of 10000 the next round offers
        // 5904 from offset 4096.
        const ssize_t n = ::write(fd, content.constData() + offset, size_t(content.size() - offset));
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        offset += n > 0 ? n : 0;
    }
    // Flushed to disk before the rename, so that after a crash the name does not stand for
    // unfinished content.
    written = written && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    if (!written || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        // close() and unlink() may change errno, so the reason of the step that failed is kept and
        // put back for fail().
        const int reason = written ? errno : savedErrno;
        ::unlink(temporary.constData());
        errno = reason;
        return fail(error, QStringLiteral("cannot write %1").arg(path));
    }
    return true;
}

} // namespace platform
