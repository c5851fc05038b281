#include "platform/store/ManagedObjectContext.h"

#include "platform/store/PersistentStoreCoordinator.h"

namespace platform {

// Merging: a child's save brings its inserts, updates and deletes into this context.

void ManagedObjectContext::absorb(ManagedObjectContext &child, ObjectsDidChange &changes)
{
    Lock lock(*m_lock);
    m_indexes.clear(); // rebuilt when next asked for
    std::vector<ManagedObject *> inserted;
    inserted.reserve(size_t(child.m_inserted.size()));
    m_inserted.reserve(m_inserted.size() + child.m_inserted.size());
    m_registered.reserve(m_registered.size() + child.m_registered.size());
    changes.inserted.reserve(changes.inserted.size() + size_t(child.m_inserted.size()));
    for (const ObjectID &id : child.m_inserted) {
        const auto found = child.m_registered.find(id);
        std::shared_ptr<ManagedObject> object;
        if (found->use_count() == 1) {
            // Held by the child's registry alone, so no one can tell the instance apart: it moves
            // here with its values instead of being built again. The child reads it from here
            // when it next needs it, as it reads any object it does not hold.
            object = std::move(*found);
            child.unregister(id); // by key: erasing by iterator would look for the next entry
            object->m_context = weak_from_this();
            object->m_lock = m_lock;
            object->m_version = 0;
            object->m_trackedAt = 0; // the child's count, not this context's
            // Its to-many sets stay: whatever points at a new object does so from the child, and
            // comes here with this save (a stale id is passed over when the set is read).
            m_registered.insert(id, object);
            m_byRoot[id.root].insert(id.pk, object.get());
        } else {
            object = registerObject((*found)->m_entity, id, (*found)->m_values, 0);
            markToManyLoaded(*object);
        }
        object->m_dirty.assign(object->m_values.size(), 1);
        m_inserted.insert(id);
        changes.inserted.push_back(id);
        inserted.push_back(object.get());
    }
    // The to-many sets follow once every inserted object exists here.
    for (ManagedObject *object : inserted) {
        for (const PropertyInfo *column : object->m_entity->rootEntity()->columns()) {
            if (column->kind == PropertyInfo::Kind::ToOne && object->m_values[column->slot].isValid())
                relink(*object, column, QVariant(), object->m_values[column->slot]);
        }
    }
    for (const ObjectID &id : child.m_updated) {
        const auto &source = child.m_registered.value(id);
        auto object = objectFor(id, nullptr);
        if (!object || m_deleted.contains(id))
            continue;
        for (const PropertyInfo *column : object->m_entity->rootEntity()->columns()) {
            const int slot = column->slot;
            if (source->m_dirty[slot]) {
                if (column->kind == PropertyInfo::Kind::ToOne)
                    relink(*object, column, object->m_values[slot], source->m_values[slot]);
                object->m_values[slot] = source->m_values[slot];
                object->m_dirty[slot] = 1;
            }
        }
        if (!m_inserted.contains(id))
            m_updated.insert(id);
        changes.updated.push_back(id);
    }
    for (const ObjectID &id : child.m_deleted) {
        if (auto object = m_registered.value(id)) {
            for (const PropertyInfo *info : object->m_entity->properties()) {
                if (info->kind == PropertyInfo::Kind::ToOne)
                    relink(*object, info, object->m_values[info->slot], QVariant());
            }
        }
        ++m_trackingEpoch; // the object stops counting as inserted or updated
        if (m_inserted.remove(id)) {
            unregister(id);
        } else {
            if (!objectFor(id, nullptr))
                continue;
            m_updated.remove(id);
            m_deleted.insert(id);
        }
        changes.deleted.push_back(id);
    }
}

} // namespace platform
