/*
 * Keeps two lookups of live objects in step, one by id that owns them and one by root entity and
 * primary key that only points at them. An object is sought in the registry first, then among the
 * parent context's pending changes, then in the store, and gets a registered instance on the way.
 * To-many sets hold ids and are filled on first read; after that a change of a to-one value has to
 * go through relinking, or the sets go stale. Deletion collects related objects first, takes the
 * object out of view, and only then applies the delete rules.
 */
#include "platform/store/ManagedObjectContext.h"

#include "platform/store/PersistentStoreCoordinator.h"
#include "platform/store/StoredValue.h"

#include "platform/core/FatalError.h"

namespace platform {

// The objects a context holds: one instance per object, registered when it is inserted, fetched
// or brought in from a parent; deletion with its delete rules; to-many sets kept in step with the
// inverse to-one relationships.

std::shared_ptr<ManagedObject> ManagedObjectContext::registerObject(const EntityDescription *entity,
                                                                    const ObjectID &id,
                                                                    std::vector<QVariant> values, qint64 version)
{
    // The id must not be registered yet, or two instances would stand for one object.
    std::shared_ptr<ManagedObject> object = entity->makeObject();
    object->m_entity = entity;
    object->m_id = id;
    // Weak, so an object held by a caller does not keep its context alive. deleteObject compares
    // this reference with its own context.
    object->m_context = weak_from_this();
    object->m_lock = m_lock;
    object->m_values = std::move(values);
    // One flag per slot, all clear, because the values are taken as they stand at their source.
    // insertNewObject sets them all afterwards.
    object->m_dirty.assign(object->m_values.size(), 0);
    object->m_version = version;
    m_registered.insert(id, object);
    // A raw pointer: m_registered owns the object, so both entries must be added and removed
    // together.
    m_byRoot[id.root].insert(id.pk, object.get());
    return object;
}

// The id must not be a reference into the object itself: removing the entry can destroy the
// object, and the id is still read after that.
void ManagedObjectContext::unregister(const ObjectID &id)
{
    if (m_registered.remove(id)) {
        auto ofRoot = m_byRoot.find(id.root);
        ofRoot->remove(id.pk);
        if (ofRoot->isEmpty())
            m_byRoot.erase(ofRoot);
    }
}

std::shared_ptr<ManagedObject> ManagedObjectContext::insertNewObject(const QString &entityName)
{
    Lock lock(*m_lock);
    auto coordinator = persistentStoreCoordinator();
    if (!coordinator)
        fatalError(QStringLiteral("A context without a store cannot insert \"%1\"").arg(entityName));
    const EntityDescription *entity = coordinator->model().entityNamed(entityName);
    if (!entity)
        fatalError(QStringLiteral("The object model has no entity named \"%1\"").arg(entityName));
    const EntityDescription *root = entity->rootEntity();
    // One value for each column of the whole inheritance tree, not just this entity's. Slots that
    // belong to sibling entities stay invalid.
    std::vector<QVariant> values(root->columns().size());
    for (const PropertyInfo *column : root->columns()) {
        // The column list also covers sibling entities, so a default applies only if the column's
        // owner is this entity or an ancestor.
        if (column->attribute && column->attribute->defaultValue.isValid() && entity->isKindOf(column->owner))
            values[column->slot] = storedvalue::fromAttribute(column->attribute->type, column->attribute->defaultValue);
    }
    const ObjectID id{root, coordinator->newPrimaryKey(root)};
    auto object = registerObject(entity, id, std::move(values), 0);
    // All slots count as changed, including those left without a value.
    object->m_dirty.assign(object->m_values.size(), 1);
    markToManyLoaded(*object); // nothing can point at an object that did not exist
    m_inserted.insert(id);
    m_indexes.insert(object->m_id, object->m_values);
    m_unnotified.insert(id);
    return object;
}

std::shared_ptr<ManagedObject> ManagedObjectContext::objectFor(const ObjectID &id, StoreError *error)
{
    Lock lock(*m_lock);
    // This also returns an object that is marked deleted but still registered; existingObject
    // filters those out beforehand.
    if (auto found = m_registered.value(id))
        return found;
    if (m_parent) {
        if (auto pending = m_parent->pendingFor(id)) {
            // A delete pending in the parent ends the search, so a row still in the store cannot
            // bring the object back.
            if (pending->deleted)
                return nullptr;
            return registerObject(pending->entity, id, valuesOf(*pending->source), pending->version);
        }
    }
    auto coordinator = persistentStoreCoordinator();
    if (!coordinator)
        return nullptr;
    auto row = coordinator->row(id, error);
    if (!row)
        return nullptr;
    // The id names only the root entity; the row tells which entity of the tree the object really
    // is.
    return registerObject(row->entity, id, std::move(row->values), row->version);
}

std::shared_ptr<ManagedObject> ManagedObjectContext::existingObject(const ObjectID &id, StoreError *error)
{
    Lock lock(*m_lock);
    if (m_deleted.contains(id))
        return nullptr;
    // objectFor takes the same lock again, so the lock has to be re-entrant.
    return objectFor(id, error);
}

void ManagedObjectContext::deleteObject(const std::shared_ptr<ManagedObject> &object)
{
    if (!object)
        return;
    Lock lock(*m_lock);
    if (object->m_context.lock().get() != this)
        fatalError(QStringLiteral("An object can only be deleted in its own context"));
    // A copy, because the id is needed after unregister.
    const ObjectID id = object->m_id;
    // Besides repeated calls, this stops a cascade that leads back to an object already marked
    // deleted.
    if (m_deleted.contains(id))
        return;
    // Relationships are followed before the object leaves the context's view.
    std::vector<std::pair<const PropertyInfo *, std::vector<std::shared_ptr<ManagedObject>>>> related;
    for (const PropertyInfo *info : object->m_entity->properties()) {
        // To-many destinations are collected under any rule, to-one destinations only for Cascade,
        // since the other rules do nothing to them below.
        if (info->kind == PropertyInfo::Kind::ToMany)
            related.emplace_back(info, destinations(*object, info));
        else if (info->kind == PropertyInfo::Kind::ToOne && info->relationship->deleteRule == DeleteRule::Cascade)
            related.emplace_back(info, std::vector<std::shared_ptr<ManagedObject>>{object->object(info->relationship->name)});
    }
    // Takes this id out of the loaded sets of the objects it points at. Its own values are left as
    // they are.
    for (const PropertyInfo *info : object->m_entity->properties()) {
        if (info->kind == PropertyInfo::Kind::ToOne)
            relink(*object, info, object->m_values[info->slot], QVariant());
    }
    // Must come before the removals below, while the two sets still tell whether the object was
    // inserted or updated.
    if (m_inserted.contains(id) || m_updated.contains(id))
        m_indexes.remove(object->m_id, object->m_values);
    ++m_trackingEpoch; // the object stops counting as inserted or updated
    // An object that was only inserted here vanishes without a record. Any other stays registered
    // and is noted in m_deleted, which a merge reads.
    if (m_inserted.remove(id)) {
        unregister(id);
    } else {
        m_updated.remove(id);
        m_deleted.insert(id);
    }
    m_unnotified.insert(id);
    for (auto &[info, objects] : related) {
        for (auto &destination : objects) {
            if (!destination)
                continue;
            switch (info->relationship->deleteRule) {
            case DeleteRule::Cascade:
                deleteObject(destination);
                break;
            case DeleteRule::Nullify:
                // For a to-one the relink above has already updated the other side. For a to-many,
                // each destination still holds a to-one value that must be cleared.
                if (info->kind == PropertyInfo::Kind::ToMany)
                    destination->setObject(info->relationship->inverse, nullptr);
                break;
            case DeleteRule::Deny:
            case DeleteRule::NoAction:
                break;
            }
        }
    }
}

std::vector<std::shared_ptr<ManagedObject>> ManagedObjectContext::destinations(const ManagedObject &object,
                                                                               const PropertyInfo *toMany)
{
    Lock lock(*m_lock);
    // The object is logically unchanged, but the fetched ids are kept in it for the next read.
    auto &self = const_cast<ManagedObject &>(object);
    auto loaded = self.m_toMany.constFind(toMany);
    if (loaded == self.m_toMany.constEnd()) {
        FetchRequest request(toMany->relationship->destination);
        request.predicate = Predicate::equal(toMany->relationship->inverse, QVariant::fromValue(object.m_id));
        auto fetched = fetch(request, nullptr);
        if (!fetched)
            return {}; // not kept: the next read tries again
        // Ids rather than pointers, so a loaded set does not keep its destinations alive.
        QSet<ObjectID> ids;
        for (const auto &destination : *fetched)
            ids.insert(destination->m_id);
        self.m_toMany.insert(toMany, ids);
        return *fetched;
    }
    std::vector<std::shared_ptr<ManagedObject>> out;
    out.reserve(loaded->size());
    // Ids that are deleted or no longer found are passed over but stay in the set: with 4, 7 and 9
    // loaded and 7 deleted, two objects come back.
    for (const ObjectID &id : *loaded) {
        if (m_deleted.contains(id))
            continue;
        if (auto destination = objectFor(id, nullptr))
            out.push_back(destination);
    }
    return out;
}

// An empty set differs from a missing one: a missing set makes destinations fetch, an empty one
// answers at once with nothing.
void ManagedObjectContext::markToManyLoaded(ManagedObject &object)
{
    for (const PropertyInfo *info : object.m_entity->toManyProperties())
        object.m_toMany.insert(info, {});
}

// Updates only the inverse sets; the caller writes the value itself. When a link moves from key 3
// to key 8, the source leaves the set of 3 and joins that of 8. An invalid value means no
// destination on that side.
void ManagedObjectContext::relink(ManagedObject &source, const PropertyInfo *toOne, const QVariant &before,
                                  const QVariant &after)
{
    const PropertyInfo *inverse = toOne->inverse;
    if (!inverse)
        return;
    Lock lock(*m_lock);
    const EntityDescription *root = toOne->destination->rootEntity();
    if (before.isValid()) {
        if (const auto old = m_registered.constFind({root, before.toLongLong()}); old != m_registered.constEnd()) {
            auto set = (*old)->m_toMany.find(inverse);
            // A set that was never loaded is left alone, since its first read fetches the members.
            if (set != (*old)->m_toMany.end())
                set->remove(source.m_id);
        }
    }
    if (after.isValid()) {
        if (const auto now = m_registered.constFind({root, after.toLongLong()}); now != m_registered.constEnd()) {
            auto set = (*now)->m_toMany.find(inverse);
            if (set != (*now)->m_toMany.end())
                set->insert(source.m_id);
        }
    }
}

void ManagedObjectContext::refresh(ManagedObject &object, const std::vector<QVariant> &values, qint64 version)
{
    // Runs before the values are replaced, because relink needs the old key as well as the new
    // one.
    for (const PropertyInfo *column : object.m_entity->rootEntity()->columns()) {
        if (column->kind == PropertyInfo::Kind::ToOne && !storedvalue::equal(object.m_values[column->slot], values[column->slot]))
            relink(object, column, object.m_values[column->slot], values[column->slot]);
    }
    object.m_values = values;
    object.m_version = version;
}

std::vector<QVariant> ManagedObjectContext::valuesOf(const ManagedObject &source)
{
    // Uses the source's own lock, as the source may belong to the parent context.
    std::lock_guard lock(*source.m_lock);
    return source.m_values;
}

std::vector<std::shared_ptr<ManagedObject>> ManagedObjectContext::registeredObjects() const
{
    Lock lock(*m_lock);
    // The copy shares ownership, so it stays usable after the lock is released. Objects marked
    // deleted but still registered are included.
    return {m_registered.begin(), m_registered.end()};
}

} // namespace platform
