/*
 * Keeps the sets of inserted, updated and deleted ids in step with the equality indexes and the
 * tracking epoch, and turns them into a save. A changed value enters through slotChanged; save
 * then validates, passes the changes to the parent or commits them to the store, and clears them
 * only after that. Questions about unsaved work are put to the context first and then to its
 * parents. An id in one of the three sets must have its object in m_registered, because the
 * lookups here use the object without a null check.
 */
#include "platform/store/ManagedObjectContext.h"

#include "platform/store/PersistentStoreCoordinator.h"

#include <algorithm>
#include <functional>

namespace platform {

// Change tracking and saving: which objects are inserted, updated or deleted here, whether a
// context or its parents changed an object, validation, and the save into the parent or the store.

std::optional<ManagedObjectContext::Pending> ManagedObjectContext::pendingFor(const ObjectID &id) const
{
    Lock lock(*m_lock);
    // The nearest change answers: when a child has updated an object that its parent has deleted,
    // the child gets its own update and not the deletion.
    if (m_inserted.contains(id) || m_updated.contains(id) || m_deleted.contains(id)) {
        const auto &object = m_registered.value(id);
        return Pending{object->m_entity, m_deleted.contains(id), object, object->m_version};
    }
    return m_parent ? m_parent->pendingFor(id) : std::nullopt;
}

void ManagedObjectContext::collectPending(const EntityDescription *root, QHash<ObjectID, Pending> &out) const
{
    Lock lock(*m_lock);
    auto add = [&](const QSet<ObjectID> &ids, bool deleted) {
        for (const ObjectID &id : ids) {
            // Skipping ids already in `out` lets the child's state win. With an object updated in
            // both child and parent, the child's instance and version are kept.
            if (id.root != root || out.contains(id))
                continue;
            const auto &object = m_registered.value(id);
            out.insert(id, Pending{object->m_entity, deleted, object, object->m_version});
        }
    };
    add(m_inserted, false);
    add(m_updated, false);
    add(m_deleted, true);
    if (m_parent)
        m_parent->collectPending(root, out);
}

bool ManagedObjectContext::hasChangesFor(const EntityDescription *root) const
{
    Lock lock(*m_lock);
    for (const QSet<ObjectID> *ids : {&m_inserted, &m_updated, &m_deleted}) {
        for (const ObjectID &id : *ids) {
            if (id.root == root)
                return true;
        }
    }
    return m_parent && m_parent->hasChangesFor(root);
}

bool ManagedObjectContext::changedInChain(const ObjectID &id) const
{
    Lock lock(*m_lock);
    if (m_inserted.contains(id) || m_updated.contains(id) || m_deleted.contains(id))
        return true;
    return m_parent && m_parent->changedInChain(id);
}

void ManagedObjectContext::slotChanged(ManagedObject &object, int slot, const QVariant &before, const QVariant &after)
{
    // Called by the object under its lock, which is this context's.
    const ObjectID &id = object.m_id;
    // Repeated changes cost one comparison here, as the stamp proves the id is in the sets
    // already. An object stamped at epoch 4 takes this path until the epoch moves to 5, as it does
    // after a save.
    if (object.m_trackedAt == m_trackingEpoch) { // counted as changed and not yet told since then
        m_indexes.change(id, slot, before, after);
        return;
    }
    m_unnotified.insert(id);
    if (m_inserted.contains(id) || m_updated.contains(id)) {
        m_indexes.change(id, slot, before, after);
        object.m_trackedAt = m_trackingEpoch;
        return;
    }
    // A deleted object stays out of m_updated and the indexes, so the save does not also update
    // its row. It gets no stamp either.
    if (m_deleted.contains(id))
        return;
    m_updated.insert(id);
    m_indexes.insert(id, object.m_values); // with the new value in it already
    object.m_trackedAt = m_trackingEpoch;
}

bool ManagedObjectContext::hasChanges() const
{
    Lock lock(*m_lock);
    return !m_inserted.isEmpty() || !m_updated.isEmpty() || !m_deleted.isEmpty();
}

namespace {

template <typename Registry>
std::vector<std::shared_ptr<ManagedObject>> objectsOf(const Registry &registered, const QSet<ObjectID> &ids)
{
    std::vector<std::shared_ptr<ManagedObject>> out;
    for (const ObjectID &id : ids)
        out.push_back(registered.value(id));
    return out;
}

} // namespace

std::vector<std::shared_ptr<ManagedObject>> ManagedObjectContext::insertedObjects() const
{
    Lock lock(*m_lock);
    return objectsOf(m_registered, m_inserted);
}

std::vector<std::shared_ptr<ManagedObject>> ManagedObjectContext::updatedObjects() const
{
    Lock lock(*m_lock);
    return objectsOf(m_registered, m_updated);
}

std::vector<std::shared_ptr<ManagedObject>> ManagedObjectContext::deletedObjects() const
{
    Lock lock(*m_lock);
    return objectsOf(m_registered, m_deleted);
}

bool ManagedObjectContext::validate(StoreError *error)
{
    auto fail = [&](const QString &message) {
        if (error)
            *error = {StoreError::Kind::Validation, 0, message};
        return false;
    };
    for (const QSet<ObjectID> *ids : {&m_inserted, &m_updated}) {
        for (const ObjectID &id : *ids) {
            const ManagedObject *object = m_registered.constFind(id)->get();
            for (const PropertyInfo *info : object->m_entity->requiredProperties()) {
                // An invalid QVariant means unset. The first missing value ends the validation, so
                // the error names one property even if several are missing.
                if (!object->m_values[info->slot].isValid())
                    return fail(QStringLiteral("%1 of entity \"%2\" is required")
                                    .arg(info->attribute ? info->attribute->name : info->relationship->name,
                                         object->m_entity->name()));
            }
        }
    }
    for (const ObjectID &id : m_deleted) {
        const auto &object = m_registered.value(id);
        for (const PropertyInfo *info : object->m_entity->properties()) {
            if (!info->relationship || info->relationship->deleteRule != DeleteRule::Deny)
                continue;
            // A to-many relationship denies the deletion when it has at least one destination, a
            // to-one when it still leads to an object.
            const bool holds = info->kind == PropertyInfo::Kind::ToMany ? !destinations(*object, info).empty()
                                                                        : object->object(info->relationship->name) != nullptr;
            if (holds)
                return fail(QStringLiteral("%1 of entity \"%2\" denies the deletion")
                                .arg(info->relationship->name, object->m_entity->name()));
        }
    }
    return true;
}

void ManagedObjectContext::clearChanges()
{
    for (const ObjectID &id : m_deleted)
        unregister(id);
    for (const QSet<ObjectID> *ids : {&m_inserted, &m_updated}) {
        for (const ObjectID &id : *ids) {
            // An inserted object may have moved to the parent with the save.
            if (const auto found = m_registered.constFind(id); found != m_registered.constEnd())
                std::fill((*found)->m_dirty.begin(), (*found)->m_dirty.end(), 0);
        }
    }
    m_inserted.clear();
    m_updated.clear();
    m_deleted.clear();
    m_indexes.clear();
    // Makes the stamps of all objects stale at once. Without this, slotChanged would take its
    // short path for an object no longer in m_updated, and the next save would miss the change.
    ++m_trackingEpoch;
}

// The lock is held from validation through to the clearing, so the values checked are the values
// written. Each failure returns before anything is cleared, and the caller can save again.
bool ManagedObjectContext::save(StoreError *error)
{
    ObjectsDidChange local;
    {
        Lock lock(*m_lock);
        if (!hasChanges())
            return true;
        if (!validate(error))
            return false;
        // A parent takes precedence over a coordinator set on this context: the changes move up
        // one level and nothing is written to the store here.
        if (m_parent) {
            ObjectsDidChange absorbed;
            m_parent->absorb(*this, absorbed);
            clearChanges();
            m_unnotified.clear();
            // The parent tells its observers on its own queue.
            std::weak_ptr<ManagedObjectContext> parent = m_parent;
            // The queued notice holds the parent weakly, so it does not keep the parent alive; if
            // the parent is gone by then, the notice is dropped.
            m_parent->perform([parent, absorbed] {
                if (auto context = parent.lock())
                    context->notify(absorbed);
            });
            return true;
        }
        auto coordinator = persistentStoreCoordinator();
        if (!coordinator) {
            if (error)
                *error = {StoreError::Kind::NoStore, 0, QStringLiteral("The context has no store")};
            return false;
        }
        std::vector<PersistentStoreCoordinator::Change> changes;
        std::vector<ManagedObject *> objects; // by change
        // Each kind of change table by table in key order, as the rows lie in the store: a table
        // takes rows in key order at its end instead of all over its pages.
        std::vector<std::pair<ObjectID, ManagedObject *>> ordered;
        auto add = [&](const QSet<ObjectID> &ids, PersistentStoreCoordinator::Change::Kind kind) {
            ordered.clear();
            ordered.reserve(size_t(ids.size()));
            for (const ObjectID &id : ids)
                ordered.emplace_back(id, m_registered.constFind(id)->get());
            std::sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) {
                // std::less orders unrelated pointers reliably, where a plain < need not. If table
                // A sorts before B, the keys A9, B2, A4 become A4, A9, B2.
                return a.first.root != b.first.root ? std::less<>()(a.first.root, b.first.root) : a.first.pk < b.first.pk;
            });
            for (const auto &[id, object] : ordered) {
                // Points into the object instead of copying its values, so the object must stay
                // registered and unchanged until the commit returns.
                changes.push_back({kind, id, object->m_entity, &object->m_values, &object->m_dirty});
                objects.push_back(object);
            }
        };
        changes.reserve(size_t(m_inserted.size() + m_updated.size() + m_deleted.size()));
        objects.reserve(changes.capacity());
        add(m_inserted, PersistentStoreCoordinator::Change::Kind::Insert);
        add(m_updated, PersistentStoreCoordinator::Change::Kind::Update);
        add(m_deleted, PersistentStoreCoordinator::Change::Kind::Delete);
        std::vector<qint64> versions;
        if (!coordinator->commit(changes, versions, error))
            return false;
        for (size_t i = 0; i < changes.size(); ++i) {
            // A version that is not positive leaves the object's own in place. Fetches compare
            // this number with the row's to decide whether the values must be read again.
            if (versions[i] > 0)
                objects[i]->m_version = versions[i];
        }
        for (const auto &change : changes) {
            // An id missing from m_unnotified has been told to observers before. If three changes
            // are committed and one was already told, `local` lists two.
            if (!m_unnotified.contains(change.id))
                continue;
            auto &list = change.kind == PersistentStoreCoordinator::Change::Kind::Insert   ? local.inserted
                         : change.kind == PersistentStoreCoordinator::Change::Kind::Update ? local.updated
                                                                                           : local.deleted;
            list.push_back(change.id);
        }
        // Comes after the versions and lists are done, since `objects` holds raw pointers and
        // unregistering may free the deleted objects.
        clearChanges();
        m_unnotified.clear();
    }
    // Runs on the saving thread with the lock released, so an observer may wait for another thread
    // that needs this context.
    if (!local.isEmpty())
        notify(local);
    return true;
}

void ManagedObjectContext::reset()
{
    Lock lock(*m_lock);
    m_registered.clear();
    // Holds raw pointers to the objects just released, so it has to be emptied together with
    // m_registered.
    m_byRoot.clear();
    m_inserted.clear();
    m_updated.clear();
    m_deleted.clear();
    m_indexes.clear();
    m_unnotified.clear();
    ++m_trackingEpoch;
}

} // namespace platform
