/*
 * Collects entity declarations by name and then, in finish(), resolves them into pointers,
 * property lists and column slots. The passes of finish() build on each other: parents, roots,
 * hierarchies, own properties, inherited lists, inverses and finally slots. Until it has run,
 * lookups of properties, roots and columns have nothing to return. All entities of one inheritance
 * tree share one table, whose columns are gathered on the root entity. Entities, descriptions and
 * property records are allocated singly, so the raw pointers between them survive growth of the
 * vectors.
 */
#include "platform/store/ManagedObjectModel.h"

#include "platform/store/ManagedObject.h"

#include "platform/core/FatalError.h"

#include <QRegularExpression>

namespace platform {

namespace {

// A letter followed by letters, digits or underscores: "order_2" passes, while "2nd", "_x" and an
// empty name do not.
bool isPlainIdentifier(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    return pattern.match(name).hasMatch();
}

void requireIdentifier(const QString &what, const QString &name)
{
    if (!isPlainIdentifier(name))
        fatalError(QStringLiteral("Object model: %1 \"%2\" is not a plain identifier").arg(what, name));
}

} // namespace

// The parent is kept as a name only, so an entity may be declared before its parent; finish()
// looks it up.
EntityDescription::EntityDescription(QString name, QString parentName, Factory factory)
    : m_name(std::move(name)), m_parentName(std::move(parentName)), m_factory(std::move(factory))
{
}

// Returns the entity itself so that declarations can be chained. The name is not checked until
// finish().
EntityDescription &EntityDescription::attribute(const QString &name, AttributeType type, bool optional,
                                                QVariant defaultValue, bool indexed)
{
    auto attribute = std::make_unique<AttributeDescription>();
    attribute->name = name;
    attribute->type = type;
    attribute->optional = optional;
    attribute->defaultValue = std::move(defaultValue);
    attribute->indexed = indexed;
    m_attributes.push_back(std::move(attribute));
    return *this;
}

// The destination may be declared later. The inverse may be empty here, unlike for a to-many.
EntityDescription &EntityDescription::toOne(const QString &name, const QString &destination,
                                            const QString &inverse, DeleteRule rule, bool optional)
{
    auto relationship = std::make_unique<RelationshipDescription>();
    relationship->name = name;
    relationship->destination = destination;
    relationship->inverse = inverse;
    relationship->toMany = false;
    relationship->deleteRule = rule;
    relationship->optional = optional;
    m_relationships.push_back(std::move(relationship));
    return *this;
}

EntityDescription &EntityDescription::toMany(const QString &name, const QString &destination,
                                             const QString &inverse, DeleteRule rule)
{
    auto relationship = std::make_unique<RelationshipDescription>();
    relationship->name = name;
    relationship->destination = destination;
    relationship->inverse = inverse;
    // The optional flag keeps its default, as a to-many never enters the list of required
    // properties.
    relationship->toMany = true;
    relationship->deleteRule = rule;
    m_relationships.push_back(std::move(relationship));
    return *this;
}

// Walks up from this entity, which counts as a kind of itself. A null argument gives false, and
// before finish() ties the parents no ancestor is recognised.
bool EntityDescription::isKindOf(const EntityDescription *other) const
{
    for (const EntityDescription *entity = this; entity; entity = entity->m_super) {
        if (entity == other)
            return true;
    }
    return false;
}

// Finds inherited properties too, and gives null for an unknown name.
const PropertyInfo *EntityDescription::property(const QString &name) const
{
    return m_propertyByName.value(name, nullptr);
}

std::shared_ptr<ManagedObject> EntityDescription::makeObject() const
{
    // The factory has to return a new, non-null object each time, because registerObject writes
    // into the result straight away.
    if (m_factory)
        return m_factory();
    return std::make_shared<ManagedObject>();
}

EntityDescription &ManagedObjectModel::entity(const QString &name, const QString &parent,
                                              EntityDescription::Factory factory)
{
    // The derived lists are computed once, so a later entity would be missing from them.
    if (m_finished)
        fatalError(QStringLiteral("Object model: entity \"%1\" declared after the model was finished").arg(name));
    requireIdentifier(QStringLiteral("entity"), name);
    if (m_byName.contains(name))
        fatalError(QStringLiteral("Object model: entity \"%1\" declared twice").arg(name));
    m_entities.push_back(std::make_unique<EntityDescription>(name, parent, std::move(factory)));
    m_byName.insert(name, m_entities.back().get());
    // The reference stays valid while more entities are added, because the vector holds pointers
    // to them.
    return *m_entities.back();
}

void ManagedObjectModel::finish()
{
    // The passes append to lists, so running them twice would double the entries.
    if (m_finished)
        return;
    m_finished = true;

    // Tie the inheritance tree.
    for (auto &entity : m_entities) {
        if (entity->m_parentName.isEmpty())
            continue;
        EntityDescription *parent = m_byName.value(entity->m_parentName, nullptr);
        if (!parent)
            fatalError(QStringLiteral("Object model: entity \"%1\" names the unknown parent \"%2\"")
                           .arg(entity->m_name, entity->m_parentName));
        entity->m_super = parent;
        parent->m_subs.push_back(entity.get());
    }
    // Finds each root and refuses cycles. This must precede the hierarchy pass, which would never
    // end on a cycle.
    for (auto &entity : m_entities) {
        const EntityDescription *root = entity.get();
        int depth = 0;
        while (root->m_super) {
            root = root->m_super;
            // Without a cycle, a chain of n entities has at most n - 1 steps up. If A and B name
            // each other as parent, the third step exceeds 2 and is reported.
            if (++depth > int(m_entities.size()))
                fatalError(QStringLiteral("Object model: entity \"%1\" inherits from itself").arg(entity->m_name));
        }
        entity->m_root = root;
    }
    for (auto &entity : m_entities) {
        // Breadth first: a root with children A and B, where A has a child C, gives root, A, B, C.
        // The slot pass follows this order.
        std::vector<const EntityDescription *> pending{entity.get()};
        while (!pending.empty()) {
            const EntityDescription *next = pending.front();
            pending.erase(pending.begin());
            entity->m_hierarchy.push_back(next);
            pending.insert(pending.end(), next->m_subs.begin(), next->m_subs.end());
        }
    }

    // Own properties, with their columns in the root table.
    for (auto &entity : m_entities) {
        const bool isRoot = entity->m_super == nullptr;
        // A root's property keeps its name, while "title" on a lower entity Book becomes
        // "Book_title". Sibling entities can thus use the same property name in their shared
        // table.
        auto columnFor = [&](const QString &name) {
            return isRoot ? name : entity->m_name + QLatin1Char('_') + name;
        };
        // Attributes come before relationships, whatever order they were declared in relative to
        // each other.
        for (auto &attribute : entity->m_attributes) {
            requireIdentifier(QStringLiteral("attribute"), attribute->name);
            auto info = std::make_unique<PropertyInfo>();
            info->kind = PropertyInfo::Kind::Attribute;
            info->attribute = attribute.get();
            info->owner = entity.get();
            info->column = columnFor(attribute->name);
            entity->m_ownProperties.push_back(std::move(info));
        }
        for (auto &relationship : entity->m_relationships) {
            requireIdentifier(QStringLiteral("relationship"), relationship->name);
            const EntityDescription *destination = m_byName.value(relationship->destination, nullptr);
            if (!destination)
                fatalError(QStringLiteral("Object model: relationship \"%1.%2\" names the unknown entity \"%3\"")
                               .arg(entity->m_name, relationship->name, relationship->destination));
            // The objects of a to-many are fetched through the to-one that points back, so it
            // cannot work without one.
            if (relationship->toMany && relationship->inverse.isEmpty())
                fatalError(QStringLiteral("Object model: to-many relationship \"%1.%2\" needs an inverse")
                               .arg(entity->m_name, relationship->name));
            auto info = std::make_unique<PropertyInfo>();
            info->kind = relationship->toMany ? PropertyInfo::Kind::ToMany : PropertyInfo::Kind::ToOne;
            info->relationship = relationship.get();
            info->owner = entity.get();
            info->destination = destination;
            // A to-many has no column of its own; the link is stored in the destination's to-one
            // column.
            if (!relationship->toMany)
                info->column = columnFor(relationship->name);
            entity->m_ownProperties.push_back(std::move(info));
        }
    }

    // Inherited property lists, and a name used once along each line of inheritance.
    for (auto &entity : m_entities) {
        std::vector<const EntityDescription *> line;
        // Inserting at the front puts the root first, so inherited properties precede an entity's
        // own.
        for (const EntityDescription *e = entity.get(); e; e = e->m_super)
            line.insert(line.begin(), e);
        for (const EntityDescription *e : line) {
            for (auto &info : e->m_ownProperties) {
                const QString name = info->attribute ? info->attribute->name : info->relationship->name;
                // The check covers one line of inheritance, so siblings may share a name but a
                // descendant may not redeclare an inherited one. The name "self" is refused
                // everywhere.
                if (name == QLatin1String("self") || entity->m_propertyByName.contains(name))
                    fatalError(QStringLiteral("Object model: property \"%1\" of entity \"%2\" is declared twice")
                                   .arg(name, entity->m_name));
                entity->m_propertyByName.insert(name, info.get());
                // Descendants list the same records as the declaring entity, so the inverses and
                // slots filled in below show up in all of them.
                entity->m_propertyList.push_back(info.get());
                if (info->kind == PropertyInfo::Kind::ToMany)
                    entity->m_toManyList.push_back(info.get());
                else if (info->attribute ? !info->attribute->optional : !info->relationship->optional)
                    entity->m_requiredList.push_back(info.get());
            }
        }
    }

    // Inverses: a to-many pairs with a to-one on its destination that points back.
    for (auto &entity : m_entities) {
        for (auto &relationship : entity->m_relationships) {
            if (relationship->inverse.isEmpty())
                continue;
            // Cannot be null, since unknown destinations were refused when the own properties were
            // built.
            const EntityDescription *destination = m_byName.value(relationship->destination);
            const PropertyInfo *inverse = destination->property(relationship->inverse);
            // The inverse must be a relationship that names this one back and leads to this entity
            // or an ancestor. If Shelf.books names Book.shelf, then Book.shelf must name "books"
            // and point at Shelf or one of its parents.
            if (!inverse || !inverse->relationship || inverse->relationship->inverse != relationship->name
                || !entity->isKindOf(m_byName.value(inverse->relationship->destination)))
                fatalError(QStringLiteral("Object model: relationship \"%1.%2\" has no matching inverse \"%3.%4\"")
                               .arg(entity->m_name, relationship->name, relationship->destination,
                                    relationship->inverse));
            // Each pair is one stored key on the to-one side and one set of ids on the other, so
            // two of the same sort cannot be paired.
            if (relationship->toMany == inverse->relationship->toMany)
                fatalError(QStringLiteral("Object model: relationship \"%1.%2\" and its inverse must be one to-one "
                                          "and one to-many")
                               .arg(entity->m_name, relationship->name));
            for (auto &own : entity->m_ownProperties) {
                // Matched by address, as each property record points at the very description it
                // was built from.
                if (own->relationship == relationship.get())
                    own->inverse = inverse;
            }
        }
    }

    // Slots: the root's columns first, then those of each entity below it.
    for (auto &entity : m_entities) {
        if (entity->m_super)
            continue;
        for (const EntityDescription *member : entity->m_hierarchy) {
            for (auto &info : member->m_ownProperties) {
                if (info->kind == PropertyInfo::Kind::ToMany)
                    continue;
                // The slot is the position the column is about to take. With columns a and b on
                // the root and c on a child, the slots are 0, 1 and 2, and objects of either
                // entity carry three values.
                info->slot = int(entity->m_columns.size());
                entity->m_columns.push_back(info.get());
            }
        }
    }
}

const EntityDescription *ManagedObjectModel::entityNamed(const QString &name) const
{
    // Null for an unknown name, which callers have to check.
    return m_byName.value(name, nullptr);
}

std::vector<const EntityDescription *> ManagedObjectModel::rootEntities() const
{
    std::vector<const EntityDescription *> roots;
    for (auto &entity : m_entities) {
        // Meaningful only after finish(): before that no entity has its parent set, so all would
        // count as roots.
        if (!entity->m_super)
            roots.push_back(entity.get());
    }
    return roots;
}

} // namespace platform
