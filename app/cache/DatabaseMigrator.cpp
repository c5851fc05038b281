/*
 * Carries cached answers from a separate migration store, copied from a prepopulated database if
 * its file does not exist yet, into the live cache. Asking for the entries builds the migration
 * store on demand; their values are then read on one context's queue and written on the other's,
 * and the live context is saved. Recording the database version and removing the migration files
 * come last. The migration coordinator and context are built at most once per object, so one
 * object serves one migration.
 */
#include "app/cache/DatabaseMigrator.h"

#include "app/cache/CacheModel.h"
#include "app/session/StoredPreferences.h"
#include "app/shell/ErrorCodes.h"
#include "app/shell/Logging.h"
#include "app/tracking/Tracking.h"

#include <platform/core/PrivateFiles.h>
#include <platform/store/ManagedObjectContext.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace svk {

namespace {
const QString migrationFileName = QStringLiteral("MigrationDatabase.sqlite");

void trackError(const char *code, const QString &message)
{
    Tracking::sharedInstance().trackError(QString::fromLatin1(code), message);
}

// The order is a contract: migrate() writes values back by position, and liveHolds() picks out 0
// (url), 1 (data) and 5 (timestamp). Moving a name means changing those indexes too.
const QStringList &attributeNames()
{
    using A = CachedURLResponseEntity::Attributes;
    static const QStringList names = {QString::fromLatin1(A::url),        QString::fromLatin1(A::data),
                                      QString::fromLatin1(A::mimeType),   QString::fromLatin1(A::encoding),
                                      QString::fromLatin1(A::statusCode), QString::fromLatin1(A::timestamp),
                                      QString::fromLatin1(A::kundedata)};
    return names;
}

// Whether the live context already holds this very entry (same address, time and body): an entry
// that an earlier seeding or migration brought in.
bool liveHolds(platform::ManagedObjectContext &live, const QVariantList &values)
{
    using A = CachedURLResponseEntity::Attributes;
    platform::FetchRequest request(CachedURLResponseEntity::name());
    request.predicate = platform::Predicate::equal(QString::fromLatin1(A::url), values.at(0));
    const QString timestamp = QString::fromLatin1(A::timestamp);
    const QString data = QString::fromLatin1(A::data);
    // The URL narrows the fetch; time and body are compared here. An entry with the same URL but
    // another time or body is no duplicate and gets copied beside the existing one.
    for (const auto &existing : live.execute(request)) {
        if (existing->value(timestamp) == values.at(5) && existing->value(data) == values.at(1))
            return true;
    }
    return false;
}
} // namespace

DatabaseMigrator::DatabaseMigrator()
    : DatabaseMigrator(CacheManagedObjectContext::sharedInstance(), CacheLocations::standard())
{
}

DatabaseMigrator::DatabaseMigrator(CacheManagedObjectContext &live, CacheLocations locations)
    : m_live(live)
    , m_locations(std::move(locations))
{
}

void DatabaseMigrator::migrate()
{
    // None when the migration store could not be opened or read; the copying is then skipped,
    // while the two steps at the end still run.
    const auto entries = fetchAllCachedResponses();
    if (entries) {
        const std::shared_ptr<platform::ManagedObjectContext> live = m_live.managedObjectContext();
        if (live) {
            // Read the migration store's entries on this thread, then write them on the live queue.
            std::vector<QVariantList> rows;
            rows.reserve(entries->size());
            // m_context is set whenever entries came back, since the fetch went through it. Plain
            // values are taken out because managed objects belong to their own context's queue.
            m_context->performAndWait([&]() {
                for (const auto &entry : *entries) {
                    QVariantList values;
                    for (const QString &name : attributeNames())
                        values.append(entry->value(name));
                    rows.push_back(std::move(values));
                }
            });
            live->performAndWait([&]() {
                for (const QVariantList &values : rows) {
                    if (liveHolds(*live, values))
                        continue;
                    const auto copy = live->insertNewObject(CachedURLResponseEntity::name());
                    for (int i = 0; i < attributeNames().size(); ++i)
                        copy->setValue(attributeNames().at(i), values.at(i));
                }
            });
            m_live.saveContext();
        }
    }
    StoredPreferences().setCurrentDatabaseVersion();
    removeMigrationStore();
}

std::shared_ptr<platform::PersistentStoreCoordinator> DatabaseMigrator::persistentStoreCoordinator()
{
    if (m_built)
        return m_coordinator;
    // Set before the attempt, so a failed one is not repeated: later calls return the null
    // coordinator without reporting again.
    m_built = true;
    auto coordinator = std::make_shared<platform::PersistentStoreCoordinator>(cacheObjectModel());
    // The app data folder: the user's alone (the store opens, or reports, either way).
    platform::makePrivateFolder(m_locations.libraryDirectory);
    const QString path = QDir(m_locations.libraryDirectory).filePath(migrationFileName);
    // Has to come before the store is added, since it does nothing once a file exists at the path.
    copyPrepopulatedDatabase(path);
    platform::StoreError error;
    if (!coordinator->addSQLiteStore(path, &error)) {
        trackError(GA_ERROR_CODES::DB02, error.localizedDescription());
        return nullptr;
    }
    m_coordinator = coordinator;
    m_context = platform::ManagedObjectContext::create(platform::ConcurrencyType::PrivateQueue);
    m_context->setPersistentStoreCoordinator(m_coordinator);
    return m_coordinator;
}

std::shared_ptr<platform::ManagedObjectContext> DatabaseMigrator::managedObjectContext()
{
    // Called for its side effect of filling m_context, which stays null if the store could not be
    // added.
    persistentStoreCoordinator();
    return m_context;
}

void DatabaseMigrator::copyPrepopulatedDatabase(const QString &path)
{
    if (QFileInfo::exists(path))
        return;
    if (!m_locations.seedPath || !QFileInfo::exists(*m_locations.seedPath)) {
        logError(QStringLiteral("ERROR: Could not find Prepopulated_prod.sqlite"), "copyPrepopulatedDatabase(toUrl:)");
        trackError(GA_ERROR_CODES::DB10, QStringLiteral("Failed to create path to Prepopulated_prod.sqlite"));
        return;
    }
    QFile seed(*m_locations.seedPath);
    if (!seed.copy(path)) {
        logError(QStringLiteral("ERROR DB09: Could not copy prepopulated database to lib directory"),
                 "copyPrepopulatedDatabase(toUrl:)");
        trackError(GA_ERROR_CODES::DB09, seed.errorString());
        return;
    }
    // QFile::copy() carries the seed's permissions over, so a read-only seed would otherwise give
    // a store that cannot be written.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::optional<std::vector<std::shared_ptr<platform::ManagedObject>>> DatabaseMigrator::fetchAllCachedResponses()
{
    const std::shared_ptr<platform::ManagedObjectContext> context = managedObjectContext();
    if (!context)
        return std::nullopt;
    std::optional<std::vector<std::shared_ptr<platform::ManagedObject>>> result;
    context->performAndWait([&]() {
        platform::StoreError error;
        auto items = context->fetch(platform::FetchRequest(CachedURLResponseEntity::name()), &error);
        if (!items) {
            trackError(GA_ERROR_CODES::DB06, error.localizedDescription());
            return;
        }
        result = std::move(items);
    });
    return result;
}

void DatabaseMigrator::removeMigrationStore()
{
    const std::shared_ptr<platform::PersistentStoreCoordinator> coordinator = persistentStoreCoordinator();
    if (!coordinator)
        return;
    // The path is read first, then the context is let go before its store is closed. As m_built
    // stays true, managedObjectContext() returns null from here on.
    const QString path = coordinator->storePath();
    m_context.reset();
    coordinator->close();
    // A file left behind is opened by the next migration instead of a fresh copy of the seed, so
    // each failure is reported, companions included, with what the file system said.
    for (const QString &file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        // SQLite's companion files need not exist, so an absent one is no failure.
        if (!QFileInfo::exists(file))
            continue;
        QFile removed(file);
        if (!removed.remove())
            trackError(GA_ERROR_CODES::DB08, QStringLiteral("Could not remove ") + QFileInfo(file).fileName()
                                                 + QStringLiteral(": ") + removed.errorString());
    }
}

} // namespace svk
