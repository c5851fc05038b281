#pragma once

#include "ClaimKit/core/ClaimKitFrameworkDelegate.h"
#include "ClaimKit/core/RequestError.h"

#include <platform/store/ManagedObjectContext.h>
#include <platform/store/ManagedObjectModel.h>
#include <platform/store/PersistentStoreCoordinator.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace ck {

class Insurance;

struct DataManagerConfiguration {
    static const QString &modelName();     // "Solvarkin_Meld_Skade"
    static const QString &sqliteName();    // modelName + ".sqlite"
    static const QString &sqliteShmName(); // modelName + ".sqlite-shm"
    static const QString &sqliteWalName(); // modelName + ".sqlite-wal"
};

// The framework's object database: the object model, one SQLite store in the Documents folder
// and one main-queue context; built on first use, forgotten by resetDatabase(). Back-end answers
// come in only through the four imports, each on a private-queue child of the main context.
class DataManager {
public:
    using ErrorCompletion = std::function<void(const std::optional<RequestError> &)>;

    static DataManager &sharedManager();

    QString applicationDocumentsDirectory();
    void setApplicationDocumentsDirectory(const QString &directory);
    std::shared_ptr<const platform::ManagedObjectModel> managedObjectModel();
    std::shared_ptr<platform::PersistentStoreCoordinator> persistentStoreCoordinator();
    std::shared_ptr<platform::ManagedObjectContext> managedObjectContext();
    void setManagedObjectContext(std::shared_ptr<platform::ManagedObjectContext> context);

    // Saves the main context when it has changes (main thread).
    void saveContext();
    // Closes and deletes the store files and forgets the stack; the next use builds an empty one.
    // Any thread. An import begun on the store before it was reset keeps nothing (saveChildContext).
    void resetDatabase();
    void removeDatabaseFiles();
    // Whether there is a store to reset: one built in this process, or its file left on disk.
    bool storeExists();

    // The resets so far. Taken as a piece of work for the store begins (a fetch sends its request),
    // it tells when the work goes on whether the store it began on is still the present one.
    quint64 storeMark();
    // The main context of the store `mark` was taken on; none, and no store built, once that store
    // has been reset: a fetch begun for the customer who left never opens the next one's store.
    std::shared_ptr<platform::ManagedObjectContext> managedObjectContext(quint64 mark);

    // Each returns at once. A successful import completes on the main queue after the main
    // context has been saved; a failed one (a mapping error, or a save that did not go through)
    // completes with the error, and nothing of it is saved. `session`: the host's session the
    // answer was asked under (NetworkRequest::sessionMark); see saveChildContext. `store`: the
    // storeMark() taken as the answer was asked for. An import whose session has ended, or whose
    // store has been reset since, completes at once with RequestError::sessionEnded(), on the
    // caller's thread, and builds no store: the reset's store stays gone until the next customer's
    // own first use.
    void importCustomer(const QJsonObject &json, ErrorCompletion completion = {},
                        std::optional<SessionMark> session = std::nullopt, std::optional<quint64> store = std::nullopt);
    void importInsurances(const QJsonArray &json, ErrorCompletion completion = {},
                          std::optional<SessionMark> session = std::nullopt, std::optional<quint64> store = std::nullopt);
    void importRisc(const QJsonObject &json, const std::shared_ptr<Insurance> &insurance, ErrorCompletion completion = {},
                    std::optional<SessionMark> session = std::nullopt, std::optional<quint64> store = std::nullopt);
    void importClaims(const QJsonArray &json, ErrorCompletion completion = {},
                      std::optional<SessionMark> session = std::nullopt, std::optional<quint64> store = std::nullopt);
    // Saves the child into the parent, then the parent into the store on the main queue. With a
    // `session`, only within it: a session no longer the present one before the child's save saves
    // nothing; one that ends before or during the main context's save has everything of the store
    // forgotten (forgetStoredData), for the store then holds nothing of a later session. A parent
    // that is no longer the main context (the store was reset since the import began: the host's
    // sign-out) saves nothing and forgets nothing, for the main context is then the next store's.
    // Each completes with RequestError::sessionEnded().
    void saveChildContext(const std::shared_ptr<platform::ManagedObjectContext> &child,
                          const std::shared_ptr<platform::ManagedObjectContext> &parentContext,
                          ErrorCompletion completion, std::optional<SessionMark> session = std::nullopt);
    // Deletes every object of the store through the main context and saves it, so that the screens
    // on it show none (main thread).
    void forgetStoredData();

    DataManager(const DataManager &) = delete;
    DataManager &operator=(const DataManager &) = delete;

private:
    DataManager() = default;
    // A private-queue child of the main context; none when `session` has ended or `store` has been
    // reset (see the imports), and then `completion` has been told so.
    std::shared_ptr<platform::ManagedObjectContext> newImportContext(const std::optional<SessionMark> &session,
                                                                     const std::optional<quint64> &store,
                                                                     const ErrorCompletion &completion);
    // Whether `context` is the main context of the present store (not one a reset has forgotten).
    bool isPresentStore(const std::shared_ptr<platform::ManagedObjectContext> &context);
    std::shared_ptr<platform::PersistentStoreCoordinator> buildCoordinator();

    std::recursive_mutex m_mutex;
    std::optional<QString> m_applicationDocumentsDirectory;
    std::shared_ptr<const platform::ManagedObjectModel> m_managedObjectModel;
    std::shared_ptr<platform::PersistentStoreCoordinator> m_persistentStoreCoordinator;
    std::shared_ptr<platform::ManagedObjectContext> m_managedObjectContext;
    quint64 m_resets = 0;
};

} // namespace ck
