/*
 * Turns a workshop into a map annotation, or into null when it cannot be placed.
 */
#include "ClaimKit/ui/car/WorkshopAnnotation.h"

namespace ck {

std::shared_ptr<WorkshopAnnotation> WorkshopAnnotation::make(const CIPSVWorkshop &workshop)
{
    const auto position = workshop.coordinate();
    if (!position)
        return nullptr;
    const QGeoCoordinate coordinate(position->latitude, position->longitude);
    // Rejects a latitude outside -90 to 90 or a longitude outside -180 to 180.
    if (!coordinate.isValid())
        return nullptr;
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<WorkshopAnnotation>(new WorkshopAnnotation(workshop, coordinate));
}

} // namespace ck
