/*
 * Holds the objects a fetch request matches and turns later context changes into row events. The
 * constructor subscribes to the context and the destructor unsubscribes; performFetch fills the
 * list without telling the delegate. When a change touches the entity's root, the request runs
 * again and the old and new lists are compared by object id. The new list is in place before the
 * delegate hears of any difference.
 */
#include "platform/store/FetchedResultsController.h"

#include "platform/store/ManagedObjectContext.h"
#include "platform/store/PersistentStoreCoordinator.h"

#include <QHash>
#include <QSet>

namespace platform {

FetchedResultsController::FetchedResultsController(FetchRequest request, std::shared_ptr<ManagedObjectContext> context)
    : m_request(std::move(request)), m_context(std::move(context))
{
    // The callback holds only a weak pointer to m_alive, which goes with the controller. A copy of
    // the callback that runs after that finds it expired and leaves this alone.
    std::weak_ptr<bool> alive = m_alive;
    m_observer = m_context->addObjectsDidChangeObserver([this, alive](const ObjectsDidChange &changes) {
        if (alive.lock())
            contextDidChange(changes);
    });
}

FetchedResultsController::~FetchedResultsController()
{
    m_context->removeObjectsDidChangeObserver(m_observer);
}

bool FetchedResultsController::performFetch(StoreError *error)
{
    auto objects = m_context->fetch(m_request, error);
    // A failed fetch empties the list here, unlike the refetch after a change, which keeps the old
    // one.
    m_objects = objects ? std::move(*objects) : std::vector<std::shared_ptr<ManagedObject>>();
    return objects.has_value();
}

std::shared_ptr<ManagedObject> FetchedResultsController::objectAt(const IndexPath &indexPath) const
{
    if (indexPath.section != 0 || indexPath.row < 0 || indexPath.row >= int(m_objects.size()))
        return nullptr;
    return m_objects[indexPath.row];
}

std::optional<IndexPath> FetchedResultsController::indexPathForObject(const std::shared_ptr<ManagedObject> &object) const
{
    for (size_t i = 0; i < m_objects.size(); ++i) {
        // Matching by id as well finds the row even when the caller's pointer is a different
        // instance. A null object matches by pointer only.
        if (m_objects[i] == object || (object && m_objects[i]->objectID() == object->objectID()))
            return IndexPath{0, int(i)};
    }
    return std::nullopt;
}

void FetchedResultsController::contextDidChange(const ObjectsDidChange &changes)
{
    auto coordinator = m_context->persistentStoreCoordinator();
    if (!coordinator)
        return;
    const EntityDescription *entity = coordinator->model().entityNamed(m_request.entityName);
    if (!entity)
        return;
    // Ids carry the root entity, so a change to a sibling entity under the same root also causes a
    // refetch. If that changes nothing in the result, the delegate is not called.
    const EntityDescription *root = entity->rootEntity();
    QSet<ObjectID> touched;
    for (const auto *list : {&changes.inserted, &changes.updated, &changes.deleted}) {
        for (const ObjectID &id : *list) {
            if (id.root == root)
                touched.insert(id);
        }
    }
    if (touched.isEmpty())
        return;

    const std::vector<std::shared_ptr<ManagedObject>> before = m_objects;
    auto fetched = m_context->fetch(m_request);
    if (!fetched)
        return; // keep what is shown
    std::vector<std::shared_ptr<ManagedObject>> after = std::move(*fetched);

    QHash<ObjectID, int> oldIndex, newIndex;
    for (size_t i = 0; i < before.size(); ++i)
        oldIndex.insert(before[i]->objectID(), int(i));
    for (size_t i = 0; i < after.size(); ++i)
        newIndex.insert(after[i]->objectID(), int(i));

    // Positions among the objects that stay, to tell a move from a shift.
    QHash<ObjectID, int> oldRank, newRank;
    // With A, B, C before and B, C after, B goes from row 1 to row 0 but keeps rank 0, so it has
    // only shifted. With C, A, B after, all three ranks differ and each object is reported as a
    // move.
    for (const auto &object : before) {
        if (newIndex.contains(object->objectID()))
            oldRank.insert(object->objectID(), int(oldRank.size()));
    }
    for (const auto &object : after) {
        if (oldIndex.contains(object->objectID()))
            newRank.insert(object->objectID(), int(newRank.size()));
    }

    struct Change {
        std::shared_ptr<ManagedObject> object;
        std::optional<IndexPath> from;
        FetchedResultsChangeType type;
        std::optional<IndexPath> to;
    };
    std::vector<Change> list;
    // Deletes come first, with rows of the old list; the rest follow in the order of the new list.
    for (const auto &object : before) {
        if (!newIndex.contains(object->objectID()))
            list.push_back({object, IndexPath{0, oldIndex.value(object->objectID())}, FetchedResultsChangeType::Delete, {}});
    }
    for (const auto &object : after) {
        const ObjectID id = object->objectID();
        if (!oldIndex.contains(id)) {
            list.push_back({object, {}, FetchedResultsChangeType::Insert, IndexPath{0, newIndex.value(id)}});
        } else if (oldRank.value(id) != newRank.value(id)) {
            // The move test comes before the update test, so an object that both moved and changed
            // is reported once, as a move.
            list.push_back({object, IndexPath{0, oldIndex.value(id)}, FetchedResultsChangeType::Move, IndexPath{0, newIndex.value(id)}});
        } else if (touched.contains(id)) {
            list.push_back({object, IndexPath{0, oldIndex.value(id)}, FetchedResultsChangeType::Update, {}});
        }
    }
    // The list is replaced even when there is no delegate, and before the first call, so a
    // delegate that asks for row counts gets the new ones throughout.
    m_objects = std::move(after);
    if (list.empty() || !m_delegate)
        return;
    m_delegate->controllerWillChangeContent(*this);
    for (const Change &change : list)
        m_delegate->controllerDidChangeObject(*this, change.object, change.from, change.type, change.to);
    m_delegate->controllerDidChangeContent(*this);
}

} // namespace platform
