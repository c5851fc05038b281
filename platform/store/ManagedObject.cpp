/*
 * Reads and writes one object's values by property name. The name is checked against the entity
 * and leads to a slot in m_values, which holds stored forms. Attribute and to-one writes both end
 * in setSlot, which marks the slot dirty and reports to the context. A to-many relationship is
 * changed through the inverse to-one of the other object. Once the context is gone, attributes can
 * still be read, while relationships read as empty.
 */
#include "platform/store/ManagedObject.h"

#include "platform/store/ManagedObjectContext.h"
#include "platform/store/PersistentStoreCoordinator.h"
#include "platform/store/StoredValue.h"

#include "platform/core/FatalError.h"

namespace platform {

// A wrong name or kind is a programming error and ends in fatalError; callers use the returned
// pointer without a check.
const PropertyInfo *ManagedObject::requireProperty(const QString &key, PropertyInfo::Kind kind) const
{
    const PropertyInfo *info = m_entity ? m_entity->property(key) : nullptr;
    if (!info || info->kind != kind)
        fatalError(QStringLiteral("Entity \"%1\" has no %2 named \"%3\"")
                       .arg(m_entity ? m_entity->name() : QStringLiteral("?"),
                            kind == PropertyInfo::Kind::Attribute ? QStringLiteral("attribute")
                            : kind == PropertyInfo::Kind::ToOne   ? QStringLiteral("to-one relationship")
                                                                  : QStringLiteral("to-many relationship"),
                            key));
    return info;
}

QVariant ManagedObject::value(const QString &key) const
{
    const PropertyInfo *info = requireProperty(key, PropertyInfo::Kind::Attribute);
    std::lock_guard lock(*m_lock);
    return storedvalue::toAttribute(info->attribute->type, m_values[info->slot]);
}

void ManagedObject::setValue(const QString &key, const QVariant &value)
{
    const PropertyInfo *info = requireProperty(key, PropertyInfo::Kind::Attribute);
    setSlot(info, storedvalue::fromAttribute(info->attribute->type, value));
}

void ManagedObject::setSlot(const PropertyInfo *info, QVariant stored)
{
    std::lock_guard lock(*m_lock);
    QVariant &current = m_values[info->slot];
    // The types are compared too, so replacing a value with an equal one of another type still
    // counts as a change. A write that changes nothing neither dirties the slot nor reaches the
    // context.
    if (current.metaType() == stored.metaType() && storedvalue::equal(current, stored))
        return;
    // After the swap, stored holds the old value, which previous names for the calls below. The
    // slot already has the new value when the context is told.
    current.swap(stored);
    const QVariant &previous = stored;
    m_dirty[info->slot] = 1;
    if (auto context = m_context.lock()) {
        // A to-one change also affects the to-many side of the old and new destinations, so the
        // context gets both keys to relink.
        if (info->kind == PropertyInfo::Kind::ToOne)
            context->relink(*this, info, previous, current);
        context->slotChanged(*this, info->slot, previous, current);
    }
}

std::shared_ptr<ManagedObject> ManagedObject::object(const QString &key) const
{
    const PropertyInfo *info = requireProperty(key, PropertyInfo::Kind::ToOne);
    auto context = m_context.lock();
    if (!context)
        return nullptr;
    std::lock_guard lock(*m_lock);
    const QVariant &pk = m_values[info->slot];
    if (!pk.isValid())
        return nullptr;
    // The slot holds only a primary key; the destination's root entity completes the id, since ids
    // are formed with the root and not the sub-entity.
    return context->objectFor({info->destination->rootEntity(), pk.toLongLong()}, nullptr);
}

void ManagedObject::setObject(const QString &key, const std::shared_ptr<ManagedObject> &object)
{
    setObject(requireProperty(key, PropertyInfo::Kind::ToOne), object);
}

void ManagedObject::setObject(const PropertyInfo *info, const std::shared_ptr<ManagedObject> &object)
{
    // Only the primary key is stored, and it shows neither context nor entity, so both must be
    // checked before the object is reduced to it. A null object skips the checks and clears the
    // relationship.
    if (object) {
        if (object->m_context.lock() != m_context.lock())
            fatalError(QStringLiteral("Relationship \"%1\" set to an object of another context").arg(info->relationship->name));
        if (!object->entity()->isKindOf(info->destination))
            fatalError(QStringLiteral("Relationship \"%1\" set to an object of entity \"%2\"")
                           .arg(info->relationship->name, object->entity()->name()));
    }
    setSlot(info, object ? QVariant::fromValue<qint64>(object->m_id.pk) : QVariant());
}

std::vector<std::shared_ptr<ManagedObject>> ManagedObject::objects(const QString &key) const
{
    const PropertyInfo *info = requireProperty(key, PropertyInfo::Kind::ToMany);
    auto context = m_context.lock();
    if (!context)
        return {};
    return context->destinations(*this, info);
}

void ManagedObject::addObject(const QString &key, const std::shared_ptr<ManagedObject> &object)
{
    const PropertyInfo *info = requireProperty(key, PropertyInfo::Kind::ToMany);
    // Since the other object's to-one holds a single destination, adding it here also takes it
    // away from its previous owner.
    if (object)
        object->setObject(info->inverse, shared_from_this());
}

void ManagedObject::removeObject(const QString &key, const std::shared_ptr<ManagedObject> &object)
{
    const PropertyInfo *info = requireProperty(key, PropertyInfo::Kind::ToMany);
    // The link is cleared only if it still points here; otherwise removing an object that has
    // since moved would cut its link to the new owner.
    if (object && object->object(info->relationship->inverse).get() == this)
        object->setObject(info->relationship->inverse, nullptr);
}

bool ManagedObject::isInserted() const
{
    // The context is taken before the lock and so released after it: if this was its last
    // reference, it is destroyed with the mutex already unlocked. Without a context the answer is
    // false, as in the two checks below.
    auto context = m_context.lock();
    std::lock_guard lock(*m_lock);
    return context && context->m_inserted.contains(m_id);
}

bool ManagedObject::isUpdated() const
{
    auto context = m_context.lock();
    std::lock_guard lock(*m_lock);
    return context && context->m_updated.contains(m_id);
}

bool ManagedObject::isDeleted() const
{
    auto context = m_context.lock();
    std::lock_guard lock(*m_lock);
    return context && context->m_deleted.contains(m_id);
}

} // namespace platform
