/*
 * Drives a real map widget with synthetic mouse and wheel events and checks what it draws, reports
 * and remembers. A fixture gives each test a map of 400 x 300 px with a tile loader and a delegate
 * that records the calls it gets. Tiles arrive asynchronously, so tests wait for the loader to be
 * idle before they sample pixels from a screenshot. Annotation views come into being during
 * painting, which is why a repaint goes before a look at them. The delegate's identifier decides
 * whether the pins are custom views or the map's standard one.
 */
#include "MapsTestSupport.h"

#include <platform/location/LocationManager.h>
#include <platform/maps/MapView.h>
#include <platform/maps/PointAnnotation.h>
#include <platform/maps/WebMercator.h>

#include <QFontMetricsF>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

using namespace platform;

namespace mapviewtest {

const QGeoCoordinate kOsloCentre(59.9139, 10.7522);
const QString kPinIdentifier = QStringLiteral("WorkshopAnnotationView");

// An empty title becomes no title at all, so the annotation tells the two apart from a title that
// is there.
std::shared_ptr<PointAnnotation> pin(double latitude, double longitude, const QString &title = {})
{
    return std::make_shared<PointAnnotation>(QGeoCoordinate(latitude, longitude),
                                             title.isEmpty() ? std::nullopt : std::optional<QString>(title));
}

// The tests pick pins by their index and split the list into two halves of three, so the order and
// the count of six matter.
QList<std::shared_ptr<MapAnnotation>> workshops()
{
    return {pin(59.9225, 10.7590, QStringLiteral("Grünerløkka Bilverksted")),
            pin(59.9090, 10.7270, QStringLiteral("Vika Karosseri")),
            pin(59.9330, 10.7130, QStringLiteral("Majorstuen Bil")),
            pin(59.8970, 10.7870, QStringLiteral("Ensjø Auto")),
            pin(59.9160, 10.6950, QStringLiteral("Skøyen Glass")),
            pin(59.9410, 10.7720, QStringLiteral("Sagene Dekk"))};
}

// A pin with the annotation's title on a label above its point, as the car screens draw theirs.
class LabelledPin : public AnnotationView {
public:
    LabelledPin(std::shared_ptr<MapAnnotation> annotation, QString identifier)
        : AnnotationView(std::move(annotation), std::move(identifier))
    {
        // The view is centred 22 px, half its height, above the coordinate, which puts the middle
        // of its bottom edge, where `paint` draws the tip, on the coordinate itself.
        setSize({140, 44});
        setCenterOffset({0, -22});
    }
    // Counts how often the view has been handed out again; the reuse test expects exactly one for
    // each view after one round.
    void prepareForReuse() override
    {
        AnnotationView::prepareForReuse();
        ++reuses;
    }
    int reuses = 0;

protected:
    void paint(QPainter &painter, const QRectF &rect) const override
    {
        // The lowest 10 px are left for the point, so the label itself is 34 px high.
        const QRectF label(rect.left(), rect.top(), rect.width(), rect.height() - 10);
        painter.setPen(QPen(QColor(0x00, 0x4b, 0x8d), 1.5));
        painter.setBrush(QColor(0xe8, 0xf1, 0xfa));
        // The inset of 1 px keeps the outer half of the 1.5 px outline inside the view's
        // rectangle. The point's base below starts on that same inset edge, so the two shapes
        // join.
        painter.drawRoundedRect(label.adjusted(1, 1, -1, -1), 6, 6);
        QPolygonF point;
        point << QPointF(rect.center().x() - 6, label.bottom() - 1) << QPointF(rect.center().x(), rect.bottom())
              << QPointF(rect.center().x() + 6, label.bottom() - 1);
        painter.drawPolygon(point);
        painter.setPen(QColor(0x00, 0x2a, 0x50));
        // A view may have no annotation and an annotation may have no title; both give an empty
        // label.
        const QString title = annotation() ? annotation()->title().value_or(QString()) : QString();
        // The 12 px taken off the width match the 6 px inset on each side, so a long title is cut
        // with an ellipsis at 128 px rather than clipped.
        painter.drawText(label.adjusted(6, 0, -6, 0), Qt::AlignCenter,
                         QFontMetricsF(painter.font()).elidedText(title, Qt::ElideRight, label.width() - 12));
    }
};

// Supplies the views and keeps a record of the map's calls. The fixture holds it by value and the
// map gets only a pointer to it, so the map has to go first.
class RecordingDelegate : public MapView::Delegate {
public:
    // With no identifier it returns null and the map falls back to its standard pin. Otherwise it
    // tries a used view first and makes a new one only when none is waiting. A reused view still
    // has to be given the new annotation, while a new one gets it in its constructor. The caller
    // owns the view returned.
    std::unique_ptr<AnnotationView> viewForAnnotation(MapView &map, const std::shared_ptr<MapAnnotation> &annotation) override
    {
        if (identifier.isEmpty())
            return nullptr;
        std::unique_ptr<AnnotationView> view = map.dequeueReusableAnnotationView(identifier);
        if (view) {
            ++reused;
            view->setAnnotation(annotation);
        } else {
            ++made;
            view = std::make_unique<LabelledPin>(annotation, identifier);
        }
        view->setCanShowCallout(true);
        return view;
    }
    // Only the address is kept, not ownership: the pointers serve to compare views and may be
    // followed only while the map still holds the view.
    void didSelectAnnotationView(MapView &, AnnotationView &view) override { selected.push_back(&view); }
    void didDeselectAnnotationView(MapView &, AnnotationView &view) override { deselected.push_back(&view); }
    void didUpdateUserLocation(MapView &, const UserLocation &) override { ++userLocationUpdates; }
    // One entry for each report, in order, so a test can check both how many changes were told and
    // whether each was animated.
    void regionDidChange(MapView &, bool animated) override { regionChanges.push_back(animated); }

    // Tests set this before they add annotations, as it is read when the map asks for a view.
    QString identifier;
    int made = 0;
    int reused = 0;
    std::vector<AnnotationView *> selected;
    std::vector<AnnotationView *> deselected;
    int userLocationUpdates = 0;
    std::vector<bool> regionChanges;
};

// The match is exact, so a pixel blended with anything else does not count as background. Alpha is
// dropped when the colour is made from the pixel.
bool isBackground(QRgb pixel)
{
    return QColor(pixel) == MapView::kBackground;
}

class MapViewTest : public mapstest::SandboxSuite {
protected:
    // The loader is made before the map that is given a plain pointer to it, and the map must be
    // on screen before a test starts, because painting and animation depend on it.
    void SetUp() override
    {
        SandboxSuite::SetUp();
        m_tiles = loader(QStringLiteral("map"), m_cache.path());
        m_map = std::make_unique<MapView>();
        m_map->setTileLoader(m_tiles.get());
        m_map->setDelegate(&m_delegate);
        m_map->resize(400, 300);
        m_map->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_map.get()));
    }
    void TearDown() override
    {
        // The tiles the map asked for are loaded before the loader and its cache folder go: a
        // tile still on its way would be stored in the folder after its removal, or reach the
        // next test's sandbox log.
        m_map.reset();
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_tiles->isIdle(); }, 20000));
        m_tiles.reset();
    }

    // Paints until every tile in sight has arrived or failed.
    bool waitForTiles()
    {
        // The repaint comes before the idle check: it is painting that asks for tiles, and a
        // loader nobody has asked yet is idle too. Repeating it also covers tiles that come into
        // sight later.
        return QTest::qWaitFor([this] {
            m_map->repaint();
            return m_tiles->isIdle();
        }, 20000);
    }
    // Shows the map at exactly `zoom` around `center`.
    void showAtZoom(const QGeoCoordinate &center, double zoom)
    {
        // Works out the span that fills the width at this zoom: on a world 4000 px wide, a 400 px
        // view shows a tenth, or 36°. The latitude span is kept tiny so that longitude alone
        // decides the zoom the region gets.
        const double longitudeSpan = m_map->width() / WebMercator::worldSize(zoom) * 360.0;
        m_map->setRegion({center, {1e-4, longitudeSpan}});
    }
    // Gives the view's frame in widget pixels at the present camera, so it must be asked again
    // after the map moves. An annotation without a view gives an empty rectangle.
    QRectF frameOf(const std::shared_ptr<MapAnnotation> &annotation)
    {
        m_map->repaint(); // views are made when their annotation comes into sight
        AnnotationView *view = m_map->viewForAnnotation(annotation);
        return view ? view->frameAt(m_map->pointForCoordinate(annotation->coordinate())) : QRectF();
    }

    std::unique_ptr<TileLoader> m_tiles;
    std::unique_ptr<MapView> m_map;
    // Members are destroyed in reverse order, which would take the delegate before the map;
    // `TearDown` therefore resets the map itself.
    RecordingDelegate m_delegate;
};

TEST_F(MapViewTest, FitsItsPinsAndDrawsTheTilesUnderThem)
{
    const auto pins = workshops();
    m_map->showAnnotations(pins, false);
    EXPECT_EQ(m_map->annotations().size(), pins.size());
    // The camera works in fractions of a pixel, so a point may fall up to half a pixel outside the
    // padded area.
    const QRectF padded = QRectF(m_map->rect()).marginsRemoved(m_map->annotationPadding());
    for (const auto &annotation : pins)
        EXPECT_TRUE(padded.adjusted(-0.5, -0.5, 0.5, 0.5).contains(m_map->pointForCoordinate(annotation->coordinate())));

    ASSERT_TRUE(waitForTiles());
    const QImage shot = mapstest::saveScreenshot(*m_map, QStringLiteral("fit-to-pins"));
    int background = 0;
    // Every fourth pixel both ways gives 7500 samples on a 400 x 300 image. A single missing tile
    // would leave far more than the ten allowed.
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            background += isBackground(shot.pixel(x, y));
    EXPECT_LT(background, 10) << "tiles missing";
    // The standard pin's red head above each point.
    for (const auto &annotation : pins) {
        // The sample lies 7 px left of the coordinate and 30 px above it, inside the head of the
        // standard pin.
        const QPoint head = (m_map->pointForCoordinate(annotation->coordinate()) + QPointF(-7, -30)).toPoint();
        const QColor colour = shot.pixelColor(head);
        EXPECT_GT(colour.red(), 170) << colour.name().toStdString();
        EXPECT_LT(colour.green(), 110) << colour.name().toStdString();
    }

    // Remove all: nothing left to draw.
    m_map->removeAllAnnotations();
    EXPECT_TRUE(m_map->annotations().isEmpty());
    const QImage empty = m_map->grab().toImage();
    // Removing pins does not move the camera, so the same pixel that was red before now shows the
    // map, where red and green are close together.
    const QColor where = empty.pixelColor((m_map->pointForCoordinate(pins.first()->coordinate()) + QPointF(-7, -30)).toPoint());
    EXPECT_LT(where.red() - where.green(), 40) << where.name().toStdString();

    // A workshop without a coordinate is held but neither drawn nor fitted to.
    const auto nowhere = std::make_shared<PointAnnotation>(QGeoCoordinate(), QStringLiteral("Uten adresse"));
    const MapRegion before = m_map->region();
    // Asked for with animation, so that a fit wrongly started would show up in `isAnimating()` at
    // once, even before the region had moved.
    m_map->showAnnotations({nowhere}, true);
    m_map->selectAnnotation(nowhere);
    m_map->repaint();
    EXPECT_EQ(m_map->annotations().size(), 1);
    EXPECT_FALSE(m_map->isAnimating());
    EXPECT_EQ(m_map->region().center, before.center);
    EXPECT_EQ(m_map->region().span.latitudeDelta, before.span.latitudeDelta);
}

TEST_F(MapViewTest, ATileThatFailsOrIsNoPictureLeavesThePlainBackground)
{
    // The map's first loader has its tiles before it goes: one that arrives as it goes would still
    // be written to the cache folder, also after the test has removed it.
    ASSERT_TRUE(waitForTiles());
    m_tiles = loader(QStringLiteral("holes"), m_cache.path());
    m_map->setTileLoader(m_tiles.get());
    m_map->resize(720, 540);
    showAtZoom(kOsloCentre, 12);
    ASSERT_TRUE(waitForTiles());
    const QImage shot = mapstest::saveScreenshot(*m_map, QStringLiteral("failed-tiles-plain-background"));

    // Where (x + 2y) % 5 is 0 the sandbox answers 500, where it is 2 it sends text.
    int holes = 0;
    int tiles = 0;
    // The tiles at two opposite corners bound the range in sight. The last pixel is at width - 1
    // and height - 1; one further could already belong to the next tile.
    const TileKey topLeft = WebMercator::tileAt(m_map->coordinateForPoint({0, 0}), 12);
    const TileKey bottomRight = WebMercator::tileAt(m_map->coordinateForPoint(QPointF(m_map->width() - 1, m_map->height() - 1)), 12);
    for (int y = topLeft.y; y <= bottomRight.y; ++y) {
        for (int x = topLeft.x; x <= bottomRight.x; ++x) {
            // Zoom 12 has 4096 tiles along each side, so the middle of tile x is at (x + 0.5) /
            // 4096 in world units.
            const QPoint middle = m_map->camera().viewPoint(QPointF((x + 0.5) / 4096, (y + 0.5) / 4096)).toPoint();
            // A tile that shows only a strip at the edge may have its middle outside the view,
            // where there is no pixel to sample.
            if (!m_map->rect().contains(middle))
                continue;
            // Tile (2, 4) gives 10 % 5 = 0 and tile (3, 2) gives 7 % 5 = 2, so both are holes;
            // tile (1, 0) gives 1 and is drawn. An answer that is not a picture ends as failed
            // just like an error status.
            const bool hole = (x + 2 * y) % 5 == 0 || (x + 2 * y) % 5 == 2;
            EXPECT_EQ(isBackground(shot.pixel(middle)), hole) << x << "," << y;
            EXPECT_EQ(m_tiles->state({12, x, y}), hole ? TileLoader::State::Failed : TileLoader::State::Ready);
            (hole ? holes : tiles) += 1;
        }
    }
    // Both kinds must have been met, or the loop would have proved only half of the claim.
    EXPECT_GT(holes, 0);
    EXPECT_GT(tiles, 0);
}

TEST_F(MapViewTest, AClickOnAPinSelectsItAndShowsItsCallout)
{
    m_delegate.identifier = kPinIdentifier;
    const auto pins = workshops();
    // Half of the 140 px wide label is 70 px and its height is 44 px, so with 80 px at the sides
    // and 60 px on top each label fits in the view whole.
    m_map->setAnnotationPadding({80, 60, 80, 16});
    m_map->showAnnotations(pins, false);
    ASSERT_TRUE(waitForTiles());

    const QRectF frame = frameOf(pins[1]);
    ASSERT_FALSE(frame.isEmpty());
    // The middle of the frame is 22 px above the coordinate, so the click has to be matched
    // against the view's frame and not the annotation's point.
    QTest::mouseClick(m_map.get(), Qt::LeftButton, {}, frame.center().toPoint());
    ASSERT_EQ(m_delegate.selected.size(), 1u);
    EXPECT_EQ(m_delegate.selected[0], m_map->viewForAnnotation(pins[1]));
    EXPECT_EQ(m_delegate.selected[0]->reuseIdentifier(), kPinIdentifier);
    EXPECT_TRUE(m_delegate.selected[0]->isSelected());
    EXPECT_EQ(m_map->selectedAnnotations(), QList<std::shared_ptr<MapAnnotation>>{pins[1]});

    // The callout: a white bubble over the pin with the title.
    const QImage shot = mapstest::saveScreenshot(*m_map, QStringLiteral("pin-selected-callout"));
    const QPoint inBubble(int(frame.center().x()), int(frame.top()) - 14);
    EXPECT_EQ(shot.pixelColor(inBubble.x() - 40, inBubble.y()), QColor(Qt::white));

    // A click on another pin moves the selection; one beside every pin clears it.
    QTest::mouseClick(m_map.get(), Qt::LeftButton, {}, frameOf(pins[3]).center().toPoint());
    ASSERT_EQ(m_delegate.selected.size(), 2u);
    // Moving the selection reports one view let go and one taken; the count of deselections grows
    // to two only with the click on the empty corner.
    EXPECT_EQ(m_delegate.deselected, std::vector<AnnotationView *>{m_map->viewForAnnotation(pins[1])});
    EXPECT_EQ(m_map->selectedAnnotations(), QList<std::shared_ptr<MapAnnotation>>{pins[3]});
    QPoint empty(4, m_map->height() - 4);
    ASSERT_FALSE(frameOf(pins[0]).contains(empty));
    QTest::mouseClick(m_map.get(), Qt::LeftButton, {}, empty);
    EXPECT_TRUE(m_map->selectedAnnotations().isEmpty());
    EXPECT_EQ(m_delegate.deselected.size(), 2u);

    // A drag that starts on a pin pans the map and selects nothing.
    const QPoint start = frameOf(pins[0]).center().toPoint();
    const QPointF before = m_map->pointForCoordinate(pins[0]->coordinate());
    // Fitting the pins has already reported changes, which must not count towards the drag.
    m_delegate.regionChanges.clear();
    QTest::mousePress(m_map.get(), Qt::LeftButton, {}, start);
    QTest::mouseMove(m_map.get(), start + QPoint(20, 10));
    QTest::mouseMove(m_map.get(), start + QPoint(60, 30));
    QTest::mouseRelease(m_map.get(), Qt::LeftButton, {}, start + QPoint(60, 30));
    // The map has moved by the full distance from the press, 60 and 30 px, so nothing is lost to
    // the stretch before the press is known to be a drag. Two moves give a single, unanimated
    // report.
    EXPECT_NEAR(m_map->pointForCoordinate(pins[0]->coordinate()).x() - before.x(), 60, 0.5);
    EXPECT_NEAR(m_map->pointForCoordinate(pins[0]->coordinate()).y() - before.y(), 30, 0.5);
    EXPECT_TRUE(m_map->selectedAnnotations().isEmpty());
    EXPECT_EQ(m_delegate.selected.size(), 2u);
    EXPECT_EQ(m_delegate.regionChanges, std::vector<bool>{false});
}

TEST_F(MapViewTest, PinViewsAreMadeOnceAndReusedByTheirIdentifier)
{
    m_delegate.identifier = kPinIdentifier;
    const auto first = workshops().mid(0, 3);
    m_map->showAnnotations(first, false);
    m_map->repaint();
    EXPECT_EQ(m_delegate.made, 3);
    // The addresses are kept to show later that the very same views come back, not just equal
    // ones.
    std::vector<AnnotationView *> views;
    for (const auto &annotation : first) {
        views.push_back(m_map->viewForAnnotation(annotation));
        ASSERT_TRUE(views.back());
    }
    m_map->repaint();
    EXPECT_EQ(m_delegate.made, 3); // not asked again while the annotations stay

    // The chat's screens replace their single pin: remove all, then show the new one.
    m_map->removeAllAnnotations();
    const auto second = workshops().mid(3, 3);
    // The three views freed by the removal are enough for the three new pins, so nothing new is
    // made. Had the first pins stayed, there would be no waiting view to hand out.
    m_map->showAnnotations(second, false);
    m_map->repaint();
    EXPECT_EQ(m_delegate.made, 3);
    EXPECT_EQ(m_delegate.reused, 3);
    for (const auto &annotation : second) {
        auto *view = dynamic_cast<LabelledPin *>(m_map->viewForAnnotation(annotation));
        ASSERT_TRUE(view);
        EXPECT_NE(std::find(views.begin(), views.end(), view), views.end());
        // A reused view must stand for its new annotation, otherwise it would go on drawing the
        // title of the old one.
        EXPECT_EQ(view->annotation(), annotation);
        EXPECT_EQ(view->reuses, 1);
    }
    ASSERT_TRUE(waitForTiles());
    mapstest::saveScreenshot(*m_map, QStringLiteral("custom-pin-views"));

    // Without a view from the delegate the map draws its standard pin, with a callout.
    m_delegate.identifier.clear();
    // The identifier is empty by now, so the delegate returns null for this pin.
    const auto plain = pin(59.92, 10.75, QStringLiteral("Standard"));
    m_map->showAnnotations({plain}, false);
    m_map->repaint();
    AnnotationView *standard = m_map->viewForAnnotation(plain);
    ASSERT_TRUE(standard);
    EXPECT_TRUE(standard->reuseIdentifier().isEmpty());
    EXPECT_TRUE(standard->canShowCallout());
    EXPECT_EQ(standard->size(), AnnotationView::kPinSize);
}

TEST_F(MapViewTest, TheWheelZoomsAroundTheCursor)
{
    showAtZoom(kOsloCentre, 11);
    const QPointF cursor(300, 80);
    const QGeoCoordinate under = m_map->coordinateForPoint(cursor);
    // Qt counts 120 for one notch of the wheel, so 240 is two notches, and together they zoom in
    // by one level, from 11 to 12.
    QWheelEvent wheel(cursor, m_map->mapToGlobal(cursor), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_map.get(), &wheel);
    EXPECT_NEAR(m_map->zoomLevel(), 12, 1e-6);
    EXPECT_NEAR((m_map->pointForCoordinate(under) - cursor).manhattanLength(), 0, 1e-6);
    ASSERT_TRUE(waitForTiles());
    mapstest::saveScreenshot(*m_map, QStringLiteral("wheel-zoomed"));
}

TEST_F(MapViewTest, TheCentreMovesAnimatedAfterTheRegionIsSet)
{
    // The roadside screen: a 0.005° region round the position, then the centre a quarter of the
    // shown latitude span south, animated.
    m_map->setRegion({kOsloCentre, {0.005, 0.005}});
    const MapRegion shown = m_map->region();
    // The view shows at least the span asked for, and usually more on one axis, so the step south
    // is worked out from the shown span and not from 0.005.
    EXPECT_GE(shown.span.latitudeDelta, 0.005 * (1 - 1e-9));
    const QGeoCoordinate target(kOsloCentre.latitude() - 0.25 * shown.span.latitudeDelta, kOsloCentre.longitude());
    m_delegate.regionChanges.clear();
    m_map->setCenterCoordinate(target, true);
    EXPECT_TRUE(m_map->isAnimating());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_map->isAnimating(); }, 5000));
    EXPECT_NEAR(m_map->centerCoordinate().latitude(), target.latitude(), 1e-9);
    EXPECT_NEAR(m_map->centerCoordinate().longitude(), target.longitude(), 1e-9);
    EXPECT_NEAR(m_map->pointForCoordinate(kOsloCentre).y(), m_map->height() / 4.0, 0.5);
    // The animation passes through many positions but reports one change, marked as animated.
    EXPECT_EQ(m_delegate.regionChanges, std::vector<bool>{true});

    // Animated fit to pins ends on the same camera as an immediate one.
    const auto pins = workshops();
    m_map->showAnnotations(pins, true);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_map->isAnimating(); }, 5000));
    // A copy of the camera brings the view's size with it. Fitting the copy to the same pins must
    // change nothing if the animation has ended where a direct fit would.
    MapCamera expected = m_map->camera();
    ASSERT_TRUE(expected.fit({WebMercator::project(pins[0]->coordinate()), WebMercator::project(pins[1]->coordinate()),
                              WebMercator::project(pins[2]->coordinate()), WebMercator::project(pins[3]->coordinate()),
                              WebMercator::project(pins[4]->coordinate()), WebMercator::project(pins[5]->coordinate())},
                             m_map->annotationPadding()));
    EXPECT_NEAR(m_map->zoomLevel(), expected.zoom(), 1e-9);
    EXPECT_NEAR((m_map->camera().center() - expected.center()).manhattanLength(), 0, 1e-12);
}

TEST_F(MapViewTest, WhatIsAskedBeforeTheMapHasItsSizeIsAppliedWhenItGetsIt)
{
    MapView hidden;
    hidden.setTileLoader(nullptr);
    const auto pins = workshops();
    hidden.showAnnotations(pins, true); // hidden: no animation
    EXPECT_FALSE(hidden.isAnimating());
    hidden.resize(600, 175); // the chat's map height
    // The fit was asked for before the resize, so the pins lie within the padding of the 600 x 175
    // view only if it is carried out anew for that size.
    const QRectF padded = QRectF(hidden.rect()).marginsRemoved(hidden.annotationPadding());
    for (const auto &annotation : pins)
        EXPECT_TRUE(padded.adjusted(-0.5, -0.5, 0.5, 0.5).contains(hidden.pointForCoordinate(annotation->coordinate())));

    // Once the user moves the map, a new size keeps what the user chose.
    QTest::mousePress(&hidden, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(&hidden, QPoint(150, 100));
    QTest::mouseRelease(&hidden, Qt::LeftButton, {}, QPoint(150, 100));
    // Read after the drag. Half the width would call for a lower zoom if the pins were fitted
    // again, so an unchanged zoom shows that the fit has been dropped.
    const double zoom = hidden.zoomLevel();
    hidden.resize(300, 175);
    EXPECT_EQ(hidden.zoomLevel(), zoom);

    // Without tiles: the plain background.
    const QImage plain = hidden.grab().toImage();
    EXPECT_TRUE(isBackground(plain.pixel(2, 2)));
}

TEST_F(MapViewTest, ShowsTheUserLocationAndFollowsItsUpdates)
{
    LocationManager::setNmeaReplayFile(QStringLiteral(SVK_MAPS_FIXTURES "/oslo.nmea"));
    // Access and the replay file are settings of the whole process and have to be in place before
    // the map asks for the location, since updates do not start without access.
    LocationManager::setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    EXPECT_FALSE(m_map->userLocation()->location());
    showAtZoom(kOsloCentre, 15);
    m_map->setShowsUserLocation(true);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_map->userLocation()->location().has_value(); }, 10000));
    EXPECT_GE(m_delegate.userLocationUpdates, 1);
    EXPECT_TRUE(m_map->userLocation()->isUpdating());
    const QGeoCoordinate position = m_map->userLocation()->coordinate();
    EXPECT_NEAR(position.latitude(), 59.92, 0.01);
    EXPECT_NEAR(position.longitude(), 10.76, 0.01);

    m_map->setCenterCoordinate(position);
    ASSERT_TRUE(waitForTiles());
    const QImage shot = mapstest::saveScreenshot(*m_map, QStringLiteral("user-location"));
    // The coordinate is read again here, as updates may have moved it while the tiles were
    // loading.
    const QPoint dot = m_map->pointForCoordinate(m_map->userLocation()->coordinate()).toPoint();
    const QColor colour = shot.pixelColor(dot);
    EXPECT_GT(colour.blue(), 180) << colour.name().toStdString();
    EXPECT_LT(colour.red(), 80) << colour.name().toStdString();

    m_map->setShowsUserLocation(false);
    EXPECT_FALSE(m_map->userLocation()->location());
    // The map has not moved, so the pixel that was blue must now show what lies under the dot.
    const QColor after = m_map->grab().toImage().pixelColor(dot);
    EXPECT_FALSE(after.blue() > 180 && after.red() < 80) << after.name().toStdString();
    // The replay file outlives this map, so the test does not leave its own behind for the next
    // one.
    LocationManager::setNmeaReplayFile(QString());
}

} // namespace mapviewtest
