#pragma once

#include "app/cache/CacheManagedObjectContext.h"

#include <platform/store/ManagedObject.h>

#include <optional>
#include <vector>

namespace svk {

// After an app update, merges the entries of the app's seed database into the live response cache:
// opens a copy of the seed ("MigrationDatabase.sqlite" in the library folder), adds every entry of it
// to the live context that the live store does not hold yet, saves, records the app's version as
// the database version and removes the copy. Runs synchronously on the caller's thread.
class DatabaseMigrator {
public:
    // The shared cache stack and the standard locations.
    DatabaseMigrator();
    // A live stack and locations of the caller's choosing (tests).
    DatabaseMigrator(CacheManagedObjectContext &live, CacheLocations locations);

    void migrate();

private:
    std::shared_ptr<platform::PersistentStoreCoordinator> persistentStoreCoordinator();
    std::shared_ptr<platform::ManagedObjectContext> managedObjectContext();
    std::optional<std::vector<std::shared_ptr<platform::ManagedObject>>> fetchAllCachedResponses();
    void removeMigrationStore();
    void copyPrepopulatedDatabase(const QString &path);

    CacheManagedObjectContext &m_live;
    CacheLocations m_locations;
    bool m_built = false;
    std::shared_ptr<platform::PersistentStoreCoordinator> m_coordinator;
    std::shared_ptr<platform::ManagedObjectContext> m_context;
};

} // namespace svk
