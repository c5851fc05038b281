// Every file the app keeps customer or session data in is readable by the user alone, whatever the
// umask the app was started with and whatever modes an older version left on disk.

#include <ClaimKit/model/DataManager.h>
#include <app/cache/CacheManagedObjectContext.h>
#include <platform/analytics/EventQueue.h>
#include <platform/defaults/UserDefaults.h>
#include <platform/net/CookieStore.h>
#include <platform/net/HttpCookie.h>
#include <platform/web/BridgeCertificates.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>

namespace {

// The process's umask for the life of the object.
class Umask {
public:
    explicit Umask(mode_t mask)
        : m_previous(::umask(mask))
    {
    }
    ~Umask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

// The permission bits in octal, as ls and chmod write them ("0600"); "none" when there is no such entry.
std::string modeOf(const QString &path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return "none";
    return QStringLiteral("0%1").arg(status.st_mode & 07777, 3, 8, QLatin1Char('0')).toStdString();
}

// Where the stores live below a test's root: the app's data folder and the framework's Documents
// folder, each two levels deep so that the stores have to make their folders themselves.
struct Places {
    explicit Places(const QTemporaryDir &root)
        : appData(root.filePath(QStringLiteral("data/Solvarkin/Solvarkin")))
        , documents(root.filePath(QStringLiteral("home/Documents")))
    {
    }
    QString app(const QString &name) const { return QDir(appData).filePath(name); }
    QString framework(const QString &name) const { return QDir(documents).filePath(name); }

    QString appData;
    QString documents;
};

// Every store opened at its place, with something written to it, and kept open (so SQLite's -wal
// and -shm files exist while the modes are read).
struct OpenStores {
    explicit OpenStores(const Places &places)
        : cookies(places.app(QStringLiteral("Cookies.json")))
        , defaults(places.app(QStringLiteral("UserDefaults.ini")))
        , analytics(places.app(QStringLiteral("analytics.sqlite")))
        , responseCache(svk::CacheLocations{places.appData, std::nullopt}, 3600)
    {
        ck::DataManager::sharedManager().setApplicationDocumentsDirectory(places.documents);
        framework = ck::DataManager::sharedManager().managedObjectContext();
        responseCache.managedObjectContext();
        analytics.append(QStringLiteral("idsite=1&uid=partner-12345"));
        defaults.setString(QStringLiteral("12345"), QStringLiteral("partref"));
        defaults.synchronize();
        const QUrl site(QStringLiteral("https://www.solvarkin.test/"));
        cookies.setCookie(*platform::HttpCookie::fromSetCookieHeader(QStringLiteral("session=s1; Max-Age=3600"), site));
        bridgeKeys = platform::web::BridgeCertificates::loadOrCreate(places.app(QStringLiteral("bridge")),
                                                                     {QStringLiteral("www.solvarkin.test")});
    }
    ~OpenStores() { ck::DataManager::sharedManager().resetDatabase(); }

    platform::CookieStore cookies;
    platform::UserDefaults defaults;
    platform::analytics::EventQueue analytics;
    svk::CacheManagedObjectContext responseCache;
    std::shared_ptr<platform::ManagedObjectContext> framework;
    std::optional<platform::web::BridgeCertificates> bridgeKeys;
};

// The database files each store must have made, with SQLite's companions.
QStringList expectedFiles(const Places &places)
{
    QStringList files;
    for (const QString &database : {places.framework(ck::DataManagerConfiguration::sqliteName()),
                                    places.app(QStringLiteral("Prepopulated_prod.sqlite")),
                                    places.app(QStringLiteral("analytics.sqlite"))})
        files << database << database + QStringLiteral("-wal") << database + QStringLiteral("-shm");
    files << places.app(QStringLiteral("UserDefaults.ini")) << places.app(QStringLiteral("Cookies.json"))
          << places.app(QStringLiteral("bridge/server-key.pem"));
    return files;
}

// The folder and everything below it: folders 0700, files 0600. Returns the number of files.
int expectPrivateTree(const QString &folder)
{
    EXPECT_EQ(modeOf(folder), "0700") << folder.toStdString();
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    int files = 0;
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        EXPECT_FALSE(entry.isSymLink()) << entry.filePath().toStdString();
        EXPECT_EQ(modeOf(entry.filePath()), entry.isDir() ? "0700" : "0600") << entry.filePath().toStdString();
        files += entry.isFile();
    }
    return files;
}

} // namespace

TEST(PrivateStores, AFreshInstallUnderAnOpenUmaskIsTheUsersAlone)
{
    QTemporaryDir root;
    const Places places(root);
    const Umask open(0);
    const OpenStores stores(places);
    ASSERT_TRUE(stores.framework);
    ASSERT_TRUE(stores.bridgeKeys);
    const QStringList files = expectedFiles(places);
    for (const QString &file : files)
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    // Every folder the stores made on the way is private too.
    EXPECT_GE(expectPrivateTree(root.path()), files.size());
}

TEST(PrivateStores, WhatAnOlderVersionLeftReadableIsMadePrivate)
{
    QTemporaryDir root;
    const Places places(root);
    {
        // As the versions before made them: default modes under the usual umask, and the -wal and
        // -shm of a run that ended without closing its stores.
        const Umask usual(022);
        ASSERT_TRUE(QDir().mkpath(places.appData));
        ASSERT_TRUE(QDir().mkpath(places.documents));
        for (const QString &file : expectedFiles(places)) {
            if (file.contains(QLatin1String("/bridge/")))
                continue;
            QFile made(file);
            ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        }
        ASSERT_EQ(modeOf(places.app(QStringLiteral("analytics.sqlite-wal"))), "0644");
        ASSERT_EQ(modeOf(places.appData), "0755");
    }
    const Umask open(0);
    const OpenStores stores(places);
    ASSERT_TRUE(stores.framework);
    // The folders above the stores' own (made by the older version) are left as they are.
    EXPECT_GE(expectPrivateTree(places.appData) + expectPrivateTree(places.documents), 13);
}
