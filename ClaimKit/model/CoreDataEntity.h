#pragma once

#include "ClaimKit/core/Logger.h"
#include "ClaimKit/core/RequestError.h"

#include <platform/store/FetchRequest.h>
#include <platform/store/ManagedObjectContext.h>
#include <platform/store/PersistentStoreCoordinator.h>

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace ck {

using ContextPtr = std::shared_ptr<platform::ManagedObjectContext>;
using platform::Predicate;
using platform::SortDescriptor;

// The generic operations of the stored entity classes. Each entity class names itself with
// `static constexpr const char *className` (its entity's name) and its sort order with
// `static SortDescriptor defaultSortDescriptor()`; the operations work in the context given and
// never save.
template <typename Self>
struct CoreDataEntity {
    static QString entityName()
    {
        static const QString name = QString::fromLatin1(Self::className); // asked for on every insert and fetch
        return name;
    }
    static const platform::EntityDescription *entityDescription(const ContextPtr &context)
    {
        return context->persistentStoreCoordinator()->model().entityNamed(entityName());
    }
};

template <typename Self>
struct CreateableEntity : CoreDataEntity<Self> {
    static std::shared_ptr<Self> create(const ContextPtr &context)
    {
        return context->template insertNewObject<Self>(CoreDataEntity<Self>::entityName());
    }
};

template <typename Self>
struct FetchableEntity : CoreDataEntity<Self> {
    // At most one object (fetch limit 1, no order); none when nothing matches or the fetch fails.
    static std::shared_ptr<Self> fetchSingle(const ContextPtr &context, const Predicate &predicate = {})
    {
        platform::FetchRequest request(CoreDataEntity<Self>::entityName());
        request.predicate = predicate;
        request.fetchLimit = 1;
        const auto objects = context->execute(request);
        return objects.empty() ? nullptr : std::dynamic_pointer_cast<Self>(objects.front());
    }

    // Sorted by the store with the given descriptor or the entity's default one. A failing fetch
    // is logged and gives the empty list.
    static std::vector<std::shared_ptr<Self>> fetchAll(const ContextPtr &context, const Predicate &predicate = {},
                                                       std::optional<SortDescriptor> sortDescriptor = std::nullopt,
                                                       std::optional<int> fetchLimit = std::nullopt)
    {
        platform::FetchRequest request(CoreDataEntity<Self>::entityName());
        request.predicate = predicate;
        request.sortDescriptors = {sortDescriptor.value_or(Self::defaultSortDescriptor())};
        request.fetchLimit = fetchLimit;
        platform::StoreError error;
        auto objects = context->fetch(request, &error);
        if (!objects) {
            CK_LOG_ERROR(QStringLiteral("Failed to fetch objects for entity \"%1\" with error %2")
                             .arg(CoreDataEntity<Self>::entityName(), error.localizedDescription()));
            return {};
        }
        // An entity's objects are all of one class: whether that class is a Self is asked once
        // per entity, not once per object.
        std::vector<std::shared_ptr<Self>> out;
        out.reserve(objects->size());
        const platform::EntityDescription *checked = nullptr;
        bool isSelf = false;
        for (auto &object : *objects) {
            if (object->entity() != checked) {
                checked = object->entity();
                isSelf = dynamic_cast<Self *>(object.get()) != nullptr;
            }
            if (isSelf)
                out.push_back(std::static_pointer_cast<Self>(std::move(object)));
        }
        return out;
    }
};

template <typename Self>
struct DeletableEntity : CoreDataEntity<Self> {
    // Deletes the matching objects in the context, as one batch. Nothing reaches the store before
    // the context is saved: an import that deletes and inserts keeps all of it or none, whatever
    // ends the process in between. Failures are only logged.
    static void deleteAll(const ContextPtr &context, const Predicate &predicate = {})
    {
        const QString name = CoreDataEntity<Self>::entityName();
        platform::FetchRequest request(name);
        request.predicate = predicate;
        platform::StoreError error;
        const auto objects = context->fetch(request, &error);
        if (!objects) {
            CK_LOG_ERROR(QStringLiteral("Failed to delete all objects for entity \"%1\" with error %2")
                             .arg(name, error.localizedDescription()));
            return;
        }
        for (const auto &object : *objects)
            context->deleteObject(object);
        if (!objects->empty())
            CK_LOG_DEBUG(QStringLiteral("Batch deleted %1 objects with entity name \"%2\"").arg(objects->size()).arg(name));
    }

    // Deletes every object whose `key` holds a value not in `values`; nothing when `values` is empty.
    static void deleteAll(const QStringList &values, const QString &key, const ContextPtr &context)
    {
        if (values.isEmpty())
            return;
        QVariantList list;
        for (const QString &value : values)
            list << value;
        deleteAll(context, Predicate::notIn(key, list));
    }
};

// The text form of a predicate value, as string interpolation gives it ("5", and "1" for true).
QString predicateText(const QVariant &value);

// EnumPredicateConvertable: the attribute named by an Attributes case, behind `prefix`, equal to
// the value's text form.
template <typename Attribute>
Predicate predicate(Attribute attribute, const QVariant &value, const QString &prefix = {})
{
    return Predicate::equal(prefix + rawValue(attribute), predicateText(value));
}

} // namespace ck
