/*
 * Checks that the functions making files and folders private refuse to work through a symbolic
 * link. Each case plants a link where the function would create or tighten something, calls it,
 * and compares the target's permissions before and after. The file's content is read once at the
 * end, after all cases have run.
 */
#include <platform/core/PrivateFiles.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

mode_t modeOf(const QString &path)
{
    // lstat reports on the path itself and does not follow a link. A failed call gives 0, so a
    // target that had been removed would also show as changed.
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

} // namespace

// A link where a private file or folder belongs could make the app create or loosen something
// elsewhere: it is refused, and what it points to stays as it was.
TEST(PrivateFiles, RefusesLinksAndLeavesWhatTheyPointToAlone)
{
    QTemporaryDir root;
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
    const QString folderElsewhere = root.filePath(QStringLiteral("folder-elsewhere"));
    {
        QFile target(elsewhere);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write("somebody's data");
    }
    // Mode 0644 lets group and others read, so tightening the file through a link would visibly
    // change its mode.
    ASSERT_TRUE(QFile::setPermissions(elsewhere, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                     | QFileDevice::ReadOther));
    ASSERT_TRUE(QDir().mkdir(folderElsewhere, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ReadOther | QFileDevice::ExeOther));

    // This path itself is never created here; in its case only the "-wal" file beside it is a
    // link, so checking the main path alone would miss it.
    const QString database = root.filePath(QStringLiteral("companion.sqlite"));
    const struct {
        const char *name;
        QString path;   // what the app asks to make private
        QString link;   // where the link lies
        QString target; // what it points to
        // The three functions share one signature, so a single loop can run them all.
        bool (*make)(const QString &, QString *);
    } cases[] = {
        {"file", root.filePath(QStringLiteral("a.ini")), root.filePath(QStringLiteral("a.ini")), elsewhere,
         &platform::makePrivateFile},
        {"database", root.filePath(QStringLiteral("b.sqlite")), root.filePath(QStringLiteral("b.sqlite")), elsewhere,
         &platform::makePrivateDatabaseFile},
        {"leftover -wal of a database", database, database + QStringLiteral("-wal"), elsewhere,
         &platform::makePrivateDatabaseFile},
        {"folder", root.filePath(QStringLiteral("data")), root.filePath(QStringLiteral("data")), folderElsewhere,
         &platform::makePrivateFolder},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Read afresh for each case, because three of them share one target.
        const mode_t before = modeOf(c.target);
        ASSERT_TRUE(QFile::link(c.target, c.link));
        QString error;
        EXPECT_FALSE(c.make(c.path, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(modeOf(c.target), before);
    }
    // Unchanged permissions would not reveal a file that was emptied or overwritten, so the
    // content is compared too.
    QFile target(elsewhere);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), "somebody's data");
}
