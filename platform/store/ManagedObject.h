#pragma once

#include "platform/store/ManagedObjectModel.h"
#include "platform/store/ObjectID.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class ManagedObjectContext;

// One object of an entity, registered in exactly one context. Entity classes derive from it and
// add typed accessors. Read and write it on its context's queue.
class ManagedObject : public std::enable_shared_from_this<ManagedObject> {
public:
    ManagedObject() = default;
    virtual ~ManagedObject() = default;
    ManagedObject(const ManagedObject &) = delete;
    ManagedObject &operator=(const ManagedObject &) = delete;

    const EntityDescription *entity() const { return m_entity; }
    ObjectID objectID() const { return m_id; }
    std::shared_ptr<ManagedObjectContext> managedObjectContext() const { return m_context.lock(); }

    // Attributes, in the attribute's type (see AttributeType); invalid when unset.
    QVariant value(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);
    // Attribute helpers: an unset value gives the type's empty value.
    QString stringValue(const QString &key) const { return value(key).toString(); }

    // To-one relationships.
    std::shared_ptr<ManagedObject> object(const QString &key) const;
    void setObject(const QString &key, const std::shared_ptr<ManagedObject> &object);

    // To-many relationships: the destination objects whose inverse points here, as the context
    // sees them (unsaved changes included). Unordered.
    std::vector<std::shared_ptr<ManagedObject>> objects(const QString &key) const;
    void addObject(const QString &key, const std::shared_ptr<ManagedObject> &object);
    void removeObject(const QString &key, const std::shared_ptr<ManagedObject> &object);

    bool isInserted() const;
    bool isUpdated() const;
    bool isDeleted() const;

private:
    friend class ManagedObjectContext;
    friend class ObjectPredicate;

    const PropertyInfo *requireProperty(const QString &key, PropertyInfo::Kind kind) const;
    void setSlot(const PropertyInfo *info, QVariant stored);
    void setObject(const PropertyInfo *toOne, const std::shared_ptr<ManagedObject> &object);

    const EntityDescription *m_entity = nullptr;
    ObjectID m_id;
    std::weak_ptr<ManagedObjectContext> m_context;
    std::shared_ptr<std::recursive_mutex> m_lock;
    std::vector<QVariant> m_values; // stored form, by slot of the root table
    std::vector<char> m_dirty;      // slots changed since the last save of the context
    qint64 m_version = 0;           // the row version this object was read at
    quint64 m_trackedAt = 0;        // see ManagedObjectContext::m_trackingEpoch
    // To-many relationships once read: the ids of the destinations, kept up to date as this
    // context changes the inverse to-one relationships.
    QHash<const PropertyInfo *, QSet<ObjectID>> m_toMany;
};

// The class of an entity: derives from ManagedObject and names its entity.
template <typename T>
std::shared_ptr<T> objectCast(const std::shared_ptr<ManagedObject> &object)
{
    return std::dynamic_pointer_cast<T>(object);
}

} // namespace platform
