#pragma once

#include "platform/maps/MapRegion.h"

#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QSizeF>

namespace platform {

// What a map shows: the world point at the middle of the view, the zoom and the view's size in
// pixels. Converts between world points, coordinates and view points, and finds the camera that
// shows a region or a set of points. A plain value; no widget needed.
class MapCamera {
public:
    static constexpr double kMinZoom = 0;
    static constexpr double kMaxZoom = 20;
    // The closest a fit to points goes (a single point, or points close together).
    static constexpr double kMaxFitZoom = 16;

    MapCamera() = default;
    MapCamera(QSizeF viewSize, QPointF center, double zoom);

    QSizeF viewSize() const { return m_viewSize; }
    void setViewSize(QSizeF size);
    // The world point in the middle of the view (x in [0, 1)).
    QPointF center() const { return m_center; }
    void setCenter(QPointF world);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // Keeps the world point under `viewPoint` where it is.
    void zoomAround(QPointF viewPoint, double zoom);
    // Moves the picture by a drag of `delta` pixels.
    void panBy(QPointF delta);

    double worldSize() const;
    // The view point of a world point; of its copies round the earth, the one nearest the centre.
    QPointF viewPoint(QPointF world) const;
    // The world point under a view point (x not folded into [0, 1)).
    QPointF worldPoint(QPointF viewPoint) const;
    QPointF viewPoint(const QGeoCoordinate &coordinate) const;
    QGeoCoordinate coordinate(QPointF viewPoint) const;

    // The region the view shows.
    MapRegion region() const;
    // Shows at least `region`, centred on its centre. False (and nothing changes) for an invalid
    // region or an empty view.
    bool setRegion(const MapRegion &region);
    // Shows every point inside the view less `padding`, as close as kMaxFitZoom at most. Points on
    // both sides of the 180° meridian are taken the short way round. False (and nothing changes)
    // for no points or an empty view.
    bool fit(const QList<QPointF> &worldPoints, const QMarginsF &padding);

private:
    void clamp();

    QSizeF m_viewSize;
    QPointF m_center{0.5, 0.5};
    double m_zoom = 2;
};

} // namespace platform
