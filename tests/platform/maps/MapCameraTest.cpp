/*
 * Checks how the map camera turns regions, point sets, drags and zooms into a centre and a zoom
 * level. Centres and points are in world units, the whole map being 0 to 1 on both axes, while
 * view points are pixels. The cases set a camera going, move it, and read the result back through
 * `region()`, `viewPoint()` or `coordinate()`, so each check covers both directions of the
 * conversion. Requests that cannot be met must return false and leave the camera as it was.
 */
#include <platform/maps/MapCamera.h>
#include <platform/maps/WebMercator.h>

#include <QRectF>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace platform;

namespace {

const QSizeF kPhone(375, 300);
const QGeoCoordinate kOslo(59.9139, 10.7522);

QList<QPointF> project(std::initializer_list<QGeoCoordinate> coordinates)
{
    QList<QPointF> points;
    for (const auto &coordinate : coordinates)
        points.append(WebMercator::project(coordinate));
    return points;
}

} // namespace

TEST(MapCamera, ShowsAtLeastTheRegionItIsGiven)
{
    struct Case {
        const char *name;
        QSizeF view;
        MapRegion region;
    };
    // Which side limits the zoom differs by case. In the wide strip 1.0° of longitude over 800 px
    // gives a world 288000 px wide, where 0.01° of latitude near Oslo takes only about 16 of the
    // 200 px, so longitude decides. In the tall strip latitude decides.
    const Case cases[] = {
        {"roadside, 0.005 square", kPhone, {kOslo, {0.005, 0.005}}},
        {"wide strip", QSizeF(800, 200), {kOslo, {0.01, 1.0}}},
        {"tall strip", QSizeF(200, 800), {QGeoCoordinate(-33.8688, 151.2093), {2.0, 0.1}}},
        {"whole earth", QSizeF(512, 512), {QGeoCoordinate(0, 0), {170, 360}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MapCamera camera(c.view, {0.5, 0.5}, 3);
        ASSERT_TRUE(camera.setRegion(c.region));
        const MapRegion shown = camera.region();
        EXPECT_NEAR(shown.center.latitude(), c.region.center.latitude(), 1e-6);
        EXPECT_NEAR(shown.center.longitude(), c.region.center.longitude(), 1e-6);
        EXPECT_GE(shown.span.latitudeDelta, c.region.span.latitudeDelta * (1 - 1e-6));
        EXPECT_GE(shown.span.longitudeDelta, c.region.span.longitudeDelta * (1 - 1e-6));
        // As close as that allows: one of the two spans is the one asked for.
        const bool latitudeTight = std::abs(shown.span.latitudeDelta / c.region.span.latitudeDelta - 1) < 1e-3;
        const bool longitudeTight = std::abs(shown.span.longitudeDelta / c.region.span.longitudeDelta - 1) < 1e-3;
        EXPECT_TRUE(latitudeTight || longitudeTight) << shown.span.latitudeDelta << " x " << shown.span.longitudeDelta;
    }

    // The roadside screen's move: a quarter of the shown latitude span south puts the position a
    // quarter of the view's height above the middle.
    MapCamera camera(kPhone, {0.5, 0.5}, 3);
    ASSERT_TRUE(camera.setRegion({kOslo, {0.005, 0.005}}));
    const double span = camera.region().span.latitudeDelta;
    // With a height of 300 px the position should land at y = 75. Mercator stretches latitude
    // unevenly, so a quarter of the degrees is only nearly a quarter of the pixels, hence the half
    // pixel of slack; x depends on longitude alone and stays exact.
    camera.setCenter(WebMercator::project(QGeoCoordinate(kOslo.latitude() - 0.25 * span, kOslo.longitude())));
    EXPECT_NEAR(camera.viewPoint(kOslo).y(), kPhone.height() / 4, 0.5);
    EXPECT_NEAR(camera.viewPoint(kOslo).x(), kPhone.width() / 2, 1e-6);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Zero, negative and NaN spans, a latitude past the pole, a longitude span wider than the
    // earth and a default region must all be refused before the centre or the zoom is touched.
    for (const MapRegion &bad : {MapRegion{kOslo, {0, 0.01}}, MapRegion{kOslo, {-1, 1}}, MapRegion{kOslo, {nan, 1}},
                                 MapRegion{QGeoCoordinate(95, 0), {1, 1}}, MapRegion{kOslo, {1, 400}}, MapRegion{}}) {
        MapCamera unchanged(kPhone, {0.25, 0.5}, 7);
        EXPECT_FALSE(unchanged.setRegion(bad));
        EXPECT_EQ(unchanged.center(), QPointF(0.25, 0.5));
        EXPECT_EQ(unchanged.zoom(), 7);
    }
    MapCamera empty(QSizeF(0, 0), {0.5, 0.5}, 3);
    EXPECT_FALSE(empty.setRegion({kOslo, {1, 1}}));
}

TEST(MapCamera, FitsPointsInsideThePadding)
{
    // Left, top, right, bottom: on the 375 x 300 view this leaves 327 x 228 px for the points.
    const QMarginsF padding(24, 56, 24, 16);
    struct Case {
        const char *name;
        QList<QPointF> points;
        bool tight; // the points touch the padded area on one axis
    };
    const Case cases[] = {
        {"workshops round Oslo",
         project({QGeoCoordinate(59.95, 10.70), QGeoCoordinate(59.90, 10.80), QGeoCoordinate(59.92, 10.60),
                  QGeoCoordinate(59.85, 10.75)}),
         true},
        {"Bergen and Tromsø", project({QGeoCoordinate(60.39, 5.32), QGeoCoordinate(69.65, 18.96)}), true},
        {"either side of the date line", project({QGeoCoordinate(-17.7, 179.5), QGeoCoordinate(-16.5, -179.6)}), true},
        {"two in one place", project({kOslo, kOslo}), false},
        {"one", project({kOslo}), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MapCamera camera(kPhone, {0.1, 0.1}, 1);
        ASSERT_TRUE(camera.fit(c.points, padding));
        const QRectF inner = QRectF(QPointF(0, 0), kPhone).marginsRemoved(padding);
        // The extremes start outside any view, so the first point replaces all four.
        double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
        for (const QPointF &point : c.points) {
            const QPointF shown = camera.viewPoint(point);
            EXPECT_GE(shown.x(), inner.left() - 0.5);
            EXPECT_LE(shown.x(), inner.right() + 0.5);
            EXPECT_GE(shown.y(), inner.top() - 0.5);
            EXPECT_LE(shown.y(), inner.bottom() + 0.5);
            left = std::min(left, shown.x());
            right = std::max(right, shown.x());
            top = std::min(top, shown.y());
            bottom = std::max(bottom, shown.y());
        }
        if (c.tight)
            EXPECT_TRUE(std::abs((right - left) - inner.width()) < 1 || std::abs((bottom - top) - inner.height()) < 1)
                << (right - left) << " x " << (bottom - top);
        else
            EXPECT_DOUBLE_EQ(camera.zoom(), MapCamera::kMaxFitZoom);
    }
    // The date line case is fitted the short way round: far closer than the whole earth.
    MapCamera pacific(kPhone, {0.5, 0.5}, 1);
    // The two points lie 0.9° apart across the date line but 359.1° the other way. Fitting the
    // long way would squeeze nearly the whole world into 327 px, which a zoom above 6 rules out.
    ASSERT_TRUE(pacific.fit(cases[2].points, padding));
    EXPECT_GT(pacific.zoom(), 6);

    MapCamera camera(kPhone, {0.3, 0.4}, 5);
    // No points means nothing to fit, and the zoom stays at 5.
    EXPECT_FALSE(camera.fit({}, padding));
    EXPECT_EQ(camera.zoom(), 5);
    // Padding larger than the view: the whole view is used.
    ASSERT_TRUE(camera.fit(cases[0].points, QMarginsF(300, 300, 300, 300)));
    for (const QPointF &point : cases[0].points)
        EXPECT_TRUE(QRectF(QPointF(0, 0), kPhone).adjusted(-0.5, -0.5, 0.5, 0.5).contains(camera.viewPoint(point)));
}

TEST(MapCamera, PansZoomsAroundAPointAndStaysOnTheMap)
{
    MapCamera camera(QSizeF(400, 300), WebMercator::project(kOslo), 12);
    const QPointF anchor(300, 80);
    // The coordinate is taken before the zoom, since afterwards the same pixel would trivially
    // give whatever lies there then.
    const QGeoCoordinate under = camera.coordinate(anchor);
    camera.zoomAround(anchor, 14.5);
    EXPECT_DOUBLE_EQ(camera.zoom(), 14.5);
    EXPECT_NEAR((camera.viewPoint(under) - anchor).manhattanLength(), 0, 1e-6);

    const QPointF before = camera.viewPoint(kOslo);
    // The offset moves the map's content, not the centre: a point seen at (x, y) is afterwards at
    // (x - 40, y + 25).
    camera.panBy({-40, 25});
    EXPECT_NEAR((camera.viewPoint(kOslo) - (before + QPointF(-40, 25))).manhattanLength(), 0, 1e-6);

    camera.setZoom(99);
    EXPECT_EQ(camera.zoom(), MapCamera::kMaxZoom);
    // Dragged far north, the view stops at the map's edge; at zoom 0 the world is in the middle.
    camera.setZoom(3);
    camera.panBy({0, 1e6});
    EXPECT_NEAR(camera.worldPoint({200, 0}).y(), 0, 1e-9);
    camera.setZoom(0);
    EXPECT_DOUBLE_EQ(camera.center().y(), 0.5);
    // Round the earth sideways without end.
    camera.setZoom(2);
    // Three whole turns and ten pixels more take the centre's x from about 0.53 to just past 3.53,
    // and it has to come back into the range from 0 up to, but not including, 1.
    camera.panBy({-3 * camera.worldSize() - 10, 0});
    EXPECT_GE(camera.center().x(), 0);
    EXPECT_LT(camera.center().x(), 1);
}
