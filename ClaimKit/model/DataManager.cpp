#include "ClaimKit/model/DataManager.h"

#include "ClaimKit/model/CIRisc.h"
#include "ClaimKit/model/Claim.h"
#include "ClaimKit/model/Customer.h"
#include "ClaimKit/model/Insurance.h"
#include "ClaimKit/model/ObjectModel.h"
#include "ClaimKit/model/TIRisc.h"

#include "ClaimKit/core/Logger.h"

#include <platform/core/FatalError.h>
#include <platform/core/PrivateFiles.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>
#include <QtDebug>

namespace ck {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

RequestError saveFailure(const QString &text, const platform::StoreError &error)
{
    return RequestError::serialization(PlatformError{QStringLiteral("ClaimKitDatabase"), error.code,
                                                     text + error.localizedDescription()});
}

} // namespace

const QString &DataManagerConfiguration::modelName()
{
    static const QString name = QStringLiteral("Solvarkin_Meld_Skade");
    return name;
}

const QString &DataManagerConfiguration::sqliteName()
{
    static const QString name = modelName() + QStringLiteral(".sqlite");
    return name;
}

const QString &DataManagerConfiguration::sqliteShmName()
{
    static const QString name = modelName() + QStringLiteral(".sqlite-shm");
    return name;
}

const QString &DataManagerConfiguration::sqliteWalName()
{
    static const QString name = modelName() + QStringLiteral(".sqlite-wal");
    return name;
}

DataManager &DataManager::sharedManager()
{
    static DataManager *manager = new DataManager;
    return *manager;
}

QString DataManager::applicationDocumentsDirectory()
{
    Lock lock(m_mutex);
    if (!m_applicationDocumentsDirectory) {
        // The app's own documents folder, inside its private data folder: the desktop's shared
        // Documents folder is the user's, and the store makes its folder 0700.
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (data.isEmpty())
            platform::fatalError(QStringLiteral("No Documents folder for the ClaimKit database"));
        m_applicationDocumentsDirectory = data + QStringLiteral("/Documents");
    }
    return *m_applicationDocumentsDirectory;
}

void DataManager::setApplicationDocumentsDirectory(const QString &directory)
{
    Lock lock(m_mutex);
    m_applicationDocumentsDirectory = directory;
}

std::shared_ptr<const platform::ManagedObjectModel> DataManager::managedObjectModel()
{
    Lock lock(m_mutex);
    if (!m_managedObjectModel)
        m_managedObjectModel = makeObjectModel();
    return m_managedObjectModel;
}

std::shared_ptr<platform::PersistentStoreCoordinator> DataManager::persistentStoreCoordinator()
{
    Lock lock(m_mutex);
    if (!m_persistentStoreCoordinator)
        m_persistentStoreCoordinator = buildCoordinator();
    return m_persistentStoreCoordinator;
}

std::shared_ptr<platform::PersistentStoreCoordinator> DataManager::buildCoordinator()
{
    const QString directory = applicationDocumentsDirectory();
    // The store holds the customer's data; the coordinator makes the file itself 0600.
    if (QString reason; !platform::makePrivateFolder(directory, &reason))
        qWarning().noquote() << QStringLiteral("The ClaimKit database folder is not private: ") + reason;
    const QString path = QDir(directory).filePath(DataManagerConfiguration::sqliteName());
    auto coordinator = std::make_shared<platform::PersistentStoreCoordinator>(managedObjectModel());
    platform::StoreError error;
    if (coordinator->addSQLiteStore(path, &error))
        return coordinator;
    qWarning().noquote() << QStringLiteral("Unresolved error Failed to initialize the application's saved data, "
                                           "There was an error creating or loading the application's saved data.: ")
                                + error.localizedDescription();
    // The database only mirrors the back end: start again from an empty store.
    removeDatabaseFiles();
    coordinator = std::make_shared<platform::PersistentStoreCoordinator>(managedObjectModel());
    if (!coordinator->addSQLiteStore(path, &error))
        platform::fatalError(QStringLiteral("Failed to initialize the application's saved data: ")
                             + error.localizedDescription());
    return coordinator;
}

std::shared_ptr<platform::ManagedObjectContext> DataManager::managedObjectContext()
{
    Lock lock(m_mutex);
    if (!m_managedObjectContext) {
        auto context = platform::ManagedObjectContext::create(platform::ConcurrencyType::MainQueue);
        context->setPersistentStoreCoordinator(persistentStoreCoordinator());
        m_managedObjectContext = context;
    }
    return m_managedObjectContext;
}

void DataManager::setManagedObjectContext(std::shared_ptr<platform::ManagedObjectContext> context)
{
    Lock lock(m_mutex);
    m_managedObjectContext = std::move(context);
}

void DataManager::saveContext()
{
    auto context = managedObjectContext();
    if (!context->hasChanges())
        return;
    platform::StoreError error;
    if (!context->save(&error))
        qWarning().noquote() << QStringLiteral("Unresolved error ") + error.localizedDescription();
}

void DataManager::resetDatabase()
{
    CK_LOG_WARN(QStringLiteral("Resetting ClaimKit database!"));
    Lock lock(m_mutex);
    // An open connection would go on writing beside the new store's files; close it first.
    if (m_persistentStoreCoordinator)
        m_persistentStoreCoordinator->close();
    removeDatabaseFiles();
    m_managedObjectContext.reset();
    ++m_resets;
    // The model stays: it is the same schema for the next store, and objects still held by
    // screens or steps that are going point into its entity descriptions.
    m_persistentStoreCoordinator.reset();
}

bool DataManager::storeExists()
{
    Lock lock(m_mutex);
    if (m_persistentStoreCoordinator)
        return true;
    const QDir directory(applicationDocumentsDirectory());
    for (const QString &name : {DataManagerConfiguration::sqliteName(), DataManagerConfiguration::sqliteShmName(),
                                DataManagerConfiguration::sqliteWalName()}) {
        if (QFile::exists(directory.filePath(name)))
            return true;
    }
    return false;
}

quint64 DataManager::storeMark()
{
    Lock lock(m_mutex);
    return m_resets;
}

std::shared_ptr<platform::ManagedObjectContext> DataManager::managedObjectContext(quint64 mark)
{
    Lock lock(m_mutex);
    return mark == m_resets ? managedObjectContext() : nullptr;
}

void DataManager::removeDatabaseFiles()
{
    CK_LOG_WARN(QStringLiteral("Removing database files!"));
    const QDir directory(applicationDocumentsDirectory());
    for (const QString &name : {DataManagerConfiguration::sqliteName(), DataManagerConfiguration::sqliteShmName(),
                                DataManagerConfiguration::sqliteWalName()}) {
        const QString path = directory.filePath(name);
        if (!QFile::remove(path))
            CK_LOG_ERROR(QStringLiteral("Could not delete file at filepath: ") + QUrl::fromLocalFile(path).toString());
    }
}

// --- imports -----------------------------------------------------------------------------------

std::shared_ptr<platform::ManagedObjectContext> DataManager::newImportContext(const std::optional<SessionMark> &session,
                                                                             const std::optional<quint64> &store,
                                                                             const ErrorCompletion &completion)
{
    std::shared_ptr<platform::ManagedObjectContext> parent;
    {
        // Under the lock a reset takes: the store is either the one the answer was asked for, built
        // (or still open) before the reset, which then closes it, or none is built.
        Lock lock(m_mutex);
        if (isPresentSession(session))
            parent = store ? managedObjectContext(*store) : managedObjectContext();
    }
    if (!parent) {
        if (completion)
            completion(RequestError::sessionEnded());
        return nullptr;
    }
    auto child = platform::ManagedObjectContext::create(platform::ConcurrencyType::PrivateQueue);
    child->setParentContext(parent);
    return child;
}

bool DataManager::isPresentStore(const std::shared_ptr<platform::ManagedObjectContext> &context)
{
    Lock lock(m_mutex);
    return context && context == m_managedObjectContext;
}

void DataManager::saveChildContext(const std::shared_ptr<platform::ManagedObjectContext> &child,
                                   const std::shared_ptr<platform::ManagedObjectContext> &parentContext,
                                   ErrorCompletion completion, std::optional<SessionMark> session)
{
    // On the child's queue: an answer of a session that has ended, or one begun on a store that has
    // been reset since, brings nothing into the main context, which the screens show.
    if (!isPresentSession(session) || !isPresentStore(parentContext)) {
        if (completion)
            completion(RequestError::sessionEnded());
        return;
    }
    // Objects get their lasting identity when they are inserted, so there is no separate step
    // for permanent identifiers here.
    platform::StoreError error;
    if (!child->save(&error)) {
        CK_LOG_ERROR(QStringLiteral("Failure to save child context: ") + error.localizedDescription());
        if (completion)
            completion(saveFailure(QStringLiteral("Failure to save child context: "), error));
        return;
    }
    parentContext->perform([this, parentContext, completion, session] {
        enum class Outcome { Saved, Failed, SessionEnded, StoreReset } outcome = Outcome::Saved;
        platform::StoreError error;
        {
            // A reset from another thread waits for the save, and a save never reaches a store that
            // has been reset: the store's close and its files' deletion are under the same lock.
            Lock lock(m_mutex);
            bool saved = false;
            if (parentContext != m_managedObjectContext) {
                // Reset since the import began (the host's sign-out): what it brought went with the
                // store, and the main context is the next store's, which keeps nothing of it.
                outcome = Outcome::StoreReset;
            } else if (!keepWithinSession(session, [&] { saved = parentContext->save(&error); })) {
                // The session ended after the child's save: what it brought is in the main context,
                // saved or not, and may be on disk. Everything there is of that session or an
                // earlier one (a later session's imports begin only once it is the present one), so
                // all goes.
                CK_LOG_WARN(QStringLiteral("An answer of a session that has ended is not kept"));
                forgetStoredData();
                outcome = Outcome::SessionEnded;
            } else if (!saved) {
                outcome = Outcome::Failed;
            }
        }
        if (outcome == Outcome::Failed)
            CK_LOG_ERROR(QStringLiteral("Failure to save main context: ") + error.localizedDescription());
        if (!completion)
            return;
        switch (outcome) {
        case Outcome::Saved:
            completion(std::nullopt);
            break;
        case Outcome::Failed:
            completion(saveFailure(QStringLiteral("Failure to save main context: "), error));
            break;
        case Outcome::SessionEnded:
        case Outcome::StoreReset:
            completion(RequestError::sessionEnded());
            break;
        }
    });
}

void DataManager::forgetStoredData()
{
    const auto context = managedObjectContext();
    for (const auto &entity : managedObjectModel()->entities()) {
        // A fetch of a root entity takes its subentities too.
        if (entity->superentity())
            continue;
        for (const auto &object : context->execute(platform::FetchRequest(entity->name())))
            context->deleteObject(object);
    }
    platform::StoreError error;
    if (context->hasChanges() && !context->save(&error)) {
        // Unsaved, the deletions still hide the objects from the screens; the file goes at the
        // host's reset.
        CK_LOG_ERROR(QStringLiteral("Failure to forget the stored data: ") + error.localizedDescription());
    }
}

void DataManager::importCustomer(const QJsonObject &json, ErrorCompletion completion, std::optional<SessionMark> session,
                                 std::optional<quint64> store)
{
    auto child = newImportContext(session, store, completion);
    if (!child)
        return;
    child->perform([this, child, json, completion, session] {
        Customer::newOrUpdatedFrom(json, child);
        saveChildContext(child, child->parentContext(), completion, session);
    });
}

void DataManager::importInsurances(const QJsonArray &json, ErrorCompletion completion, std::optional<SessionMark> session,
                                   std::optional<quint64> store)
{
    auto child = newImportContext(session, store, completion);
    if (!child)
        return;
    child->perform([this, child, json, completion, session] {
        if (auto error = Insurance::insertOrUpdateInsurancesForLoggedInCustomerFrom(json, child)) {
            if (completion)
                completion(error);
            return;
        }
        saveChildContext(child, child->parentContext(), completion, session);
    });
}

void DataManager::importRisc(const QJsonObject &json, const std::shared_ptr<Insurance> &insurance,
                             ErrorCompletion completion, std::optional<SessionMark> session, std::optional<quint64> store)
{
    auto child = newImportContext(session, store, completion);
    if (!child)
        return;
    const platform::ObjectID insuranceID = insurance ? insurance->objectID() : platform::ObjectID();
    child->perform([this, child, json, insuranceID, completion, session] {
        auto own = insuranceID.isNull() ? nullptr
                                        : std::dynamic_pointer_cast<Insurance>(child->existingObject(insuranceID));
        const auto category = own ? own->category() : std::nullopt;
        if (!category) {
            if (completion)
                completion(RequestError::invalidRequest());
            return;
        }
        const auto error = *category == InsuranceCategory::CarInsurance ? CIRisc::insertOrUpdateRiscFrom(json, own, child)
                                                                        : TIRisc::insertOrUpdateRiscFrom(json, own, child);
        if (error) {
            if (completion)
                completion(error);
            return;
        }
        saveChildContext(child, child->parentContext(), completion, session);
    });
}

void DataManager::importClaims(const QJsonArray &json, ErrorCompletion completion, std::optional<SessionMark> session,
                               std::optional<quint64> store)
{
    auto child = newImportContext(session, store, completion);
    if (!child)
        return;
    child->perform([this, child, json, completion, session] {
        Claim::importList(json, child);
        saveChildContext(child, child->parentContext(), completion, session);
    });
}

} // namespace ck
