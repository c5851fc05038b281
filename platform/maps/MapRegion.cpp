/*
 * Checks that a region can be shown; a NaN, infinite, zero or negative span makes it invalid.
 */
#include "platform/maps/MapRegion.h"

#include <cmath>

namespace platform {

bool MapRegion::isValid() const
{
    return center.isValid() && std::isfinite(span.latitudeDelta) && std::isfinite(span.longitudeDelta)
        && span.latitudeDelta > 0 && span.longitudeDelta > 0 && span.latitudeDelta <= 180 && span.longitudeDelta <= 360;
}

} // namespace platform
