#pragma once

#include "platform/location/LocationManager.h"
#include "platform/maps/MapAnnotation.h"

#include <optional>

namespace platform {

// The map's mark of the device's own position. Its location is none until the first position
// arrives; its coordinate is then that position's. The map owns it and draws it itself.
class UserLocation : public MapAnnotation {
public:
    QGeoCoordinate coordinate() const override;
    const std::optional<Location> &location() const { return m_location; }
    void setLocation(std::optional<Location> location) { m_location = std::move(location); }
    // True while the map follows the device's updates.
    bool isUpdating() const { return m_updating; }
    void setUpdating(bool updating) { m_updating = updating; }

private:
    std::optional<Location> m_location;
    bool m_updating = false;
};

} // namespace platform
