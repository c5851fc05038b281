/*
 * Runs the request built by the header's template, keeping the part that does not depend on the
 * entity type out of it.
 */
#include "ClaimKit/model/FRCFetchable.h"

namespace ck {

void FRCFetchable::performFetch(const platform::FetchRequest &request)
{
    auto controller = std::make_shared<platform::FetchedResultsController>(request, managedObjectContext());
    // Handed over before the fetch, so the owner has a controller even when the fetch fails.
    setFetchedResultsController(controller);
    controller->setDelegate(this);
    platform::StoreError error;
    if (!controller->performFetch(&error))
        CK_LOG_ERROR(QStringLiteral("Error performing fetch for ") + request.entityName + QStringLiteral(": ")
                     + error.localizedDescription());
}

} // namespace ck
