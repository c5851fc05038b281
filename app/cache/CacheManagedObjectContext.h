#pragma once

#include <platform/store/ManagedObjectContext.h>
#include <platform/store/PersistentStoreCoordinator.h>

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace svk {

// Where the response cache lives: the store file "Prepopulated_prod.sqlite" in the library folder,
// seeded from the app's resource "Prepopulated_prod.sqlite" when it is missing.
struct CacheLocations {
    QString libraryDirectory;
    std::optional<QString> seedPath; // none: the app carries no seed
    // The app's data folder and the main bundle's seed.
    static CacheLocations standard();
};

// The response cache's stack: the model, the store and the one context that all cache code shares
// (private queue: every use goes through performAndWait). The stack is built on first use; the
// context's changes are saved every WAITING_TIME_IN_MS seconds (10) from a save thread of its own
// (the cache manager saves each change it makes itself: the timer saves what a failed save left).
class CacheManagedObjectContext {
public:
    static CacheManagedObjectContext &sharedInstance();

    // A stack of its own (tests); starts the save timer with the given interval in seconds.
    explicit CacheManagedObjectContext(CacheLocations locations, double waitingTimeInSeconds = 10.0);
    ~CacheManagedObjectContext();
    CacheManagedObjectContext(const CacheManagedObjectContext &) = delete;
    CacheManagedObjectContext &operator=(const CacheManagedObjectContext &) = delete;

    const double WAITING_TIME_IN_MS; // seconds, despite the name

    const QString &libraryDirectory() const { return m_locations.libraryDirectory; }
    QString storePath() const;
    // Null when the store could not be opened (then for the rest of the process).
    std::shared_ptr<platform::PersistentStoreCoordinator> persistentStoreCoordinator();
    std::shared_ptr<platform::ManagedObjectContext> managedObjectContext();

    // Seeds `path` from the app's seed when no file exists there; records the database version.
    void copyPrepopulatedDatabase(const QString &path);
    // Saves the context when it has changes.
    void saveContext();

private:
    void buildStack();
    void runSaveTimer();

    CacheLocations m_locations;
    std::once_flag m_built;
    std::shared_ptr<platform::PersistentStoreCoordinator> m_coordinator;
    std::shared_ptr<platform::ManagedObjectContext> m_context;

    std::mutex m_timerMutex;
    std::condition_variable m_timerWake;
    bool m_stopping = false;
    std::thread m_timer;
};

} // namespace svk
