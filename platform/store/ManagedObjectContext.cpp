#include "platform/store/ManagedObjectContext.h"

#include "platform/store/KeyPath.h"
#include "platform/store/PersistentStoreCoordinator.h"
#include "platform/store/SerialQueue.h"
#include "platform/store/StoredValue.h"

#include "platform/core/FatalError.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Semaphore.h"

#include <algorithm>

namespace platform {

using Lock = std::lock_guard<std::recursive_mutex>;

std::shared_ptr<ManagedObjectContext> ManagedObjectContext::create(ConcurrencyType type)
{
    return std::shared_ptr<ManagedObjectContext>(new ManagedObjectContext(type));
}

ManagedObjectContext::ManagedObjectContext(ConcurrencyType type)
    : m_type(type), m_lock(std::make_shared<std::recursive_mutex>())
{
    if (type == ConcurrencyType::PrivateQueue)
        m_queue = std::make_shared<SerialQueue>();
}

ManagedObjectContext::~ManagedObjectContext() = default;

void ManagedObjectContext::setPersistentStoreCoordinator(std::shared_ptr<PersistentStoreCoordinator> coordinator)
{
    Lock lock(*m_lock);
    m_coordinator = std::move(coordinator);
}

std::shared_ptr<PersistentStoreCoordinator> ManagedObjectContext::persistentStoreCoordinator() const
{
    Lock lock(*m_lock);
    if (m_coordinator)
        return m_coordinator;
    return m_parent ? m_parent->persistentStoreCoordinator() : nullptr;
}

void ManagedObjectContext::setParentContext(std::shared_ptr<ManagedObjectContext> parent)
{
    Lock lock(*m_lock);
    m_parent = std::move(parent);
}

bool ManagedObjectContext::isOnQueue() const
{
    return m_type == ConcurrencyType::MainQueue ? MainQueue::isCurrent() : m_queue->isCurrent();
}

void ManagedObjectContext::perform(std::function<void()> block)
{
    if (m_type == ConcurrencyType::MainQueue)
        MainQueue::async(std::move(block));
    else
        m_queue->async(std::move(block));
}

void ManagedObjectContext::performAndWait(const std::function<void()> &block)
{
    if (isOnQueue()) {
        block();
        return;
    }
    auto done = std::make_shared<Semaphore>(0);
    perform([block, done] {
        block();
        done->signal();
    });
    done->wait();
}

// --- objects -----------------------------------------------------------------------------------

std::shared_ptr<ManagedObject> ManagedObjectContext::registerObject(const EntityDescription *entity,
                                                                    const ObjectID &id,
                                                                    std::vector<QVariant> values, qint64 version)
{
    std::shared_ptr<ManagedObject> object = entity->makeObject();
    object->m_entity = entity;
    object->m_id = id;
    object->m_context = weak_from_this();
    object->m_lock = m_lock;
    object->m_values = std::move(values);
    object->m_dirty.assign(object->m_values.size(), 0);
    object->m_version = version;
    m_registered.insert(id, object);
    ++m_registeredCount[id.root];
    return object;
}

void ManagedObjectContext::unregister(const ObjectID &id)
{
    if (m_registered.remove(id))
        --m_registeredCount[id.root];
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
    std::vector<QVariant> values(root->columns().size());
    for (const PropertyInfo *column : root->columns()) {
        if (column->attribute && entity->isKindOf(column->owner))
            values[column->slot] = storedvalue::fromAttribute(column->attribute->type, column->attribute->defaultValue);
    }
    const ObjectID id{root, coordinator->newPrimaryKey(root)};
    auto object = registerObject(entity, id, std::move(values), 0);
    object->m_dirty.assign(object->m_values.size(), 1);
    markToManyLoaded(*object); // nothing can point at an object that did not exist
    m_inserted.insert(id);
    indexInsert(*object);
    m_unnotified.insert(id);
    return object;
}

void ManagedObjectContext::noteUpdated(ManagedObject &object)
{
    Lock lock(*m_lock);
    m_unnotified.insert(object.m_id);
    if (m_inserted.contains(object.m_id) || m_deleted.contains(object.m_id) || m_updated.contains(object.m_id))
        return;
    m_updated.insert(object.m_id);
    indexInsert(object);
}

std::optional<ManagedObjectContext::Pending> ManagedObjectContext::pendingFor(const ObjectID &id) const
{
    Lock lock(*m_lock);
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

std::shared_ptr<ManagedObject> ManagedObjectContext::objectFor(const ObjectID &id, StoreError *error)
{
    Lock lock(*m_lock);
    if (auto found = m_registered.value(id))
        return found;
    if (m_parent) {
        if (auto pending = m_parent->pendingFor(id)) {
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
    return registerObject(row->entity, id, std::move(row->values), row->version);
}

std::shared_ptr<ManagedObject> ManagedObjectContext::existingObject(const ObjectID &id, StoreError *error)
{
    Lock lock(*m_lock);
    if (m_deleted.contains(id))
        return nullptr;
    return objectFor(id, error);
}

void ManagedObjectContext::deleteObject(const std::shared_ptr<ManagedObject> &object)
{
    if (!object)
        return;
    Lock lock(*m_lock);
    if (object->m_context.lock().get() != this)
        fatalError(QStringLiteral("An object can only be deleted in its own context"));
    const ObjectID id = object->m_id;
    if (m_deleted.contains(id))
        return;
    // Relationships are followed before the object leaves the context's view.
    std::vector<std::pair<const PropertyInfo *, std::vector<std::shared_ptr<ManagedObject>>>> related;
    for (const PropertyInfo *info : object->m_entity->properties()) {
        if (info->kind == PropertyInfo::Kind::ToMany)
            related.emplace_back(info, destinations(*object, info));
        else if (info->kind == PropertyInfo::Kind::ToOne && info->relationship->deleteRule == DeleteRule::Cascade)
            related.emplace_back(info, std::vector<std::shared_ptr<ManagedObject>>{object->object(info->relationship->name)});
    }
    for (const PropertyInfo *info : object->m_entity->properties()) {
        if (info->kind == PropertyInfo::Kind::ToOne)
            relink(*object, info, object->m_values[info->slot], QVariant());
    }
    if (m_inserted.contains(id) || m_updated.contains(id))
        indexRemove(*object);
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
    auto &self = const_cast<ManagedObject &>(object);
    auto loaded = self.m_toMany.constFind(toMany);
    if (loaded == self.m_toMany.constEnd()) {
        FetchRequest request(toMany->relationship->destination);
        request.predicate = Predicate::equal(toMany->relationship->inverse, QVariant::fromValue(object.m_id));
        auto fetched = fetch(request, nullptr);
        if (!fetched)
            return {}; // not kept: the next read tries again
        QSet<ObjectID> ids;
        for (const auto &destination : *fetched)
            ids.insert(destination->m_id);
        self.m_toMany.insert(toMany, ids);
        return *fetched;
    }
    std::vector<std::shared_ptr<ManagedObject>> out;
    out.reserve(loaded->size());
    for (const ObjectID &id : *loaded) {
        if (m_deleted.contains(id))
            continue;
        if (auto destination = objectFor(id, nullptr))
            out.push_back(destination);
    }
    return out;
}

void ManagedObjectContext::markToManyLoaded(ManagedObject &object)
{
    for (const PropertyInfo *info : object.m_entity->properties()) {
        if (info->kind == PropertyInfo::Kind::ToMany)
            object.m_toMany.insert(info, {});
    }
}

void ManagedObjectContext::relink(ManagedObject &source, const PropertyInfo *toOne, const QVariant &before,
                                  const QVariant &after)
{
    if (toOne->relationship->inverse.isEmpty())
        return;
    Lock lock(*m_lock);
    const auto &model = persistentStoreCoordinator()->model();
    const EntityDescription *destination = model.entityNamed(toOne->relationship->destination);
    const PropertyInfo *inverse = destination->property(toOne->relationship->inverse);
    if (before.isValid()) {
        if (const auto &old = m_registered.value({destination->rootEntity(), before.toLongLong()})) {
            auto set = old->m_toMany.find(inverse);
            if (set != old->m_toMany.end())
                set->remove(source.m_id);
        }
    }
    if (after.isValid()) {
        if (const auto &now = m_registered.value({destination->rootEntity(), after.toLongLong()})) {
            auto set = now->m_toMany.find(inverse);
            if (set != now->m_toMany.end())
                set->insert(source.m_id);
        }
    }
}

void ManagedObjectContext::refresh(ManagedObject &object, const std::vector<QVariant> &values, qint64 version)
{
    for (const PropertyInfo *column : object.m_entity->rootEntity()->columns()) {
        if (column->kind == PropertyInfo::Kind::ToOne && !storedvalue::equal(object.m_values[column->slot], values[column->slot]))
            relink(object, column, object.m_values[column->slot], values[column->slot]);
    }
    object.m_values = values;
    object.m_version = version;
}

std::vector<QVariant> ManagedObjectContext::valuesOf(const ManagedObject &source)
{
    std::lock_guard lock(*source.m_lock);
    return source.m_values;
}

// --- fetching ----------------------------------------------------------------------------------

// A predicate with its key paths resolved and its constants in stored form, for testing objects
// in memory the way the store tests rows.
struct ManagedObjectContext::Compiled {
    Predicate::Node::Op op = Predicate::Node::Op::False;
    keypath::Steps steps;
    QVariantList constants;
    std::vector<Compiled> children;
};

bool ManagedObjectContext::compile(const EntityDescription *entity, const Predicate::Node &node, Compiled &out,
                                   StoreError *error) const
{
    using Op = Predicate::Node::Op;
    out.op = node.op;
    switch (node.op) {
    case Op::False:
        return true;
    case Op::Equal:
    case Op::In:
    case Op::Like: {
        const auto &model = persistentStoreCoordinator()->model();
        auto steps = node.op == Op::Like ? keypath::likeSteps(model, entity, node.keyPath, error)
                                         : keypath::resolve(model, entity, node.keyPath, error);
        if (!steps)
            return false;
        out.steps = std::move(*steps);
        if (node.op == Op::Like) {
            out.constants << node.value.toString();
            return true;
        }
        if (node.op == Op::Equal)
            out.constants << keypath::coerce(out.steps.back(), node.value);
        for (const QVariant &value : node.values)
            out.constants << keypath::coerce(out.steps.back(), value);
        return true;
    }
    case Op::Not:
    case Op::And:
    case Op::Or:
        out.children.resize(node.op == Op::Not ? 1 : 2);
        if (!compile(entity, *node.left, out.children[0], error))
            return false;
        return node.op == Op::Not || compile(entity, *node.right, out.children[1], error);
    }
    return false;
}

bool ManagedObjectContext::evaluate(const Compiled &predicate, ManagedObject &object)
{
    using Op = Predicate::Node::Op;
    switch (predicate.op) {
    case Op::False:
        return false;
    case Op::Equal:
    case Op::In:
    case Op::Like: {
        ManagedObject *current = &object;
        std::shared_ptr<ManagedObject> hold;
        for (size_t i = 0; i + 1 < predicate.steps.size(); ++i) {
            const QVariant &pk = current->m_values[predicate.steps[i]->slot];
            if (!pk.isValid()) {
                current = nullptr;
                break;
            }
            const auto &model = persistentStoreCoordinator()->model();
            const EntityDescription *destination = model.entityNamed(predicate.steps[i]->relationship->destination);
            hold = objectFor({destination->rootEntity(), pk.toLongLong()}, nullptr);
            current = hold.get();
            if (!current)
                break;
        }
        const QVariant value = current ? current->m_values[predicate.steps.back()->slot] : QVariant();
        if (predicate.op == Op::Like)
            return value.isValid() && !value.isNull()
                   && Predicate::likeMatches(value.toString(), predicate.constants.front().toString());
        if (predicate.op == Op::Equal)
            return storedvalue::equal(value, predicate.constants.front());
        if (!value.isValid())
            return false;
        return std::any_of(predicate.constants.begin(), predicate.constants.end(),
                           [&](const QVariant &candidate) { return storedvalue::equal(value, candidate); });
    }
    case Op::Not:
        return !evaluate(predicate.children[0], object);
    case Op::And:
        return evaluate(predicate.children[0], object) && evaluate(predicate.children[1], object);
    case Op::Or:
        return evaluate(predicate.children[0], object) || evaluate(predicate.children[1], object);
    }
    return false;
}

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
    Compiled compiled;
    if (!request.predicate.isEmpty() && !compile(entity, *request.predicate.node(), compiled, error))
        return std::nullopt;
    const bool anyChanges = hasChangesFor(root);

    std::vector<PersistentStoreCoordinator::Row> rows;
    const auto wantValues = [&](const ObjectID &id, qint64 version) {
        if (anyChanges && changedInChain(id))
            return false;
        const auto found = m_registered.constFind(id);
        return found == m_registered.constEnd() || (*found)->m_version != version;
    };
    // With no object of the table loaded here, every row needs its values: read them at once.
    const bool allValues = m_registeredCount.value(root) == 0;
    if (!coordinator->fetchRows(entity, request.predicate, request.sortDescriptors,
                                anyChanges ? std::nullopt : request.fetchLimit, allValues, wantValues, rows, error))
        return std::nullopt;

    std::vector<std::shared_ptr<ManagedObject>> results;
    results.reserve(rows.size());
    for (auto &row : rows) {
        if (anyChanges && changedInChain(row.id))
            continue; // its unsaved state decides, below
        auto found = m_registered.constFind(row.id);
        if (found == m_registered.constEnd()) {
            results.push_back(registerObject(row.entity, row.id, std::move(row.values), row.version));
        } else {
            if (row.hasValues) // changed in the store since it was loaded here
                refresh(**found, row.values, row.version);
            results.push_back(*found);
        }
    }
    if (!anyChanges)
        return results;

    // Objects changed and not saved, here or in a parent: all of them, or only those whose value
    // of one compared attribute matches, looked up in the contexts' equality indexes.
    QSet<ObjectID> candidates;
    if (const Compiled *probe = findProbe(compiled)) {
        candidates = this->probe(root, probe->steps.front()->slot, indexKey(probe->constants.front()));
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
        if (request.predicate.isEmpty() || evaluate(compiled, *object))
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

// --- equality indexes over unsaved changes -----------------------------------------------------

QString ManagedObjectContext::indexKey(const QVariant &stored)
{
    if (!stored.isValid())
        return QStringLiteral("n");
    switch (stored.typeId()) {
    case QMetaType::LongLong:
        return QLatin1Char('i') + QString::number(stored.toLongLong());
    case QMetaType::Double: {
        // Numbers compare by value: an integral double meets the integer of the same value.
        const double number = stored.toDouble();
        if (number == double(qint64(number)) && number > -9e18 && number < 9e18)
            return QLatin1Char('i') + QString::number(qint64(number));
        return QLatin1Char('d') + QString::number(number, 'g', 17);
    }
    case QMetaType::QByteArray:
        return QLatin1Char('b') + QString::fromLatin1(stored.toByteArray().toHex());
    default:
        return QLatin1Char('s') + stored.toString();
    }
}

const ManagedObjectContext::Compiled *ManagedObjectContext::findProbe(const Compiled &predicate)
{
    using Op = Predicate::Node::Op;
    if (predicate.op == Op::Equal && predicate.steps.size() == 1)
        return &predicate;
    if (predicate.op == Op::And) {
        if (const Compiled *left = findProbe(predicate.children[0]))
            return left;
        return findProbe(predicate.children[1]);
    }
    return nullptr;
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

QSet<ObjectID> ManagedObjectContext::probe(const EntityDescription *root, int slot, const QString &key)
{
    Lock lock(*m_lock);
    auto &bySlot = m_indexes[root];
    auto index = bySlot.find(slot);
    if (index == bySlot.end()) {
        index = bySlot.insert(slot, {});
        for (const QSet<ObjectID> *ids : {&m_inserted, &m_updated}) {
            for (const ObjectID &id : *ids) {
                if (id.root == root)
                    (*index)[indexKey(m_registered.value(id)->m_values[slot])].insert(id);
            }
        }
    }
    QSet<ObjectID> found = index->value(key);
    if (m_parent)
        found.unite(m_parent->probe(root, slot, key));
    return found;
}

void ManagedObjectContext::indexInsert(const ManagedObject &object)
{
    const auto bySlot = m_indexes.find(object.m_id.root);
    if (bySlot == m_indexes.end())
        return;
    for (auto it = bySlot->begin(); it != bySlot->end(); ++it)
        (*it)[indexKey(object.m_values[it.key()])].insert(object.m_id);
}

void ManagedObjectContext::indexRemove(const ManagedObject &object)
{
    const auto bySlot = m_indexes.find(object.m_id.root);
    if (bySlot == m_indexes.end())
        return;
    for (auto it = bySlot->begin(); it != bySlot->end(); ++it) {
        auto bucket = it->find(indexKey(object.m_values[it.key()]));
        if (bucket != it->end())
            bucket->remove(object.m_id);
    }
}

void ManagedObjectContext::willChangeSlot(ManagedObject &object, int slot, const QVariant &before, const QVariant &after)
{
    Lock lock(*m_lock);
    if (!m_inserted.contains(object.m_id) && !m_updated.contains(object.m_id))
        return; // indexed once it counts as changed (noteUpdated)
    const auto bySlot = m_indexes.find(object.m_id.root);
    if (bySlot == m_indexes.end())
        return;
    const auto index = bySlot->find(slot);
    if (index == bySlot->end())
        return;
    (*index)[indexKey(before)].remove(object.m_id);
    (*index)[indexKey(after)].insert(object.m_id);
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

// --- changes -----------------------------------------------------------------------------------

bool ManagedObjectContext::hasChanges() const
{
    Lock lock(*m_lock);
    return !m_inserted.isEmpty() || !m_updated.isEmpty() || !m_deleted.isEmpty();
}

std::vector<std::shared_ptr<ManagedObject>> ManagedObjectContext::registeredObjects() const
{
    Lock lock(*m_lock);
    return {m_registered.begin(), m_registered.end()};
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
            const auto &object = m_registered.value(id);
            for (const PropertyInfo *info : object->m_entity->properties()) {
                if (info->kind == PropertyInfo::Kind::ToMany)
                    continue;
                const bool optional = info->attribute ? info->attribute->optional : info->relationship->optional;
                if (!optional && !object->m_values[info->slot].isValid())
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
            const bool holds = info->kind == PropertyInfo::Kind::ToMany ? !destinations(*object, info).empty()
                                                                        : object->object(info->relationship->name) != nullptr;
            if (holds)
                return fail(QStringLiteral("%1 of entity \"%2\" denies the deletion")
                                .arg(info->relationship->name, object->m_entity->name()));
        }
    }
    return true;
}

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

void ManagedObjectContext::clearChanges()
{
    for (const ObjectID &id : m_deleted)
        unregister(id);
    for (const ObjectID &id : m_inserted)
        std::fill(m_registered.value(id)->m_dirty.begin(), m_registered.value(id)->m_dirty.end(), 0);
    for (const ObjectID &id : m_updated)
        std::fill(m_registered.value(id)->m_dirty.begin(), m_registered.value(id)->m_dirty.end(), 0);
    m_inserted.clear();
    m_updated.clear();
    m_deleted.clear();
    m_indexes.clear();
}

bool ManagedObjectContext::save(StoreError *error)
{
    ObjectsDidChange local;
    {
        Lock lock(*m_lock);
        if (!hasChanges())
            return true;
        if (!validate(error))
            return false;
        if (m_parent) {
            ObjectsDidChange absorbed;
            m_parent->absorb(*this, absorbed);
            clearChanges();
            m_unnotified.clear();
            // The parent tells its observers on its own queue.
            std::weak_ptr<ManagedObjectContext> parent = m_parent;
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
        auto add = [&](const QSet<ObjectID> &ids, PersistentStoreCoordinator::Change::Kind kind) {
            for (const ObjectID &id : ids) {
                const auto &object = m_registered.value(id);
                changes.push_back({kind, id, object->m_entity, object->m_values, object->m_dirty});
            }
        };
        add(m_inserted, PersistentStoreCoordinator::Change::Kind::Insert);
        add(m_updated, PersistentStoreCoordinator::Change::Kind::Update);
        add(m_deleted, PersistentStoreCoordinator::Change::Kind::Delete);
        std::vector<qint64> versions;
        if (!coordinator->commit(changes, versions, error))
            return false;
        for (size_t i = 0; i < changes.size(); ++i) {
            if (versions[i] > 0)
                m_registered.value(changes[i].id)->m_version = versions[i];
        }
        for (const auto &change : changes) {
            if (!m_unnotified.contains(change.id))
                continue;
            auto &list = change.kind == PersistentStoreCoordinator::Change::Kind::Insert   ? local.inserted
                         : change.kind == PersistentStoreCoordinator::Change::Kind::Update ? local.updated
                                                                                           : local.deleted;
            list.push_back(change.id);
        }
        clearChanges();
        m_unnotified.clear();
    }
    if (!local.isEmpty())
        notify(local);
    return true;
}

void ManagedObjectContext::reset()
{
    Lock lock(*m_lock);
    m_registered.clear();
    m_registeredCount.clear();
    m_inserted.clear();
    m_updated.clear();
    m_deleted.clear();
    m_indexes.clear();
    m_unnotified.clear();
}

// --- observers ---------------------------------------------------------------------------------

int ManagedObjectContext::addObjectsDidChangeObserver(ChangeObserver observer)
{
    Lock lock(*m_lock);
    const int token = m_nextObserver++;
    m_observers.insert(token, std::move(observer));
    return token;
}

void ManagedObjectContext::removeObjectsDidChangeObserver(int token)
{
    Lock lock(*m_lock);
    m_observers.remove(token);
}

void ManagedObjectContext::notify(const ObjectsDidChange &changes)
{
    QList<ChangeObserver> observers;
    {
        Lock lock(*m_lock);
        observers = m_observers.values();
    }
    for (const auto &observer : observers)
        observer(changes);
}

} // namespace platform
