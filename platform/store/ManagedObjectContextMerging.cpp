#include "platform/store/ManagedObjectContext.h"

#include "platform/store/PersistentStoreCoordinator.h"

namespace platform {

// Merging: a child's save brings its inserts, updates and deletes into this context.

void ManagedObjectContext::absorb(ManagedObjectContext &child, ObjectsDidChange &changes)
{
    Lock lock(*m_lock);
    m_indexes.clear(); // rebuilt when next asked for
    for (const ObjectID &id : child.m_inserted) {
        const auto &source = child.m_registered.value(id);
        auto object = registerObject(source->m_entity, id, std::vector<QVariant>(source->m_values.size()), 0);
        object->m_dirty.assign(object->m_values.size(), 1);
        markToManyLoaded(*object);
        m_inserted.insert(id);
        changes.inserted.push_back(id);
    }
    // Values after every inserted object exists here, so that to-many sets can follow.
    for (const ObjectID &id : child.m_inserted) {
        const auto &source = child.m_registered.value(id);
        const auto &object = m_registered.value(id);
        for (const PropertyInfo *column : object->m_entity->rootEntity()->columns()) {
            object->m_values[column->slot] = source->m_values[column->slot];
            if (column->kind == PropertyInfo::Kind::ToOne)
                relink(*object, column, QVariant(), source->m_values[column->slot]);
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
