#pragma once

#include "ClaimKit/model/CoreDataEntity.h"

#include <platform/store/FetchedResultsController.h>

#include <memory>

namespace ck {

// An owner of a fetched-results controller (a table's data source) that is also its delegate.
class FRCFetchable : public platform::FetchedResultsControllerDelegate {
public:
    virtual std::shared_ptr<platform::FetchedResultsController> fetchedResultsController() const = 0;
    virtual void setFetchedResultsController(std::shared_ptr<platform::FetchedResultsController> controller) = 0;
    virtual ContextPtr managedObjectContext() const = 0;

    // Builds the controller for `Entity` in the owner's context, sorted by the entity's default
    // order, makes the owner its delegate and performs the first fetch (a failure is logged and
    // leaves the controller empty).
    template <typename Entity>
    void initializeFRCAndPerformFetchForEntity(const Predicate &predicate = {})
    {
        platform::FetchRequest request(Entity::entityName());
        request.sortDescriptors = {Entity::defaultSortDescriptor()};
        request.predicate = predicate;
        performFetch(request);
    }

private:
    void performFetch(const platform::FetchRequest &request);
};

} // namespace ck
