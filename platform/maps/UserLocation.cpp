/*
 * Gives the last known position, or an invalid coordinate without one.
 */
#include "platform/maps/UserLocation.h"

namespace platform {

QGeoCoordinate UserLocation::coordinate() const
{
    return m_location ? m_location->coordinate : QGeoCoordinate();
}

} // namespace platform
