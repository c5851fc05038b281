#pragma once

#include <QGeoCoordinate>

namespace platform {

// How much of the earth a region covers, in degrees.
struct MapSpan {
    double latitudeDelta = 0;
    double longitudeDelta = 0;
};

// A part of the map: its centre and its span. A map shows at least the region it is given; the
// region it reports is the one it shows, which is larger in one direction when the shapes differ.
struct MapRegion {
    QGeoCoordinate center;
    MapSpan span;

    // A centre on the earth and spans that are positive and finite (longitude at most 360°,
    // latitude at most 180°).
    bool isValid() const;
};

} // namespace platform
