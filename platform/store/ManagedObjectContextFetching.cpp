#include "platform/store/ManagedObjectContext.h"

#include "platform/store/ObjectPredicate.h"
#include "platform/store/PersistentStoreCoordinator.h"
#include "platform/store/StoredValue.h"

#include <algorithm>

namespace platform {

namespace {

// The object registered for each row, null where there is none.
std::vector<ManagedObject *> heldObjects(const QHash<qint64, ManagedObject *> *ofRoot,
                                         const PersistentStoreCoordinator::Row *rows, size_t count)
{
    std::vector<ManagedObject *> held(count, nullptr);
    if (!ofRoot)
        return held;
    for (size_t i = 0; i < count; ++i) {
        const auto found = ofRoot->constFind(rows[i].id.pk);
        if (found != ofRoot->constEnd())
            held[i] = *found;
    }
    return held;
}

// Objects lie scattered over the heap, so each row's check of its object is a cache miss. Asking
// for the object of a row a little way ahead lets those misses overlap instead of coming in turn.
inline void prefetchAhead(const std::vector<ManagedObject *> &held, size_t i)
{
    constexpr size_t ahead = 16;
    if (i + ahead < held.size() && held[i + ahead]) {
        const char *object = reinterpret_cast<const char *>(held[i + ahead]);
        __builtin_prefetch(object);
        __builtin_prefetch(object + 64);
        __builtin_prefetch(object + 128);
    }
}

} // namespace

// Fetching: the store's rows, with the unsaved changes of the context and its parents laid over
// them (narrowed by the equality indexes where the predicate allows).

std::vector<std::shared_ptr<ManagedObject>> ManagedObjectContext::execute(const FetchRequest &request, StoreError *error)
{
    auto results = fetch(request, error);
    return results ? std::move(*results) : std::vector<std::shared_ptr<ManagedObject>>();
}

std::optional<std::vector<std::shared_ptr<ManagedObject>>> ManagedObjectContext::fetch(const FetchRequest &request,
                                                                                      StoreError *error)
{
    Lock lock(*m_lock);
    auto coordinator = persistentStoreCoordinator();
    if (!coordinator) {
        if (error)
            *error = {StoreError::Kind::NoStore, 0, QStringLiteral("The context has no store")};
        return std::nullopt;
    }
    const EntityDescription *entity = coordinator->model().entityNamed(request.entityName);
    if (!entity) {
        if (error)
            *error = {StoreError::Kind::UnknownProperty, 0, QStringLiteral("No entity named \"%1\"").arg(request.entityName)};
        return std::nullopt;
    }
    const EntityDescription *root = entity->rootEntity();
    ObjectPredicate compiled;
    if (!request.predicate.isEmpty()
        && !ObjectPredicate::compile(coordinator->model(), entity, *request.predicate.node(), compiled, error))
        return std::nullopt;
    const bool anyChanges = hasChangesFor(root);

    std::vector<PersistentStoreCoordinator::Row> rows;
    const auto wantValues = [&](const PersistentStoreCoordinator::Row *found, size_t count, std::vector<char> &want) {
        const std::vector<ManagedObject *> held = heldObjects(registeredOf(root), found, count);
        for (size_t i = 0; i < count; ++i) {
            prefetchAhead(held, i);
            if (anyChanges && changedInChain(found[i].id))
                want[i] = 0; // its unsaved state decides, below
            else
                want[i] = !held[i] || held[i]->m_version != found[i].version;
        }
    };
    // With no object of the table loaded here, every row needs its values: read them at once.
    const bool allValues = !registeredOf(root);
    if (!coordinator->fetchRows(entity, request.predicate, request.sortDescriptors,
                                anyChanges ? std::nullopt : request.fetchLimit, allValues, wantValues, rows, error))
        return std::nullopt;

    std::vector<std::shared_ptr<ManagedObject>> results;
    results.reserve(rows.size());
    for (auto &row : rows) {
        if (anyChanges && changedInChain(row.id))
            continue; // its unsaved state decides, below
        // Looked up again (not kept from above): registering a row's object below grows the table.
        ManagedObject *held = registeredObject(registeredOf(root), row.id.pk);
        if (!held) {
            results.push_back(registerObject(row.entity, row.id, std::move(row.values), row.version));
        } else {
            if (row.hasValues) // changed in the store since it was loaded here
                refresh(*held, row.values, row.version);
            results.push_back(held->shared_from_this());
        }
    }
    if (!anyChanges)
        return results;

    // Objects changed and not saved, here or in a parent: all of them, or only those whose value
    // of one compared attribute matches, looked up in the contexts' equality indexes.
    QSet<ObjectID> candidates;
    if (const ObjectPredicate *probe = compiled.equalityProbe()) {
        candidates = this->probe(root, probe->probeSlot(), EqualityIndexes::key(probe->probeValue()));
    } else {
        QHash<ObjectID, Pending> pending;
        collectPending(root, pending);
        for (auto it = pending.cbegin(); it != pending.cend(); ++it)
            candidates.insert(it.key());
    }
    for (const ObjectID &id : candidates) {
        std::shared_ptr<ManagedObject> object = m_registered.value(id);
        const bool ownChange = m_inserted.contains(id) || m_updated.contains(id);
        if (m_deleted.contains(id))
            continue;
        if (!ownChange) {
            auto pending = m_parent ? m_parent->pendingFor(id) : std::nullopt;
            if (!pending || pending->deleted)
                continue;
            if (!object)
                object = registerObject(pending->entity, id, valuesOf(*pending->source), pending->version);
            else
                refresh(*object, valuesOf(*pending->source), pending->version);
        }
        if (!object->m_entity->isKindOf(entity))
            continue;
        if (request.predicate.isEmpty()
            || compiled.matches(*object, coordinator->model(), [this](const ObjectID &id) { return objectFor(id, nullptr); }))
            results.push_back(object);
    }

    std::vector<const PropertyInfo *> sortProperties;
    for (const SortDescriptor &descriptor : request.sortDescriptors)
        sortProperties.push_back(entity->property(descriptor.key));
    std::sort(results.begin(), results.end(), [&](const auto &a, const auto &b) {
        for (size_t i = 0; i < sortProperties.size(); ++i) {
            const int order = storedvalue::compare(a->m_values[sortProperties[i]->slot], b->m_values[sortProperties[i]->slot]);
            if (order != 0)
                return request.sortDescriptors[i].ascending ? order < 0 : order > 0;
        }
        return a->m_id.pk < b->m_id.pk;
    });
    if (request.fetchLimit && int(results.size()) > std::max(0, *request.fetchLimit))
        results.resize(std::max(0, *request.fetchLimit));
    return results;
}

QVariant FetchedValues::value(const QString &key) const
{
    const PropertyInfo *info = entity ? entity->property(key) : nullptr;
    if (!info || info->kind != PropertyInfo::Kind::Attribute)
        return {};
    return storedvalue::toAttribute(info->attribute->type, values[info->slot]);
}

std::optional<std::vector<FetchedValues>> ManagedObjectContext::fetchValues(const FetchRequest &request, StoreError *error)
{
    Lock lock(*m_lock);
    auto coordinator = persistentStoreCoordinator();
    const EntityDescription *entity = coordinator ? coordinator->model().entityNamed(request.entityName) : nullptr;
    if (!entity || hasChangesFor(entity->rootEntity())) {
        // Unsaved changes decide what matches and what it holds: the objects as fetch() gives
        // them (and its errors for a missing store or entity).
        auto objects = fetch(request, error);
        if (!objects)
            return std::nullopt;
        std::vector<FetchedValues> out;
        out.reserve(objects->size());
        for (const auto &object : *objects)
            out.push_back({object->m_entity, valuesOf(*object)});
        return out;
    }
    ObjectPredicate compiled;
    if (!request.predicate.isEmpty()
        && !ObjectPredicate::compile(coordinator->model(), entity, *request.predicate.node(), compiled, error))
        return std::nullopt;

    // With no unsaved change in the chain, the store's rows are what the context sees. Keys and
    // versions first, then the values of the rows that need them, each read once: a row's values
    // never pass through the store's sorting.
    const EntityDescription *root = entity->rootEntity();
    std::vector<PersistentStoreCoordinator::Row> rows;
    const auto wantValues = [&](const PersistentStoreCoordinator::Row *found, size_t count, std::vector<char> &want) {
        const std::vector<ManagedObject *> held = heldObjects(registeredOf(root), found, count);
        for (size_t i = 0; i < count; ++i) {
            prefetchAhead(held, i);
            want[i] = !held[i] || held[i]->m_version != found[i].version;
        }
    };
    if (!coordinator->fetchRows(entity, request.predicate, request.sortDescriptors, request.fetchLimit, false,
                                wantValues, rows, error))
        return std::nullopt;
    std::vector<FetchedValues> out;
    out.reserve(rows.size());
    for (auto &row : rows) {
        if (row.hasValues) {
            out.push_back({row.entity, std::move(row.values)});
        } else if (const ManagedObject *held = registeredObject(registeredOf(root), row.id.pk)) {
            out.push_back({held->m_entity, valuesOf(*held)});
        }
    }
    return out;
}

QSet<ObjectID> ManagedObjectContext::probe(const EntityDescription *root, int slot, const QString &key)
{
    Lock lock(*m_lock);
    if (!m_indexes.contains(root, slot)) {
        std::vector<std::pair<ObjectID, QVariant>> changed;
        for (const QSet<ObjectID> *ids : {&m_inserted, &m_updated}) {
            for (const ObjectID &id : *ids) {
                if (id.root == root)
                    changed.emplace_back(id, m_registered.value(id)->m_values[slot]);
            }
        }
        m_indexes.build(root, slot, changed);
    }
    QSet<ObjectID> found = m_indexes.find(root, slot, key);
    if (m_parent)
        found.unite(m_parent->probe(root, slot, key));
    return found;
}

std::optional<int> ManagedObjectContext::execute(const BatchDeleteRequest &request, StoreError *error)
{
    auto coordinator = persistentStoreCoordinator();
    if (!coordinator) {
        if (error)
            *error = {StoreError::Kind::NoStore, 0, QStringLiteral("The context has no store")};
        return std::nullopt;
    }
    return coordinator->execute(request, error);
}

} // namespace platform
