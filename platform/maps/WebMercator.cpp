/*
 * Converts between coordinates, normalised world points and tiles; the tile lookup builds on the
 * projection and the wrapping of x.
 */
#include "platform/maps/WebMercator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

QPointF WebMercator::project(const QGeoCoordinate &coordinate)
{
    // At the poles the logarithm below would run off towards infinity.
    const double latitude = std::clamp(coordinate.latitude(), -kMaxLatitude, kMaxLatitude);
    const double x = (coordinate.longitude() + 180.0) / 360.0;
    const double phi = latitude * std::numbers::pi / 180.0;
    const double y = 0.5 - std::log(std::tan(std::numbers::pi / 4 + phi / 2)) / (2 * std::numbers::pi);
    return {x, y};
}

QGeoCoordinate WebMercator::unproject(const QPointF &world)
{
    const double x = wrapX(world.x());
    const double y = std::clamp(world.y(), 0.0, 1.0);
    const double longitude = x * 360.0 - 180.0;
    // The inverse of project: y = 0.5 gives latitude 0, y = 0 gives kMaxLatitude.
    const double latitude = std::atan(std::sinh(std::numbers::pi * (1 - 2 * y))) * 180.0 / std::numbers::pi;
    return QGeoCoordinate(latitude, longitude);
}

double WebMercator::worldSize(double zoom)
{
    return kTileSize * std::exp2(zoom);
}

TileKey WebMercator::tileAt(const QGeoCoordinate &coordinate, int zoom)
{
    const QPointF world = project(coordinate);
    const int count = 1 << zoom;
    const int x = std::clamp(int(std::floor(wrapX(world.x()) * count)), 0, count - 1);
    // The southern edge has y = 1, which gives count, one past the last row; the clamp puts it in
    // row count - 1.
    const int y = std::clamp(int(std::floor(world.y() * count)), 0, count - 1);
    return {zoom, x, y};
}

double WebMercator::metersPerPixel(double latitude, double zoom)
{
    return std::cos(latitude * std::numbers::pi / 180.0) * 2 * std::numbers::pi * kEarthRadius / worldSize(zoom);
}

double WebMercator::wrapX(double x)
{
    const double wrapped = x - std::floor(x);
    // A tiny negative x, such as -1e-20, rounds to exactly 1.0 after the subtraction, which is
    // outside the range.
    return wrapped >= 1.0 ? 0.0 : wrapped;
}

} // namespace platform
