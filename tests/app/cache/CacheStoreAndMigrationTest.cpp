/*
 * Runs the response cache against store files in temporary folders. The first tests cover how a
 * live store comes into being (copied from a seed, created empty, or refused) and when answers
 * reach the disk; the later ones cover how a migration merges entries into the live store through
 * an intermediate MigrationDatabase.sqlite. What is on disk is checked by opening a second stack
 * on the same folder. The recorded database version sits in the user defaults, outside those
 * folders, so a test that checks it clears it first.
 */
#include "CacheTestSupport.h"
#include "SessionTestSupport.h"

#include <app/cache/CacheModel.h>
#include <app/cache/CachedResponseBuilder.h>
#include <app/cache/DatabaseMigrator.h>
#include <app/session/StoredPreferences.h>
#include <app/shell/Constants.h>
#include <app/tracking/ErrorMessageSanitizer.h>

#include <platform/defaults/UserDefaults.h>
#include <platform/store/PersistentStoreCoordinator.h>

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace svk;
using cachetest::entry;
using cachetest::TempCache;
using Constants::URLs::BASE;

namespace {
// A seed file of its own, removed with the object.
struct Seed {
    explicit Seed(const std::vector<SeedEntry> &entries)
    {
        EXPECT_TRUE(writeSeedDatabase(path(), entries));
    }
    QString path() const { return dir.filePath("Prepopulated_prod.sqlite"); }
    QTemporaryDir dir;
};

// Sorting makes the comparison independent of fetch order. Duplicates are kept, so an address
// stored twice appears twice in the list.
QStringList sortedUrls(CacheManager &manager)
{
    QStringList urls = cachetest::values(manager, manager.getAllCachedItems(), "url");
    urls.sort();
    return urls;
}

// Temporary folders do not isolate this key. Clearing it means that a version found later was
// written by the code under test and not left by an earlier test.
void forgetDatabaseVersion()
{
    platform::UserDefaults::standard().removeObjectForKey("MIGRATE");
}

const QString pageA = BASE() + "_public/kort/a.html";
const QString pageB = BASE() + "_public/kort/b.html";

// A folder from which no entry can be removed while the object lives: immutable (which binds root
// too) where the file system and the process's rights allow it, else read-only for a user that
// is not root. locked() tells whether either took.
class LockedFolder {
public:
    // The descriptor stays open for the object's lifetime because the destructor clears the flag
    // through it. If the path cannot be opened as a folder, m_fd is negative and the immutable
    // flag is not attempted.
    explicit LockedFolder(const QString &path)
        : m_path(path)
        , m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY))
    {
        int flags = 0;
        if (m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
            // The flag is added to those already read, since the set call replaces the whole set.
            flags |= FS_IMMUTABLE_FL;
            m_immutable = ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        // Root ignores permission bits, so for root this fallback would report a lock that holds
        // nothing. The execute bit stays on because without it the files inside could not be
        // reached at all.
        if (!m_immutable && ::geteuid() != 0)
            m_readOnly = QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    // The lock has to be undone before the temporary folder is deleted, or its files would stay
    // behind. An object of this class must therefore be destroyed before the QTemporaryDir it
    // locks.
    ~LockedFolder()
    {
        int flags = 0;
        if (m_immutable && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
        }
        if (m_readOnly)
            QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool locked() const { return m_immutable || m_readOnly; }

private:
    QString m_path;
    int m_fd;
    bool m_immutable = false;
    bool m_readOnly = false;
};
} // namespace

TEST(CacheStore, FirstUseCopiesTheSeedAndRecordsTheVersion)
{
    forgetDatabaseVersion();
    Seed seed({entry(pageA, "a"), entry(pageB, "b")});
    TempCache cache(seed.path());
    EXPECT_EQ(sortedUrls(cache.manager), (QStringList{pageA, pageB}));
    EXPECT_EQ(StoredPreferences().currentDatabaseVersion(), QStringLiteral("1.0.0"));
    EXPECT_TRUE(QFileInfo(cache.stack->storePath()).isWritable());

    // A later first use finds the file: nothing is copied, the version stays.
    platform::UserDefaults::standard().setString("0.9", "MIGRATE");
    svk::CacheManagedObjectContext again(svk::CacheLocations{cache.dir.path(), Seed({}).path()});
    CacheManager manager(again.managedObjectContext());
    EXPECT_EQ(sortedUrls(manager).size(), 2);
    // 0.9 differs from the 1.0.0 that a seed copy records, so a version written again on this
    // second opening would show.
    EXPECT_EQ(StoredPreferences().currentDatabaseVersion(), QStringLiteral("0.9"));
}

TEST(CacheStore, NoSeedGivesAnEmptyStoreAndNoVersion)
{
    forgetDatabaseVersion();
    TempCache cache;
    ASSERT_TRUE(cache.manager.managedObjectContext);
    EXPECT_TRUE(cache.manager.getAllCachedItems().empty());
    EXPECT_TRUE(QFileInfo::exists(cache.stack->storePath()));
    EXPECT_FALSE(StoredPreferences().currentDatabaseVersion());
}

TEST(CacheStore, AFileThatIsNoStoreLeavesTheCacheWithoutContext)
{
    QTemporaryDir dir;
    QFile garbage(dir.filePath("Prepopulated_prod.sqlite"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    svk::CacheManagedObjectContext stack(svk::CacheLocations{dir.path(), std::nullopt});
    EXPECT_FALSE(stack.managedObjectContext());
    EXPECT_FALSE(stack.managedObjectContext()); // not tried again
    // Saving without a context has to be harmless. The size check after it shows that the
    // unreadable file was neither replaced by a new store nor emptied.
    stack.saveContext();
    EXPECT_EQ(QFileInfo(garbage.fileName()).size(), 4096);
}

// An answer is in the store file when addResponse() returns, with no save of the timer's (an hour
// away here): another connection to the file reads it at once.
TEST(CacheStore, AnAnswerIsOnDiskWhenItIsStored)
{
    TempCache cache;
    ASSERT_TRUE(cache.manager.addResponse(QUrl(pageA), "a", platform::HttpResponse(QUrl(pageA), 200, {})));
    svk::CacheManagedObjectContext reader(svk::CacheLocations{cache.dir.path(), std::nullopt});
    CacheManager readerManager(reader.managedObjectContext());
    EXPECT_EQ(sortedUrls(readerManager), QStringList{pageA});
}

// A change that no save of its own wrote (one whose save failed) is saved at the timer's next tick.
TEST(CacheStore, TheTimerSavesChanges)
{
    TempCache cache(std::nullopt, 0.2);
    EXPECT_DOUBLE_EQ(svk::CacheManagedObjectContext::sharedInstance().WAITING_TIME_IN_MS, 10.0);
    cache.manager.perform([&]() {
        // The builder is called directly because addResponse() saves by itself and would leave the
        // timer nothing to do. A failed assertion here leaves just the lambda; the wait below
        // would then succeed at once with nothing pending, and the comparison at the end would
        // catch the missing entry.
        ASSERT_TRUE(svk::CachedResponseBuilder::createCachedResponse(QUrl(pageA), "a", platform::HttpResponse(QUrl(pageA), 200, {}),
                                                                     *cache.manager.managedObjectContext));
    });
    ASSERT_TRUE(QTest::qWaitFor([&]() {
        bool pending = true;
        cache.manager.perform([&]() { pending = cache.manager.managedObjectContext->hasChanges(); });
        return !pending;
    }, 5000));
    svk::CacheManagedObjectContext reader(svk::CacheLocations{cache.dir.path(), std::nullopt});
    CacheManager readerManager(reader.managedObjectContext());
    EXPECT_EQ(sortedUrls(readerManager), QStringList{pageA});
}

TEST(Migration, AddsTheSeedEntriesOnceAndRemovesTheMigrationStore)
{
    const QDateTime seeded(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
    // An entry without MIME type and encoding shows that absent values are copied as absent and do
    // not turn into empty strings.
    SeedEntry bare = entry(pageB, "b", seeded);
    bare.mimeType.reset();
    bare.encoding.reset();
    Seed oldSeed({entry(pageA, "a gammel", seeded)});
    TempCache cache(oldSeed.path());
    ASSERT_EQ(sortedUrls(cache.manager), QStringList{pageA});

    // Building the cache from the old seed has already recorded a version. It is cleared so that
    // the migration finds none and the 1.0.0 checked below is its own doing.
    forgetDatabaseVersion();
    Seed newSeed({entry(pageA, "a ny", seeded.addDays(1)), bare});
    DatabaseMigrator(*cache.stack, svk::CacheLocations{cache.dir.path(), newSeed.path()}).migrate();
    // The earlier entry stays beside the new one of the same address.
    EXPECT_EQ(sortedUrls(cache.manager), (QStringList{pageA, pageA, pageB}));
    EXPECT_EQ(StoredPreferences().currentDatabaseVersion(), QStringLiteral("1.0.0"));
    EXPECT_FALSE(QFileInfo::exists(QDir(cache.dir.path()).filePath("MigrationDatabase.sqlite")));
    cache.manager.perform([&]() {
        const CachedItem copied = cache.manager.cachedExactVersionForUrl(pageB);
        ASSERT_TRUE(copied);
        EXPECT_FALSE(copied->value("mimeType").isValid());
        EXPECT_FALSE(copied->value("encoding").isValid());
        EXPECT_EQ(copied->value("timestamp").toDateTime(), seeded);
    });

    // The next update with the same seed adds nothing twice.
    DatabaseMigrator(*cache.stack, svk::CacheLocations{cache.dir.path(), newSeed.path()}).migrate();
    EXPECT_EQ(sortedUrls(cache.manager).size(), 3);
}

TEST(Migration, LiveStoreMissingIsSeededWithoutDuplicates)
{
    Seed seed({entry(pageA, "a"), entry(pageB, "b")});
    TempCache cache(seed.path()); // not built yet: the migration's first use seeds it
    DatabaseMigrator(*cache.stack, svk::CacheLocations{cache.dir.path(), seed.path()}).migrate();
    EXPECT_EQ(sortedUrls(cache.manager), (QStringList{pageA, pageB}));
}

TEST(Migration, EmptyOrMissingSeedStillRecordsTheVersion)
{
    Seed empty({});
    // Two ways of having nothing to merge: a seed file with no entries, and no seed path at all.
    // The version must be recorded in both, and the answer stored beforehand must survive.
    for (const std::optional<QString> &seedPath : {std::optional<QString>(empty.path()), std::optional<QString>()}) {
        TempCache cache;
        cache.manager.addResponse(QUrl(pageA), "a", platform::HttpResponse(QUrl(pageA), 200, {}));
        forgetDatabaseVersion();
        DatabaseMigrator(*cache.stack, svk::CacheLocations{cache.dir.path(), seedPath}).migrate();
        EXPECT_EQ(sortedUrls(cache.manager), QStringList{pageA});
        EXPECT_EQ(StoredPreferences().currentDatabaseVersion(), QStringLiteral("1.0.0"));
        EXPECT_FALSE(QFileInfo::exists(QDir(cache.dir.path()).filePath("MigrationDatabase.sqlite")));
    }
}

TEST(Migration, ALeftOverMigrationStoreIsMergedInsteadOfAFreshCopy)
{
    TempCache cache;
    // The left-over store holds pageB and the seed holds pageA, so the result tells which one was
    // merged: a fresh copy of the seed would have brought in pageA.
    ASSERT_TRUE(writeSeedDatabase(QDir(cache.dir.path()).filePath("MigrationDatabase.sqlite"), {entry(pageB, "rest")}));
    Seed seed({entry(pageA, "a")});
    DatabaseMigrator(*cache.stack, svk::CacheLocations{cache.dir.path(), seed.path()}).migrate();
    EXPECT_EQ(sortedUrls(cache.manager), QStringList{pageB});
}

TEST(Migration, EveryFileThatCannotBeRemovedIsReportedWithTheReason)
{
    sessiontest::Backend::shared(); // usage tracking reaches the sandbox
    TempCache cache;
    // The migration store gets a folder apart from the live store's. Locking it blocks the
    // removals alone, while the cache can still write the merged entries.
    QTemporaryDir library;
    const QString store = QDir(library.path()).filePath("MigrationDatabase.sqlite");
    ASSERT_TRUE(writeSeedDatabase(store, {entry(pageB, "rest")}));
    // A second connection keeps the store's write-ahead log and shared-memory file in place.
    platform::PersistentStoreCoordinator other(cacheObjectModel());
    ASSERT_TRUE(other.addSQLiteStore(store));
    const QStringList files = {store, store + "-wal", store + "-shm"};
    for (const QString &file : files)
        ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();

    QStringList reports;
    {
        const LockedFolder folder(library.path());
        if (!folder.locked())
            GTEST_SKIP() << "no folder can be locked here (as root, only the immutable flag keeps files from being "
                            "removed, and this process may not set it)";
        DatabaseMigrator(*cache.stack, svk::CacheLocations{library.path(), std::nullopt}).migrate();
        // What the file system says to the same removal.
        for (const QString &file : files) {
            // The reason differs with the kind of lock: an immutable folder gives "operation not
            // permitted", a read-only one "permission denied". Repeating the removal here takes
            // the text from the same source, so the expected report fits whichever lock took hold.
            QFile probe(file);
            EXPECT_FALSE(probe.remove());
            reports << QStringLiteral("DB08_") + TrackingMetaCreator::ErrorMessageSanitizer::stringToTrackingString(
                           "Could not remove " + QFileInfo(file).fileName() + ": " + probe.errorString());
        }
    }
    // Closed after the lock is lifted and the probes are done, because SQLite deletes the -wal and
    // -shm files when the last connection to a store closes.
    other.close();
    EXPECT_EQ(sortedUrls(cache.manager), QStringList{pageB}); // the entries were merged all the same
    for (const QString &report : reports)
        EXPECT_TRUE(sessiontest::trackedEventContains(report)) << report.toStdString();
}
