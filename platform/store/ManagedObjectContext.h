#pragma once

#include "platform/store/EqualityIndexes.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ObjectID.h"
#include "platform/store/StoreError.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

class PersistentStoreCoordinator;
class SerialQueue;

enum class ConcurrencyType {
    MainQueue,    // belongs to the main queue
    PrivateQueue, // has its own serial queue; use it through perform/performAndWait
};

// What a save or a child's save changed in a context.
struct ObjectsDidChange {
    std::vector<ObjectID> inserted;
    std::vector<ObjectID> updated;
    std::vector<ObjectID> deleted;
    bool isEmpty() const { return inserted.empty() && updated.empty() && deleted.empty(); }
};

// The values of one object as a fetch would show them, read without registering the object in the
// context (see ManagedObjectContext::fetchValues).
struct FetchedValues {
    const EntityDescription *entity = nullptr;
    std::vector<QVariant> values; // stored form, by slot of the root table

    // An attribute's value, as ManagedObject::value gives it; invalid for an unknown key or unset.
    QVariant value(const QString &key) const;
};

// A scratch pad of objects over a coordinator or over a parent context. Saving a child context
// moves its changes into the parent; saving a context on the coordinator writes its changes to the
// store in one transaction. Each object has one instance per context. Fetches see the context's
// own unsaved changes and those of its parents.
//
// Work with a context and its objects on its queue: the main thread for a main-queue context,
// inside perform/performAndWait for a private-queue one. The context also locks itself, so a
// child's save can reach into its parent from the child's queue.
class ManagedObjectContext : public std::enable_shared_from_this<ManagedObjectContext> {
public:
    static std::shared_ptr<ManagedObjectContext> create(ConcurrencyType type);
    ~ManagedObjectContext();
    ManagedObjectContext(const ManagedObjectContext &) = delete;
    ManagedObjectContext &operator=(const ManagedObjectContext &) = delete;

    ConcurrencyType concurrencyType() const { return m_type; }
    void setPersistentStoreCoordinator(std::shared_ptr<PersistentStoreCoordinator> coordinator);
    // The coordinator of this context or of its nearest ancestor.
    std::shared_ptr<PersistentStoreCoordinator> persistentStoreCoordinator() const;
    void setParentContext(std::shared_ptr<ManagedObjectContext> parent);
    std::shared_ptr<ManagedObjectContext> parentContext() const { return m_parent; }

    // Runs `block` on the context's queue later (in order).
    void perform(std::function<void()> block);
    // Runs `block` on the context's queue and returns when it has run; runs it at once when
    // called on that queue already. A private queue that is idle runs it on the calling thread.
    void performAndWait(const std::function<void()> &block);

    std::shared_ptr<ManagedObject> insertNewObject(const QString &entityName);
    template <typename T>
    std::shared_ptr<T> insertNewObject(const QString &entityName)
    {
        return std::dynamic_pointer_cast<T>(insertNewObject(entityName));
    }
    // Marks the object deleted and applies the delete rules of its relationships.
    void deleteObject(const std::shared_ptr<ManagedObject> &object);

    // Objects matching the request, in the sort order; an empty list with `error` set on failure.
    std::vector<std::shared_ptr<ManagedObject>> execute(const FetchRequest &request, StoreError *error = nullptr);
    // The same, with a failure told apart from an empty result.
    std::optional<std::vector<std::shared_ptr<ManagedObject>>> fetch(const FetchRequest &request,
                                                                     StoreError *error = nullptr);
    // The values of the objects the request matches, as fetch() would show them, in the same order,
    // without registering objects: for reading large rows once (a registered object is held, with
    // its values, as long as the context lives). Objects the context holds at the row's version
    // give their values without a read. With unsaved changes of the entity in the context or a
    // parent, the objects are fetched and registered as fetch() does.
    std::optional<std::vector<FetchedValues>> fetchValues(const FetchRequest &request, StoreError *error = nullptr);
    // The number of rows deleted, or nothing on failure. See BatchDeleteRequest.
    std::optional<int> execute(const BatchDeleteRequest &request, StoreError *error = nullptr);
    // This context's instance of the object, loaded when needed; null when it does not exist
    // (or is deleted) as this context sees it.
    std::shared_ptr<ManagedObject> existingObject(const ObjectID &id, StoreError *error = nullptr);

    bool hasChanges() const;
    std::vector<std::shared_ptr<ManagedObject>> registeredObjects() const;
    std::vector<std::shared_ptr<ManagedObject>> insertedObjects() const;
    std::vector<std::shared_ptr<ManagedObject>> updatedObjects() const;
    std::vector<std::shared_ptr<ManagedObject>> deletedObjects() const;

    // Validates and saves; on failure the changes stay in the context.
    bool save(StoreError *error = nullptr);
    // Forgets every registered object and every unsaved change.
    void reset();

    // Called on the context's queue after a save, or after a child's save brought changes in.
    using ChangeObserver = std::function<void(const ObjectsDidChange &)>;
    int addObjectsDidChangeObserver(ChangeObserver observer);
    void removeObjectsDidChangeObserver(int token);

private:
    friend class ManagedObject;
    using Lock = std::lock_guard<std::recursive_mutex>;

    // An object changed and not yet saved, in this context or a parent.
    struct Pending {
        const EntityDescription *entity = nullptr;
        bool deleted = false;
        std::shared_ptr<ManagedObject> source; // the changed instance (read it under its lock)
        qint64 version = 0;
    };

    explicit ManagedObjectContext(ConcurrencyType type);

    bool isOnQueue() const;
    std::shared_ptr<ManagedObject> objectFor(const ObjectID &id, StoreError *error);
    std::shared_ptr<ManagedObject> registerObject(const EntityDescription *entity, const ObjectID &id,
                                                  std::vector<QVariant> values, qint64 version);
    std::optional<Pending> pendingFor(const ObjectID &id) const;
    void collectPending(const EntityDescription *root, QHash<ObjectID, Pending> &out) const;
    void relink(ManagedObject &source, const PropertyInfo *toOne, const QVariant &before, const QVariant &after);
    void markToManyLoaded(ManagedObject &object);
    bool hasChangesFor(const EntityDescription *root) const;
    bool changedInChain(const ObjectID &id) const;
    // The changed objects, here and in the parents, whose `slot` holds a value of index key `key`.
    QSet<ObjectID> probe(const EntityDescription *root, int slot, const QString &key);
    // A value of the object changed: it counts as updated (unless inserted or deleted) and the
    // equality indexes follow. The caller holds the lock.
    void slotChanged(ManagedObject &object, int slot, const QVariant &before, const QVariant &after);
    void refresh(ManagedObject &object, const std::vector<QVariant> &values, qint64 version);
    static std::vector<QVariant> valuesOf(const ManagedObject &source);
    std::vector<std::shared_ptr<ManagedObject>> destinations(const ManagedObject &object, const PropertyInfo *toMany);
    bool validate(StoreError *error);
    void absorb(ManagedObjectContext &child, ObjectsDidChange &changes);
    void notify(const ObjectsDidChange &changes);
    void clearChanges();

    ConcurrencyType m_type;
    std::shared_ptr<std::recursive_mutex> m_lock;
    std::shared_ptr<SerialQueue> m_queue; // PrivateQueue only
    std::shared_ptr<PersistentStoreCoordinator> m_coordinator;
    std::shared_ptr<ManagedObjectContext> m_parent;

    QHash<ObjectID, std::shared_ptr<ManagedObject>> m_registered;
    // The same objects by root entity and primary key: a fetch looks its rows up in the table of
    // one entity's objects, which stays small and in cache, not in the table of every object.
    QHash<const EntityDescription *, QHash<qint64, ManagedObject *>> m_byRoot;
    ManagedObject *registeredObject(const QHash<qint64, ManagedObject *> *ofRoot, qint64 pk) const
    {
        if (!ofRoot)
            return nullptr;
        const auto found = ofRoot->constFind(pk);
        return found == ofRoot->constEnd() ? nullptr : *found;
    }
    const QHash<qint64, ManagedObject *> *registeredOf(const EntityDescription *root) const
    {
        const auto found = m_byRoot.constFind(root);
        return found == m_byRoot.constEnd() ? nullptr : &*found;
    }
    void unregister(const ObjectID &id);
    QSet<ObjectID> m_inserted;
    QSet<ObjectID> m_updated;
    QSet<ObjectID> m_deleted;
    EqualityIndexes m_indexes; // over m_inserted and m_updated
    QSet<ObjectID> m_unnotified; // ids changed here and not yet told to observers
    // Moves on whenever an object may stop counting as inserted, updated or not yet told: an
    // object whose m_trackedAt is this number is in m_unnotified and in m_inserted or m_updated.
    quint64 m_trackingEpoch = 1;

    QHash<int, ChangeObserver> m_observers;
    int m_nextObserver = 1;
};

} // namespace platform
