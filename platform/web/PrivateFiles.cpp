/*
 * Prepares an owner-only folder and replaces a file's content in one step. Both functions report
 * failure through fail, which takes its reason from errno, so errno must still hold the cause when
 * fail is called. The write does not create the folder, so a missing one has to be made first.
 */
#include "platform/web/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::web {

namespace {
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return false;
}
} // namespace

bool makePrivateFolder(const QString &folder, QString *error)
{
    const QFileInfo info(folder);
    if (!QDir().mkpath(info.absoluteFilePath()))
        return fail(error, QStringLiteral("cannot create %1").arg(folder));
    const QByteArray path = QFile::encodeName(info.absoluteFilePath());
    struct stat status {};
    // lstat looks at a symbolic link itself, not its target, so a link fails the S_ISDIR test
    // below.
    if (::lstat(path.constData(), &status) != 0)
        return fail(error, QStringLiteral("cannot inspect %1").arg(folder));
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
        // lstat succeeded, so errno has no reason yet for fail to print.
        errno = EPERM;
        return fail(error, QStringLiteral("%1 is not a folder of this user").arg(folder));
    }
    if ((status.st_mode & 0777) != 0700 && ::chmod(path.constData(), 0700) != 0)
        return fail(error, QStringLiteral("cannot make %1 private").arg(folder));
    return true;
}

bool writePrivateFileAtomically(const QString &path, const QByteArray &content, QString *error)
{
    // The temporary file sits in the target's folder because rename cannot cross file systems.
    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);   // created 0600
    if (fd < 0)
        return fail(error, QStringLiteral("cannot create a file next to %1").arg(path));
    bool written = ::fchmod(fd, 0600) == 0;
    qsizetype offset = 0;
    // A write may take only part: of 10 bytes, 6 may go first and 4 in the next round. Empty
    // content skips the loop and gives an empty file.
    while (written && offset < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + offset, size_t(content.size() - offset));
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        offset += n > 0 ? n : 0;
    }
    // Synced before the rename, so the final name does not come to refer to data that has not
    // reached the disk.
    written = written && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    if (!written || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        // close and unlink can both change errno, so the reason is kept across them.
        const int reason = written ? errno : savedErrno;
        ::unlink(temporary.constData());
        errno = reason;
        return fail(error, QStringLiteral("cannot write %1").arg(path));
    }
    return true;
}

} // namespace platform::web
