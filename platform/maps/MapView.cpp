/*
 * Shows a map in a widget from a camera, a tile loader and annotation views, and moves the camera
 * for callers, animations and the mouse. A requested region or set of points is kept as an intent,
 * from which a change of size derives the camera again until the user drags or wheels the map.
 * Public conversions read the camera through camera(), which first catches up with the widget's
 * size. A paint gets the views ready and places them before it draws the layers from the tiles up
 * to the callout.
 */
#include "platform/maps/MapView.h"

#include "platform/location/LocationManager.h"
#include "platform/maps/CalloutBubble.h"
#include "platform/maps/TileLoader.h"
#include "platform/maps/UserLocationDot.h"
#include "platform/maps/WebMercator.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Zoom levels one wheel step moves.
constexpr double kWheelZoomStep = 0.5;
// How many levels up a loading tile looks for a picture to stand in for it.
constexpr int kFallbackLevels = 4;

} // namespace

MapView::MapView(QWidget *parent) : QWidget(parent)
{
    // Qt then leaves the old pixels in place before a paint, so paintEvent() has to fill the whole
    // widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    setTileLoader(TileLoader::shared());
    m_camera.setViewSize(size());
}

MapView::~MapView()
{
    // The animation is a child object that the base class would delete only after this class's
    // members are gone.
    stopAnimation();
    for (auto &[annotation, view] : m_views) {
        if (view)
            view->setMap(nullptr);
    }
}

void MapView::setTileLoader(TileLoader *loader)
{
    if (m_tiles)
        disconnect(m_tiles, nullptr, this, nullptr);
    m_tiles = loader;
    // Scaled pictures are found by tile key alone, so those of the old loader would be drawn for
    // the new one.
    m_scaled.clear();
    if (m_tiles)
        connect(m_tiles, &TileLoader::tileFinished, this, [this] { update(); });
    update();
}

// Region and centre ---------------------------------------------------------------------------

MapRegion MapView::region() const
{
    // A view without a size shows no region, so the requested one is reported until there is a
    // size.
    if (camera().viewSize().isEmpty() && m_intent && m_intent->region)
        return *m_intent->region;
    return camera().region();
}

void MapView::setRegion(const MapRegion &region, bool animated)
{
    if (!region.isValid()) {
        qWarning("MapView: ignoring an invalid region");
        return;
    }
    // Stored before the camera is tried: with an empty view MapCamera::setRegion() returns false,
    // and the first real size applies the intent instead.
    m_intent = Intent{region, {}};
    MapCamera target = camera();
    if (target.setRegion(region))
        moveCamera(target, animated);
}

QGeoCoordinate MapView::centerCoordinate() const
{
    return region().center;
}

void MapView::setCenterCoordinate(const QGeoCoordinate &coordinate, bool animated)
{
    if (!coordinate.isValid())
        return;
    // The intent gets the new centre too, or the next resize would go back to the old one. An
    // intent to fit points becomes a region here.
    if (m_intent) {
        MapRegion kept = region();
        kept.center = coordinate;
        m_intent = Intent{kept, {}};
    }
    MapCamera target = camera();
    target.setCenter(WebMercator::project(coordinate));
    moveCamera(target, animated);
}

bool MapView::isAnimating() const
{
    return m_animation != nullptr;
}

void MapView::moveCamera(const MapCamera &target, bool animated)
{
    stopAnimation();
    if (!animated || !isVisible()) {
        m_camera = target;
        update();
        notifyRegionChanged(false);
        return;
    }
    const MapCamera from = m_camera;
    double dx = target.center().x() - from.center().x();
    // From x 0.9 to 0.1 dx is -0.8 and becomes 0.2, so the map crosses the meridian instead of
    // running back over the whole earth.
    dx -= std::floor(dx + 0.5); // the short way round
    const QPointF delta(dx, target.center().y() - from.center().y());
    const double zoomDelta = target.zoom() - from.zoom();
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(kAnimationMilliseconds);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this, from, delta, zoomDelta](const QVariant &value) {
        const double t = value.toDouble();
        // The zoom goes first, because setCenter() limits the centre vertically for the zoom it
        // finds. Each step is worked out from `from`, so rounding errors do not add up.
        m_camera.setZoom(from.zoom() + zoomDelta * t);
        m_camera.setCenter(from.center() + delta * t);
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this, target] {
        m_animation->deleteLater();
        // Cleared before the delegate is told, so isAnimating() is false there and a move the
        // delegate starts is not mistaken for this one.
        m_animation = nullptr;
        m_camera = target;
        update();
        notifyRegionChanged(true);
    });
    m_animation->start();
}

void MapView::stopAnimation()
{
    if (!m_animation)
        return;
    QVariantAnimation *animation = m_animation;
    // Cut off from the map before it stops: the camera stays at the step it has reached, and the
    // delegate is not told of the unfinished move.
    m_animation = nullptr;
    animation->disconnect(this);
    animation->stop();
    animation->deleteLater();
}

void MapView::syncViewSize() const
{
    // Qt holds back the resize event of a hidden widget until it is shown, so a conversion may be
    // asked for while the camera still has the old size.
    if (m_camera.viewSize() == QSizeF(size()))
        return;
    m_camera.setViewSize(size());
    applyIntent(m_camera);
}

void MapView::applyIntent(MapCamera &camera) const
{
    // Starting from the request and not from the last camera lets the map recover: a small window
    // forces the zoom down, and a larger one brings it back.
    if (!m_intent || camera.viewSize().isEmpty())
        return;
    if (m_intent->region)
        camera.setRegion(*m_intent->region);
    else
        camera.fit(m_intent->fitPoints, m_annotationPadding);
}

const MapCamera &MapView::camera() const
{
    syncViewSize();
    return m_camera;
}

void MapView::userMovedMap()
{
    // A running animation would overwrite the user's movement with its next step, and a kept
    // intent would undo it at the next resize.
    stopAnimation();
    m_intent.reset();
}

void MapView::notifyRegionChanged(bool animated)
{
    if (m_delegate)
        m_delegate->regionDidChange(*this, animated);
}

// User location --------------------------------------------------------------------------------

void MapView::setLocationManager(LocationManager *manager)
{
    // Switching the display off and on again moves the connections from the old manager to the new
    // one, and the old one is disconnected before it is deleted. Given null while the location is
    // shown, the map makes its own manager.
    const bool shows = m_showsUserLocation;
    setShowsUserLocation(false);
    if (m_ownsLocationManager && m_locationManager)
        delete m_locationManager.data();
    m_locationManager = manager;
    m_ownsLocationManager = false;
    setShowsUserLocation(shows);
}

LocationManager *MapView::locationManager()
{
    if (!m_locationManager) {
        m_locationManager = new LocationManager(this);
        m_ownsLocationManager = true;
    }
    return m_locationManager;
}

void MapView::setShowsUserLocation(bool shows)
{
    if (shows == m_showsUserLocation)
        return;
    m_showsUserLocation = shows;
    if (shows) {
        LocationManager *manager = locationManager();
        // Connected before the start, so that nothing the manager reports while starting is
        // missed.
        connect(manager, &LocationManager::locationUpdated, this, [this](const Location &location) {
            m_userLocation->setLocation(location);
            update();
            if (m_delegate)
                m_delegate->didUpdateUserLocation(*this, *m_userLocation);
        });
        connect(manager, &LocationManager::authorizationChanged, this, [this] { startLocationUpdates(); });
        startLocationUpdates();
    } else {
        if (m_locationManager) {
            disconnect(m_locationManager, nullptr, this, nullptr);
            // A manager handed in from outside may serve others, so it is left running.
            if (m_ownsLocationManager)
                m_locationManager->stopUpdatingLocation();
        }
        m_userLocation->setUpdating(false);
        m_userLocation->setLocation(std::nullopt);
        update();
    }
}

void MapView::startLocationUpdates()
{
    if (!m_showsUserLocation)
        return;
    LocationManager *manager = locationManager();
    if (!manager->isUpdating())
        manager->startUpdatingLocation();
    m_userLocation->setUpdating(manager->isUpdating());
    // A position the manager already has is used without waiting for the next update. One already
    // shown is kept, so repeated calls do not tell the delegate again.
    if (!m_userLocation->location() && manager->location()) {
        m_userLocation->setLocation(manager->location());
        update();
        if (m_delegate)
            m_delegate->didUpdateUserLocation(*this, *m_userLocation);
    }
}

// Conversions ----------------------------------------------------------------------------------

QPointF MapView::pointForCoordinate(const QGeoCoordinate &coordinate) const
{
    return camera().viewPoint(coordinate);
}

QGeoCoordinate MapView::coordinateForPoint(const QPointF &point) const
{
    return camera().coordinate(point);
}

// Events ----------------------------------------------------------------------------------------

void MapView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A running move heads for a camera worked out for the old size, so it gives way to the
    // intent. Without an intent the centre and zoom are kept and the move goes on.
    if (m_intent)
        stopAnimation();
    m_camera.setViewSize(size());
    applyIntent(m_camera);
    update();
}

void MapView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Access may have been granted while the map was hidden.
    startLocationUpdates();
}

void MapView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_dragging = false;
    m_pressPosition = m_lastPosition = event->position().toPoint();
    event->accept();
}

void MapView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint position = event->position().toPoint();
    // Small movements within a click leave the map alone. At the threshold m_lastPosition is still
    // the press point, so the first pan covers the whole way and the grabbed place returns under
    // the pointer.
    if (!m_dragging && (position - m_pressPosition).manhattanLength() >= QGuiApplication::styleHints()->startDragDistance()) {
        m_dragging = true;
        userMovedMap();
    }
    if (m_dragging) {
        m_camera.panBy(position - m_lastPosition);
        m_lastPosition = position;
        update();
    }
    event->accept();
}

void MapView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    event->accept();
    // A drag is reported once, at its end, and does not change the selection.
    if (m_dragging) {
        m_dragging = false;
        notifyRegionChanged(false);
        return;
    }
    AnnotationView *hit = viewAt(event->position());
    if (hit)
        selectAnnotation(hit->annotation());
    else if (m_selected)
        deselectAnnotation(m_selected);
}

void MapView::wheelEvent(QWheelEvent *event)
{
    // Qt reports 120 for one notch of a common wheel, which zooms half a level; a finer device
    // that sends 30 zooms an eighth. Purely sideways scrolling gives 0 and is left to the parent.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) {
        event->ignore();
        return;
    }
    userMovedMap();
    m_camera.zoomAround(event->position(), m_camera.zoom() + steps * kWheelZoomStep);
    update();
    notifyRegionChanged(false);
    event->accept();
}

// Painting --------------------------------------------------------------------------------------

void MapView::paintEvent(QPaintEvent *)
{
    ensureViews(false); // before painting: the delegate may be asked for views
    const std::vector<Placed> placed = placedViews();
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    drawTiles(painter);
    drawPins(painter, placed);
    drawUserLocation(painter);
    drawCallout(painter, placed);
}

void MapView::drawTiles(QPainter &painter)
{
    if (!m_tiles || !m_tiles->server().isValid() || width() <= 0 || height() <= 0)
        return;
    // Tiles exist for whole levels only, so the nearest one is scaled: zoom 3.4 draws level 3 at
    // about 1.32 times the tile size, zoom 3.6 level 4 at about 0.76 times. Past the server's last
    // level the tiles just grow.
    const int level = std::clamp(int(std::floor(m_camera.zoom() + 0.5)), 0, m_tiles->server().maxZoom());
    const double side = WebMercator::kTileSize * std::exp2(m_camera.zoom() - level);
    const int count = 1 << level;
    const double worldSize = m_camera.worldSize();
    const double left = m_camera.center().x() * worldSize - width() / 2.0;
    const double top = m_camera.center().y() * worldSize - height() / 2.0;
    // Columns may run past both edges of the map, as the earth repeats sideways; rows may not.
    const int firstColumn = int(std::floor(left / side));
    const int lastColumn = int(std::floor((left + width()) / side));
    const int firstRow = std::max(0, int(std::floor(top / side)));
    const int lastRow = std::min(count - 1, int(std::floor((top + height()) / side)));
    // Rounded up so that no gaps show: with a side of 300.4 the rounded origins lie 300 or 301
    // pixels apart, and each tile is drawn 301 wide. The subtraction keeps a rounding error from
    // adding a pixel.
    const int drawnSide = int(std::ceil(side - 1e-6));
    const bool scaled = std::abs(side - WebMercator::kTileSize) > 1e-3;
    if (drawnSide != m_scaledSide) {
        m_scaled.clear();
        m_scaledSide = drawnSide;
    }

    struct Missing {
        TileKey key;
        double distance;
    };
    std::vector<Missing> missing;
    QSet<TileKey> drawn;
    const QPointF middle(width() / 2.0, height() / 2.0);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            // In C++ % keeps the sign, hence the second step: with 8 columns, column -1 becomes 7
            // and column 9 becomes 1.
            const TileKey key{level, ((column % count) + count) % count, row};
            const QPoint origin(int(std::lround(column * side - left)), int(std::lround(row * side - top)));
            const QRect target(origin, QSize(drawnSide, drawnSide));
            if (const QImage *image = m_tiles->image(key)) {
                if (!scaled && image->width() == drawnSide && image->height() == drawnSide)
                    painter.drawImage(origin, *image);
                else
                    painter.drawImage(origin, scaledTile(key, *image, drawnSide));
                drawn.insert(key);
                continue;
            }
            // A failed tile leaves the plain background; a loading one borrows from a level up.
            if (m_tiles->state(key) != TileLoader::State::Failed) {
                drawFallback(painter, key, target);
                missing.push_back({key, QLineF(middle, QRectF(target).center()).length()});
            }
        }
    }
    // Forget scaled tiles that left the view.
    for (auto it = m_scaled.begin(); it != m_scaled.end();) {
        if (drawn.contains(it.key()))
            ++it;
        else
            it = m_scaled.erase(it);
    }
    // The newest request goes first, so the middle of the view is asked for last.
    std::sort(missing.begin(), missing.end(), [](const Missing &a, const Missing &b) { return a.distance > b.distance; });
    for (const Missing &tile : missing)
        m_tiles->request(tile.key);
}

const QImage &MapView::scaledTile(const TileKey &key, const QImage &image, int side)
{
    // Smooth scaling is costly, so later frames reuse the result. The key does not hold the side,
    // so drawTiles() must empty the cache when the side changes.
    auto found = m_scaled.find(key);
    if (found == m_scaled.end())
        found = m_scaled.insert(key, image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return *found;
}

bool MapView::drawFallback(QPainter &painter, const TileKey &key, const QRect &target)
{
    // The nearest level with a picture wins, as it is the sharpest. For x 13, y 6 and two levels
    // up, the ancestor is x 3, y 1, and the part taken is the second column and third row of its 4
    // by 4 grid.
    for (int up = 1; up <= kFallbackLevels && key.z - up >= 0; ++up) {
        const TileKey ancestor{key.z - up, key.x >> up, key.y >> up};
        const QImage *image = m_tiles->image(ancestor);
        if (!image)
            continue;
        const int parts = 1 << up;
        const double part = double(image->width()) / parts;
        const QRectF source((key.x & (parts - 1)) * part, (key.y & (parts - 1)) * part, part, part * image->height() / image->width());
        painter.drawImage(QRectF(target), *image, source);
        return true;
    }
    return false;
}

void MapView::drawUserLocation(QPainter &painter)
{
    if (!m_showsUserLocation || !m_userLocation->location())
        return;
    const Location &location = *m_userLocation->location();
    if (!location.coordinate.isValid())
        return;
    const QPointF point = m_camera.viewPoint(location.coordinate);
    // Turns metres into pixels: 50 m at 2 m per pixel gives a radius of 25. An accuracy of zero or
    // less counts as none.
    const double accuracy = location.horizontalAccuracy > 0
        ? location.horizontalAccuracy / WebMercator::metersPerPixel(location.coordinate.latitude(), m_camera.zoom())
        : 0;
    // The widget is widened by the radius, so the circle still shows when its middle is just
    // outside.
    if (!QRectF(rect()).adjusted(-accuracy, -accuracy, accuracy, accuracy).contains(point))
        return;
    UserLocationDot::paint(painter, point, accuracy);
}

void MapView::drawPins(QPainter &painter, const std::vector<Placed> &placed)
{
    const qreal ratio = devicePixelRatioF();
    for (const Placed &entry : placed) {
        AnnotationView *view = entry.view;
        const QPixmap &picture = view->m_standard ? standardPin(view->isSelected(), ratio) : view->rendered(ratio);
        painter.drawPixmap(entry.frame.topLeft().toPoint(), picture);
    }
}

const QPixmap &MapView::standardPin(bool selected, qreal devicePixelRatio)
{
    // One slot for each selection state, filled on first use; the view in it has no annotation and
    // only supplies the picture.
    std::unique_ptr<AnnotationView> &pin = m_standardPins[selected ? 1 : 0];
    if (!pin) {
        pin = std::make_unique<AnnotationView>(nullptr, QString());
        pin->setSelected(selected);
    }
    return pin->rendered(devicePixelRatio);
}

void MapView::drawCallout(QPainter &painter, const std::vector<Placed> &placed)
{
    // The selected view is expected last, where it is drawn over the other pins; if another view
    // is there, no bubble appears.
    if (placed.empty() || !m_selected || placed.back().view->annotation() != m_selected)
        return;
    const Placed &selected = placed.back();
    const std::optional<QString> title = m_selected->title();
    if (!selected.view->canShowCallout() || !title || title->isEmpty())
        return;
    // Built anew for each paint, so a changed title or subtitle shows on the next frame.
    const CalloutBubble bubble(*title, m_selected->subtitle().value_or(QString()), font());
    bubble.paint(painter, QPointF(selected.frame.center().x(), selected.frame.top()), QRectF(rect()).adjusted(4, 4, -4, -4));
}

} // namespace platform
