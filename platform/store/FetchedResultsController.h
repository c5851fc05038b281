#pragma once

#include "platform/core/IndexPath.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/StoreError.h"

#include <memory>
#include <optional>
#include <vector>

namespace platform {

class ManagedObjectContext;
class FetchedResultsController;

enum class FetchedResultsChangeType { Insert, Delete, Move, Update };

class FetchedResultsControllerDelegate {
public:
    virtual ~FetchedResultsControllerDelegate() = default;
    virtual void controllerWillChangeContent(FetchedResultsController &) {}
    // Insert: newIndexPath only; Delete and Update: indexPath only; Move: both.
    virtual void controllerDidChangeObject(FetchedResultsController &, const std::shared_ptr<ManagedObject> &,
                                           std::optional<IndexPath> /*indexPath*/, FetchedResultsChangeType,
                                           std::optional<IndexPath> /*newIndexPath*/)
    {
    }
    virtual void controllerDidChangeContent(FetchedResultsController &) {}
};

// Keeps the result of a fetch request (one section) in step with its context: when a save in the
// context, or a child's save into it, touches the request's entity, it fetches again and tells its
// delegate which objects were inserted, deleted, updated or moved. Use it on the context's queue.
class FetchedResultsController {
public:
    FetchedResultsController(FetchRequest request, std::shared_ptr<ManagedObjectContext> context);
    ~FetchedResultsController();
    FetchedResultsController(const FetchedResultsController &) = delete;
    FetchedResultsController &operator=(const FetchedResultsController &) = delete;

    const FetchRequest &fetchRequest() const { return m_request; }
    const std::shared_ptr<ManagedObjectContext> &managedObjectContext() const { return m_context; }
    void setDelegate(FetchedResultsControllerDelegate *delegate) { m_delegate = delegate; }
    FetchedResultsControllerDelegate *delegate() const { return m_delegate; }

    bool performFetch(StoreError *error = nullptr);
    const std::vector<std::shared_ptr<ManagedObject>> &fetchedObjects() const { return m_objects; }
    int numberOfSections() const { return 1; }
    int numberOfObjects(int section = 0) const { return section == 0 ? int(m_objects.size()) : 0; }
    std::shared_ptr<ManagedObject> objectAt(const IndexPath &indexPath) const;
    std::optional<IndexPath> indexPathForObject(const std::shared_ptr<ManagedObject> &object) const;

private:
    void contextDidChange(const struct ObjectsDidChange &changes);

    FetchRequest m_request;
    std::shared_ptr<ManagedObjectContext> m_context;
    // Not owned: the delegate is the owner of this controller (a table's data source), so it
    // outlives it; any other delegate resets this to null before it goes.
    FetchedResultsControllerDelegate *m_delegate = nullptr;
    std::vector<std::shared_ptr<ManagedObject>> m_objects;
    int m_observer = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace platform
