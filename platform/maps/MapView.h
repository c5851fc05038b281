#pragma once

#include "platform/maps/AnnotationView.h"
#include "platform/maps/MapAnnotation.h"
#include "platform/maps/MapCamera.h"
#include "platform/maps/MapRegion.h"
#include "platform/maps/TileKey.h"
#include "platform/maps/TileLoader.h"
#include "platform/maps/UserLocation.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QVariantAnimation;

namespace platform {

class LocationManager;

// A map: tiles of an XYZ tile server on a plain background, annotations drawn by their views
// (pins by default), a callout over the selected one, and the device's position as a blue dot.
// Drag to pan, turn the wheel to zoom; a click on a view selects its annotation.
//
// The region it shows is set directly, centred anew (both optionally animated) or fitted to
// annotations (showAnnotations). Before the widget has its size it keeps what was asked and
// applies it at the first resize, until the user moves the map.
//
// Annotation views are made when their annotation first comes into sight: the delegate makes them
// (reusing one from dequeueReusableAnnotationView) or leaves it to the map, which uses the
// standard pin with a callout. A removed annotation's view waits for reuse under its identifier.
//
// Main thread. The delegate is not owned: it must outlive the map or be reset to null.
class MapView : public QWidget {
    Q_OBJECT
public:
    class Delegate {
    public:
        virtual ~Delegate() = default;
        // The view for an annotation; null leaves it to the map. The user's location is always
        // drawn by the map and never asked for.
        virtual std::unique_ptr<AnnotationView> viewForAnnotation(MapView &map, const std::shared_ptr<MapAnnotation> &annotation)
        {
            (void)map, (void)annotation;
            return nullptr;
        }
        virtual void didSelectAnnotationView(MapView &map, AnnotationView &view) { (void)map, (void)view; }
        virtual void didDeselectAnnotationView(MapView &map, AnnotationView &view) { (void)map, (void)view; }
        // A new position of the device while the map shows it.
        virtual void didUpdateUserLocation(MapView &map, const UserLocation &userLocation) { (void)map, (void)userLocation; }
        // The region has changed: after a programmatic change (at the end of its animation) or a
        // drag or zoom by the user.
        virtual void regionDidChange(MapView &map, bool animated) { (void)map, (void)animated; }
    };

    static constexpr int kAnimationMilliseconds = 300;
    // Room left round the annotations by showAnnotations: a standard pin stands above its point.
    static constexpr QMarginsF kDefaultAnnotationPadding{24, 56, 24, 16};
    static inline const QColor kBackground{0xee, 0xec, 0xe6};

    explicit MapView(QWidget *parent = nullptr);
    ~MapView() override;

    void setDelegate(Delegate *delegate) { m_delegate = delegate; }
    Delegate *delegate() const { return m_delegate; }

    // Where the tiles come from: TileLoader::shared() unless set. Not owned. Null: no tiles, the
    // plain background only.
    void setTileLoader(TileLoader *loader);
    TileLoader *tileLoader() const { return m_tiles; }

    // Region and centre.
    MapRegion region() const;
    void setRegion(const MapRegion &region, bool animated = false);
    QGeoCoordinate centerCoordinate() const;
    void setCenterCoordinate(const QGeoCoordinate &coordinate, bool animated = false);
    double zoomLevel() const { return camera().zoom(); }
    const MapCamera &camera() const;
    bool isAnimating() const;

    // Annotations.
    void addAnnotation(const std::shared_ptr<MapAnnotation> &annotation);
    void addAnnotations(const QList<std::shared_ptr<MapAnnotation>> &annotations);
    void removeAnnotation(const std::shared_ptr<MapAnnotation> &annotation);
    void removeAnnotations(const QList<std::shared_ptr<MapAnnotation>> &annotations);
    void removeAllAnnotations();
    // In the order they were added.
    QList<std::shared_ptr<MapAnnotation>> annotations() const;
    // Adds those not on the map yet and shows them all, with annotationPadding() round them.
    void showAnnotations(const QList<std::shared_ptr<MapAnnotation>> &annotations, bool animated);
    QMarginsF annotationPadding() const { return m_annotationPadding; }
    void setAnnotationPadding(const QMarginsF &padding) { m_annotationPadding = padding; }

    // The view of an annotation once it has one (it came into sight or was selected), else null.
    AnnotationView *viewForAnnotation(const std::shared_ptr<MapAnnotation> &annotation) const;
    // A view waiting for reuse under that identifier, handed over to the caller; null when none.
    std::unique_ptr<AnnotationView> dequeueReusableAnnotationView(const QString &identifier);

    // One annotation at a time is selected; its view shows its callout when it may.
    void selectAnnotation(const std::shared_ptr<MapAnnotation> &annotation, bool animated = false);
    void deselectAnnotation(const std::shared_ptr<MapAnnotation> &annotation, bool animated = false);
    QList<std::shared_ptr<MapAnnotation>> selectedAnnotations() const;

    // The device's position, from the location manager (one of the map's own unless set). The
    // map starts its updates when it may (when-in-use access), and stops those of its own manager
    // when it no longer shows the position.
    void setShowsUserLocation(bool shows);
    bool showsUserLocation() const { return m_showsUserLocation; }
    const std::shared_ptr<UserLocation> &userLocation() const { return m_userLocation; }
    // Not owned; it must outlive the map. Null: a manager of the map's own.
    void setLocationManager(LocationManager *manager);

    QPointF pointForCoordinate(const QGeoCoordinate &coordinate) const;
    QGeoCoordinate coordinateForPoint(const QPointF &point) const;

    QSize sizeHint() const override { return {320, 240}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // What was last asked of the region, applied again when the size changes until the user moves
    // the map.
    struct Intent {
        std::optional<MapRegion> region;
        QList<QPointF> fitPoints;
    };
    struct Placed {
        AnnotationView *view;
        QPointF point;
        QRectF frame;
    };

    void moveCamera(const MapCamera &target, bool animated);
    // A hidden widget gets its resize event only when it is shown; the camera follows the size at
    // once, so conversions are right before that.
    void syncViewSize() const;
    void applyIntent(MapCamera &camera) const;
    void stopAnimation();
    void userMovedMap();
    void notifyRegionChanged(bool animated);

    void ensureViews(bool everywhere);
    AnnotationView *makeView(const std::shared_ptr<MapAnnotation> &annotation);
    void recycle(std::unique_ptr<AnnotationView> view);
    std::vector<Placed> placedViews();
    AnnotationView *viewAt(QPointF point);

    void drawTiles(QPainter &painter);
    const QImage &scaledTile(const TileKey &key, const QImage &image, int side);
    bool drawFallback(QPainter &painter, const TileKey &key, const QRect &target);
    void drawUserLocation(QPainter &painter);
    void drawPins(QPainter &painter, const std::vector<Placed> &placed);
    const QPixmap &standardPin(bool selected, qreal devicePixelRatio);
    void drawCallout(QPainter &painter, const std::vector<Placed> &placed);

    void startLocationUpdates();
    LocationManager *locationManager();

    Delegate *m_delegate = nullptr;
    QPointer<TileLoader> m_tiles;
    mutable MapCamera m_camera;
    std::optional<Intent> m_intent;
    QVariantAnimation *m_animation = nullptr;

    std::vector<std::shared_ptr<MapAnnotation>> m_annotations;
    // One entry per annotation on the map; the view is null until made.
    std::unordered_map<const MapAnnotation *, std::unique_ptr<AnnotationView>> m_views;
    std::map<QString, std::vector<std::unique_ptr<AnnotationView>>> m_reusable;
    std::shared_ptr<MapAnnotation> m_selected;
    QMarginsF m_annotationPadding = kDefaultAnnotationPadding;
    // The standard pin, drawn once for every view that shows it (unselected, selected).
    std::unique_ptr<AnnotationView> m_standardPins[2];
    bool m_makingViews = false;

    // Tiles scaled to the size they are drawn at, for the tiles of the last frame.
    QHash<TileKey, QImage> m_scaled;
    int m_scaledSide = 0;

    bool m_showsUserLocation = false;
    std::shared_ptr<UserLocation> m_userLocation = std::make_shared<UserLocation>();
    QPointer<LocationManager> m_locationManager;
    bool m_ownsLocationManager = false;

    QPoint m_pressPosition;
    QPoint m_lastPosition;
    bool m_pressed = false;
    bool m_dragging = false;
};

} // namespace platform
