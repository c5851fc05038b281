#pragma once

#include "platform/maps/TileKey.h"

#include <QGeoCoordinate>
#include <QPointF>

namespace platform {

// The spherical ("web") Mercator projection of XYZ tile servers. A world point is normalised:
// x runs from 0 at 180° west to 1 at 180° east, y from 0 at the northern edge of the map
// (kMaxLatitude) to 1 at its southern edge. At zoom z the world is 256 * 2^z pixels wide.
class WebMercator {
public:
    static constexpr double kTileSize = 256;
    // The latitude at which the projected world is square.
    static constexpr double kMaxLatitude = 85.051128779806592;
    static constexpr double kEarthRadius = 6378137.0; // metres, the projection's sphere

    // Latitude is clamped to +/- kMaxLatitude; longitude 180° is x = 1.
    static QPointF project(const QGeoCoordinate &coordinate);
    // x is taken modulo 1 (any number of turns round the earth); y is clamped to [0, 1].
    static QGeoCoordinate unproject(const QPointF &world);

    static double worldSize(double zoom);
    // The tile at zoom z that holds the coordinate.
    static TileKey tileAt(const QGeoCoordinate &coordinate, int zoom);
    // Ground metres one pixel covers at that latitude and zoom.
    static double metersPerPixel(double latitude, double zoom);
    // x folded into [0, 1).
    static double wrapX(double x);
};

} // namespace platform
