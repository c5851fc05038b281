/*
 * Checks the map's arithmetic without a network or a widget: projection to the unit world square
 * and back, the tile that holds a place, ground resolution, and the addresses built from a
 * server's template. Tables of inputs and expected results drive the larger checks, and a trace
 * name or streamed input tells which row failed.
 */
#include <platform/maps/TileServer.h>
#include <platform/maps/WebMercator.h>

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct Projection {
    const char *name;
    double latitude;
    double longitude;
    double x;
    double y;
};

// Reference values of the spherical Mercator projection (x, y normalised to the world square).
const Projection kProjections[] = {
    {"origin", 0, 0, 0.5, 0.5},
    {"date line west", 0, -180, 0.0, 0.5},
    {"date line east", 0, 180, 1.0, 0.5},
    {"northern edge", WebMercator::kMaxLatitude, 0, 0.5, 0.0},
    {"southern edge", -WebMercator::kMaxLatitude, 0, 0.5, 1.0},
    {"north pole clamped", 89.9, 0, 0.5, 0.0},
    {"south pole clamped", -90, 0, 0.5, 1.0},
    {"Oslo", 59.9139, 10.7522, 0.529867222, 0.290877353},
    {"Bergen", 60.39299, 5.32415, 0.514789306, 0.288203273},
    {"Sydney", -33.8688, 151.2093, 0.920025833, 0.600092251},
    {"New York", 40.7128, -74.0060, 0.294427778, 0.375980798},
};

} // namespace

TEST(WebMercator, ProjectsKnownPlacesAndBack)
{
    for (const Projection &place : kProjections) {
        SCOPED_TRACE(place.name);
        const QPointF world = WebMercator::project(QGeoCoordinate(place.latitude, place.longitude));
        EXPECT_NEAR(world.x(), place.x, 1e-9);
        EXPECT_NEAR(world.y(), place.y, 1e-9);
        // Rows on or past the edges can't make the round trip: 89.9 is clamped to y = 0, which
        // leads back to kMaxLatitude, and longitudes 180 and -180 are the same meridian.
        if (std::abs(place.latitude) < WebMercator::kMaxLatitude && std::abs(place.longitude) < 180) {
            const QGeoCoordinate back = WebMercator::unproject(world);
            EXPECT_NEAR(back.latitude(), place.latitude, 1e-9);
            EXPECT_NEAR(back.longitude(), place.longitude, 1e-9);
        }
    }
    // x wraps round the earth any number of times; y stays on the map.
    EXPECT_NEAR(WebMercator::unproject({1.25, 0.5}).longitude(), -90, 1e-9);
    // -0.25 wraps to 0.75, a quarter of the world east of the centre: (0.75 - 0.5) * 360 = 90.
    EXPECT_NEAR(WebMercator::unproject({-0.25, 0.5}).longitude(), 90, 1e-9);
    EXPECT_NEAR(WebMercator::unproject({0.5, -3}).latitude(), WebMercator::kMaxLatitude, 1e-9);
}

TEST(WebMercator, TilesAndScale)
{
    struct Case {
        double latitude, longitude;
        int zoom, x, y;
    };
    // A tile index is the projected position times 2^zoom, rounded down. For the first row,
    // 0.529867 * 1024 = 542.58 gives 542 and 0.290877 * 1024 = 297.86 gives 297.
    const Case cases[] = {
        {59.9139, 10.7522, 10, 542, 297},
        {59.9139, 10.7522, 15, 17362, 9531},
        {40.7128, -74.0060, 10, 301, 385},
        {0, 0, 0, 0, 0},
        {0, 180, 4, 0, 8},   // 180° east is 180° west
        {-90, 179.999, 3, 7, 7}, // the last tile, not one past it
    };
    for (const Case &c : cases) {
        const TileKey key = WebMercator::tileAt(QGeoCoordinate(c.latitude, c.longitude), c.zoom);
        EXPECT_EQ(key, (TileKey{c.zoom, c.x, c.y})) << c.latitude << "," << c.longitude << " z" << c.zoom;
        EXPECT_TRUE(key.isValid());
    }
    // A parent halves both indices and drops the remainder: 297 / 2 gives 148.
    EXPECT_EQ((TileKey{10, 542, 297}.parent()), (TileKey{9, 271, 148}));
    // Zoom 3 has 2^3 = 8 columns and rows, so indices run from 0 to 7.
    EXPECT_FALSE((TileKey{3, 8, 0}.isValid()));
    EXPECT_FALSE((TileKey{3, 0, -1}.isValid()));

    // 2πR / 256 m a pixel at the equator at zoom 0; half that a level closer, and less by cos(lat).
    EXPECT_NEAR(WebMercator::metersPerPixel(0, 0), 156543.0339, 1e-3);
    EXPECT_NEAR(WebMercator::metersPerPixel(0, 1), 78271.5170, 1e-3);
    // cos(60°) is 0.5, so the result equals that of one level closer at the equator.
    EXPECT_NEAR(WebMercator::metersPerPixel(60, 0), 78271.5170, 1e-3);
}

TEST(TileServer, TakesOnlyHttpsTemplatesWithAllThreePlaceholders)
{
    const TileServer good(QStringLiteral("https://tiles.example/base/{z}/{x}/{y}.png?style=light"));
    ASSERT_TRUE(good.isValid());
    EXPECT_EQ(good.url({12, 2200, 1200}), QUrl("https://tiles.example/base/12/2200/1200.png?style=light"));
    EXPECT_TRUE(good.url({20, 0, 0}).isEmpty()); // above the highest zoom
    EXPECT_TRUE(good.url({3, 8, 0}).isEmpty());  // outside the pyramid
    EXPECT_EQ(good.cacheName(), TileServer(good.urlTemplate()).cacheName());
    EXPECT_NE(good.cacheName(), TileServer(QStringLiteral("https://other.example/{z}/{x}/{y}.png")).cacheName());

    // In order: the wrong scheme, no {y}, a local file, no host, an empty template, and
    // placeholders without scheme or host.
    for (const char *bad : {"http://tiles.example/{z}/{x}/{y}.png", "https://tiles.example/{z}/{x}.png",
                            "file:///tmp/{z}/{x}/{y}.png", "https:///{z}/{x}/{y}.png", "", "{z}{x}{y}"}) {
        const TileServer server{QString::fromLatin1(bad)};
        EXPECT_FALSE(server.isValid()) << bad;
        // Tile {1, 0, 0} lies inside the pyramid, so the empty address is due to the template
        // alone.
        EXPECT_TRUE(server.url({1, 0, 0}).isEmpty()) << bad;
    }
}
