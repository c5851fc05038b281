/*
 * Keeps one SQLite store and context for the cache and saves the context periodically from a
 * separate thread. The first use of either accessor builds the stack: the folder is made, a seed
 * is copied if no store file exists, the store is opened, and then the coordinator and context are
 * set. The timer thread calls saveContext(), which works on the context's queue. The timer mutex
 * guards the stop flag, not the context.
 */
#include "app/cache/CacheManagedObjectContext.h"

#include "app/cache/CacheModel.h"
#include "app/session/StoredPreferences.h"
#include "app/shell/ErrorCodes.h"
#include "app/shell/Logging.h"
#include "app/tracking/Tracking.h"

#include <platform/bundle/Bundle.h>
#include <platform/core/PrivateFiles.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <chrono>

namespace svk {

namespace {
const QString storeFileName = QStringLiteral("Prepopulated_prod.sqlite");

void trackError(const char *code, const QString &message)
{
    Tracking::sharedInstance().trackError(QString::fromLatin1(code), message);
}
} // namespace

CacheLocations CacheLocations::standard()
{
    CacheLocations locations;
    locations.libraryDirectory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    locations.seedPath = platform::Bundle::main().pathForResource(QStringLiteral("Prepopulated_prod"), QStringLiteral("sqlite"));
    return locations;
}

CacheManagedObjectContext &CacheManagedObjectContext::sharedInstance()
{
    static CacheManagedObjectContext instance(CacheLocations::standard());
    return instance;
}

CacheManagedObjectContext::CacheManagedObjectContext(CacheLocations locations, double waitingTimeInSeconds)
    : WAITING_TIME_IN_MS(waitingTimeInSeconds)
    , m_locations(std::move(locations))
{
    // Started in the constructor's body, when the members the thread uses have been initialised.
    m_timer = std::thread([this]() { runSaveTimer(); });
}

CacheManagedObjectContext::~CacheManagedObjectContext()
{
    {
        // The flag changes under the mutex the timer waits with, so the wake-up cannot fall
        // unnoticed between its test and its wait. The join below also waits for a save already
        // running.
        std::lock_guard lock(m_timerMutex);
        m_stopping = true;
    }
    m_timerWake.notify_all();
    m_timer.join();
}

void CacheManagedObjectContext::runSaveTimer()
{
    const auto interval = std::chrono::duration<double>(WAITING_TIME_IN_MS);
    std::unique_lock lock(m_timerMutex);
    auto next = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(interval);
    while (!m_stopping) {
        // The deadline is absolute and moves by whole intervals: with 10 seconds, saves fall due
        // at 10, 20 and 30 even if one takes 2. A true result means stop; a timeout goes on to
        // save.
        if (m_timerWake.wait_until(lock, next, [this]() { return m_stopping; }))
            break;
        // The mutex is released during the save so that the destructor can set the flag meanwhile;
        // the loop tests it once the lock is held again.
        lock.unlock();
        saveContext();
        lock.lock();
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(interval);
    }
}

QString CacheManagedObjectContext::storePath() const
{
    return QDir(m_locations.libraryDirectory).filePath(storeFileName);
}

std::shared_ptr<platform::PersistentStoreCoordinator> CacheManagedObjectContext::persistentStoreCoordinator()
{
    // Both accessors share this flag, so the build runs once whichever is called first, and
    // callers on other threads wait until it ends.
    std::call_once(m_built, [this]() { buildStack(); });
    return m_coordinator;
}

std::shared_ptr<platform::ManagedObjectContext> CacheManagedObjectContext::managedObjectContext()
{
    std::call_once(m_built, [this]() { buildStack(); });
    return m_context;
}

void CacheManagedObjectContext::buildStack()
{
    auto coordinator = std::make_shared<platform::PersistentStoreCoordinator>(cacheObjectModel());
    // The app data folder: the user's alone (the store opens, or reports, either way).
    platform::makePrivateFolder(m_locations.libraryDirectory);
    const QString path = storePath();
    logInfo(QStringLiteral("Store url: ") + QUrl::fromLocalFile(path).toString(), "persistentStoreCoordinator");
    // The copy has to come before the store is opened, because a file already at this path stops
    // the seeding.
    copyPrepopulatedDatabase(path);
    platform::StoreError error;
    if (!coordinator->addSQLiteStore(path, &error)) {
        trackError(GA_ERROR_CODES::DB02, error.localizedDescription());
        return;
    }
    // Each card page's body is read about once: reading the pages with a system call each costs
    // less than the page faults of a first touch of every mapped page.
    coordinator->setMemoryMapSize(0);
    m_coordinator = coordinator;
    m_context = platform::ManagedObjectContext::create(platform::ConcurrencyType::PrivateQueue);
    m_context->setPersistentStoreCoordinator(m_coordinator);
}

void CacheManagedObjectContext::copyPrepopulatedDatabase(const QString &path)
{
    if (QFileInfo::exists(path)) {
        logInfo(QStringLiteral("There are no database to start with"), "copyPrepopulatedDatabase(_:)");
        return;
    }
    logInfo(QStringLiteral("Copying prepopulated database"), "copyPrepopulatedDatabase(_:)");
    if (!m_locations.seedPath)
        return;
    QFile seed(*m_locations.seedPath);
    if (!seed.copy(path)) {
        logError(QStringLiteral("Was not able to copy database"), "copyPrepopulatedDatabase(_:)");
        trackError(GA_ERROR_CODES::DB11, seed.errorString());
        return;
    }
    // A copy out of the app's resources is read-only; the live store must be writable.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Reached after a successful copy alone, so an existing store or a failed copy leaves the
    // recorded version as it was.
    StoredPreferences().setCurrentDatabaseVersion();
}

void CacheManagedObjectContext::saveContext()
{
    logInfo(QStringLiteral("Saving context"), "saveContext()");
    // This can itself build the stack: if nothing has used the cache by the first tick, the timer
    // thread does so here.
    const std::shared_ptr<platform::ManagedObjectContext> context = managedObjectContext();
    if (!context)
        return;
    // The call waits for the block, so capturing the local pointer by reference holds. A failed
    // save is logged and tracked, and a later tick tries again if the context still has changes.
    context->performAndWait([&context]() {
        if (!context->hasChanges())
            return;
        logInfo(QStringLiteral("managedobjectcontext has changes. Will proceed by saving"), "saveContext()");
        platform::StoreError error;
        if (context->save(&error)) {
            logInfo(QStringLiteral("Successfully saved changes to persistent store. "), "saveContext()");
            return;
        }
        logError(QStringLiteral("Unresolved error ") + error.message, "saveContext()");
        trackError(GA_ERROR_CODES::DB01, error.localizedDescription());
    });
}

} // namespace svk
