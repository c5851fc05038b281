#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class ManagedObject;

enum class AttributeType {
    String,        // QString
    Integer,       // qint64
    Double,        // double
    Boolean,       // bool
    Date,          // QDateTime, stored as whole milliseconds since 1970 (UTC)
    Binary,        // QByteArray
    Transformable, // QVariantMap or QVariantList, stored as JSON text
};

struct AttributeDescription {
    QString name;
    AttributeType type = AttributeType::String;
    bool optional = true;
    QVariant defaultValue; // given to new objects; also fills the column when a migration adds it
    bool indexed = false;
};

enum class DeleteRule { Nullify, Cascade, Deny, NoAction };

struct RelationshipDescription {
    QString name;
    QString destination; // entity name
    QString inverse;     // relationship name on the destination
    bool toMany = false;
    DeleteRule deleteRule = DeleteRule::Nullify;
    bool optional = true;
};

// Where a property of an entity lives.
struct PropertyInfo {
    enum class Kind { Attribute, ToOne, ToMany };
    Kind kind = Kind::Attribute;
    const AttributeDescription *attribute = nullptr;
    const RelationshipDescription *relationship = nullptr;
    const class EntityDescription *owner = nullptr; // the entity that declares it
    int slot = -1;   // index into the object's values and the root table's columns; -1 for to-many
    QString column;  // column in the root table; empty for to-many
    // Relationships, resolved when the model is finished: the destination entity, and the
    // inverse relationship on it (null when there is none).
    const class EntityDescription *destination = nullptr;
    const PropertyInfo *inverse = nullptr;
};

class EntityDescription {
public:
    using Factory = std::function<std::shared_ptr<ManagedObject>()>;

    EntityDescription(QString name, QString parentName, Factory factory);

    // Declaration (before the model is finished).
    EntityDescription &attribute(const QString &name, AttributeType type, bool optional = true,
                                 QVariant defaultValue = {}, bool indexed = false);
    EntityDescription &toOne(const QString &name, const QString &destination, const QString &inverse,
                             DeleteRule rule = DeleteRule::Nullify, bool optional = true);
    EntityDescription &toMany(const QString &name, const QString &destination, const QString &inverse,
                              DeleteRule rule = DeleteRule::Nullify);

    const QString &name() const { return m_name; }
    const EntityDescription *superentity() const { return m_super; }
    const EntityDescription *rootEntity() const { return m_root; }
    const std::vector<const EntityDescription *> &subentities() const { return m_subs; }
    // This entity and every entity below it.
    const std::vector<const EntityDescription *> &hierarchy() const { return m_hierarchy; }
    bool isKindOf(const EntityDescription *other) const;

    // Every property including inherited ones, inherited first, in declaration order.
    const std::vector<const PropertyInfo *> &properties() const { return m_propertyList; }
    const PropertyInfo *property(const QString &name) const;
    // The to-many relationships among properties(), and the attributes and to-one relationships
    // that are not optional.
    const std::vector<const PropertyInfo *> &toManyProperties() const { return m_toManyList; }
    const std::vector<const PropertyInfo *> &requiredProperties() const { return m_requiredList; }
    const std::vector<std::unique_ptr<AttributeDescription>> &ownAttributes() const { return m_attributes; }
    const std::vector<std::unique_ptr<RelationshipDescription>> &ownRelationships() const { return m_relationships; }

    // Root entities only: every column of the table, by slot.
    const std::vector<const PropertyInfo *> &columns() const { return m_columns; }

    std::shared_ptr<ManagedObject> makeObject() const;

private:
    friend class ManagedObjectModel;

    QString m_name;
    QString m_parentName;
    Factory m_factory;
    std::vector<std::unique_ptr<AttributeDescription>> m_attributes;
    std::vector<std::unique_ptr<RelationshipDescription>> m_relationships;

    const EntityDescription *m_super = nullptr;
    const EntityDescription *m_root = nullptr;
    std::vector<const EntityDescription *> m_subs;
    std::vector<const EntityDescription *> m_hierarchy;
    std::vector<std::unique_ptr<PropertyInfo>> m_ownProperties;
    std::vector<const PropertyInfo *> m_propertyList;
    std::vector<const PropertyInfo *> m_toManyList;
    std::vector<const PropertyInfo *> m_requiredList;
    QHash<QString, const PropertyInfo *> m_propertyByName;
    std::vector<const PropertyInfo *> m_columns;
};

// The entities of a store, declared in code. Declare every entity, then call finish(); a model
// that does not hold together (unknown destination, missing or mismatched inverse, a name that is
// no plain identifier) ends the process, since it is a fault of the program, not of data.
class ManagedObjectModel {
public:
    EntityDescription &entity(const QString &name, const QString &parent = {},
                              EntityDescription::Factory factory = {});
    void finish();

    const EntityDescription *entityNamed(const QString &name) const;
    std::vector<const EntityDescription *> rootEntities() const;
    const std::vector<std::unique_ptr<EntityDescription>> &entities() const { return m_entities; }

private:
    std::vector<std::unique_ptr<EntityDescription>> m_entities;
    QHash<QString, EntityDescription *> m_byName;
    bool m_finished = false;
};

} // namespace platform
