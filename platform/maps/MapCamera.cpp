/*
 * Turns view pixels into world points and back, and finds the centre and zoom that show a region
 * or a set of points. World points run from 0 to 1 across the map, with y growing southwards, and
 * worldSize() gives the map's width in pixels at the current zoom. Whatever changes the camera
 * ends in clamp(), which repairs the values, so a method may set a raw centre or zoom first.
 */
#include "platform/maps/MapCamera.h"

#include "platform/maps/WebMercator.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

bool isEmpty(QSizeF size)
{
    // Written with negated comparisons so that a NaN side counts as empty too.
    return !(size.width() > 0) || !(size.height() > 0);
}

// The shortest stretch of the circle [0, 1) that holds every x: the complement of the widest gap
// between neighbours. Returns its start and its length; the start may be below 0 (it then crosses
// the 180° meridian).
std::pair<double, double> shortestCover(QList<double> xs)
{
    // Needs at least one x. For 0.05 and 0.95 the gap across the meridian is 0.1 and the inner gap
    // 0.9, so the cover starts at -0.05 and is 0.1 long.
    std::sort(xs.begin(), xs.end());
    double widestGap = xs.first() + 1.0 - xs.last(); // the gap across the meridian
    double start = xs.first();
    for (qsizetype i = 1; i < xs.size(); ++i) {
        const double gap = xs[i] - xs[i - 1];
        if (gap > widestGap) {
            widestGap = gap;
            start = xs[i] - 1.0;
        }
    }
    return {start, 1.0 - widestGap};
}

} // namespace

MapCamera::MapCamera(QSizeF viewSize, QPointF center, double zoom) : m_viewSize(viewSize), m_center(center), m_zoom(zoom)
{
    clamp();
}

void MapCamera::setViewSize(QSizeF size)
{
    m_viewSize = size;
    clamp();
}

void MapCamera::setCenter(QPointF world)
{
    m_center = world;
    clamp();
}

void MapCamera::setZoom(double zoom)
{
    m_zoom = zoom;
    clamp();
}

void MapCamera::zoomAround(QPointF viewPoint, double zoom)
{
    // The anchor must be read before the zoom changes. The zoom is limited before worldSize() is
    // used, or the centre would be worked out for a zoom that clamp() then takes back.
    const QPointF anchor = worldPoint(viewPoint);
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    const QPointF offset = viewPoint - QPointF(m_viewSize.width() / 2, m_viewSize.height() / 2);
    m_center = anchor - offset / worldSize();
    clamp();
}

void MapCamera::panBy(QPointF delta)
{
    // Dragging to the right brings the west into view, so the centre moves against the drag.
    m_center -= delta / worldSize();
    clamp();
}

double MapCamera::worldSize() const
{
    return WebMercator::worldSize(m_zoom);
}

QPointF MapCamera::viewPoint(QPointF world) const
{
    double dx = world.x() - m_center.x();
    // With the centre at 0.05, a point at 0.95 has dx 0.9 and becomes -0.1, just left of the
    // middle.
    dx -= std::floor(dx + 0.5); // the nearest copy: dx in [-0.5, 0.5)
    const double size = worldSize();
    return {m_viewSize.width() / 2 + dx * size, m_viewSize.height() / 2 + (world.y() - m_center.y()) * size};
}

QPointF MapCamera::worldPoint(QPointF viewPoint) const
{
    const QPointF offset = viewPoint - QPointF(m_viewSize.width() / 2, m_viewSize.height() / 2);
    return m_center + offset / worldSize();
}

QPointF MapCamera::viewPoint(const QGeoCoordinate &coordinate) const
{
    return viewPoint(WebMercator::project(coordinate));
}

QGeoCoordinate MapCamera::coordinate(QPointF point) const
{
    return WebMercator::unproject(worldPoint(point));
}

MapRegion MapCamera::region() const
{
    const double size = worldSize();
    const double halfHeight = m_viewSize.height() / 2 / size;
    const double north = WebMercator::unproject({0, m_center.y() - halfHeight}).latitude();
    const double south = WebMercator::unproject({0, m_center.y() + halfHeight}).latitude();
    MapRegion region;
    region.center = WebMercator::unproject(m_center);
    region.span.latitudeDelta = north - south;
    region.span.longitudeDelta = std::min(360.0, m_viewSize.width() / size * 360.0);
    return region;
}

bool MapCamera::setRegion(const MapRegion &region)
{
    if (!region.isValid() || isEmpty(m_viewSize))
        return false;
    const double latitude = region.center.latitude();
    const double north = std::min(latitude + region.span.latitudeDelta / 2, 90.0);
    const double south = std::max(latitude - region.span.latitudeDelta / 2, -90.0);
    const double height = WebMercator::project(QGeoCoordinate(south, 0)).y() - WebMercator::project(QGeoCoordinate(north, 0)).y();
    const double width = region.span.longitudeDelta / 360.0;
    // The world is kTileSize * 2^zoom pixels wide: a view four tiles wide that shows half the
    // world gives log2(4 / 0.5), zoom 3. The smaller of the two zooms wins, so the tighter
    // direction decides.
    double zoom = std::log2(m_viewSize.width() / (width * WebMercator::kTileSize));
    if (height > 0)
        zoom = std::min(zoom, std::log2(m_viewSize.height() / (height * WebMercator::kTileSize)));
    m_zoom = zoom;
    m_center = WebMercator::project(region.center);
    clamp();
    return true;
}

bool MapCamera::fit(const QList<QPointF> &worldPoints, const QMarginsF &padding)
{
    if (worldPoints.isEmpty() || isEmpty(m_viewSize))
        return false;
    QList<double> xs;
    xs.reserve(worldPoints.size());
    double top = 1;
    double bottom = 0;
    for (const QPointF &point : worldPoints) {
        xs.append(WebMercator::wrapX(point.x()));
        top = std::min(top, point.y());
        bottom = std::max(bottom, point.y());
    }
    const auto [left, width] = shortestCover(xs);
    const double height = bottom - top;

    QSizeF available(m_viewSize.width() - padding.left() - padding.right(), m_viewSize.height() - padding.top() - padding.bottom());
    QMarginsF used = padding;
    if (isEmpty(available)) { // padding larger than the view: fit to the whole view
        available = m_viewSize;
        used = {};
    }
    double zoom = kMaxFitZoom;
    // A single point has no width or height; it skips both logarithms, which would divide by zero,
    // and keeps kMaxFitZoom.
    if (width > 0)
        zoom = std::min(zoom, std::log2(available.width() / (width * WebMercator::kTileSize)));
    if (height > 0)
        zoom = std::min(zoom, std::log2(available.height() / (height * WebMercator::kTileSize)));
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // The middle of the points sits in the middle of the padded area.
    const QPointF middle(left + width / 2, top + height / 2);
    // With 100 pixels of padding on the left only, the shift is 50: the centre moves 50 pixels
    // west, and the points appear that much right of the middle.
    const QPointF shift((used.left() - used.right()) / 2, (used.top() - used.bottom()) / 2);
    m_center = middle - shift / worldSize();
    clamp();
    return true;
}

void MapCamera::clamp()
{
    // std::clamp lets NaN through, so this test comes first. The zoom must be settled before
    // worldSize() is used for the vertical limits below.
    if (!std::isfinite(m_zoom))
        m_zoom = kMinZoom;
    m_zoom = std::clamp(m_zoom, kMinZoom, kMaxZoom);
    if (!std::isfinite(m_center.x()) || !std::isfinite(m_center.y()))
        m_center = {0.5, 0.5};
    m_center.setX(WebMercator::wrapX(m_center.x()));
    // The view stays on the map vertically when the map is taller than the view.
    const double halfHeight = m_viewSize.height() / 2 / worldSize();
    // A map shorter than the view is centred; the limits of the other branch would have changed
    // places.
    if (halfHeight >= 0.5)
        m_center.setY(0.5);
    else
        m_center.setY(std::clamp(m_center.y(), halfHeight, 1.0 - halfHeight));
}

} // namespace platform
