#pragma once

#include "ClaimKit/car/CarReports.h"

#include <optional>
#include <vector>

namespace ck {

// The seven damage zones of the car drawing (eleven rectangles: zones 2 to 5 each have a left
// and a right one), for a drawing of the given size. Computed anew at every read.
struct CarDamageAreas {
    CarDamageAreas(double width, double height) : width(width), height(height) {}

    const double horisontalLineDP1 = 0.256;
    const double horisontalLineDP2 = 0.357;
    const double horisontalLineDP3 = 0.553;
    const double horisontalLineDP4 = 0.69;
    const double horisontalLineDP5 = 0.762;
    const double verticalLineDP1 = 0.411;
    const double verticalLineDP2 = 0.589;
    double width;
    double height;

    double horisontalLine1() const { return horisontalLineDP1 * height; }
    double horisontalLine2() const { return horisontalLineDP2 * height; }
    double horisontalLine3() const { return horisontalLineDP3 * height; }
    double horisontalLine4() const { return horisontalLineDP4 * height; }
    double horisontalLine5() const { return horisontalLineDP5 * height; }
    double verticalLine1() const { return verticalLineDP1 * width; }
    double verticalLine2() const { return verticalLineDP2 * width; }

    std::vector<CarDamageArea> areas() const;
    // The first zone whose half-open rectangle holds the point; none on the right or bottom edge.
    std::optional<CarDamageArea> area(double x, double y) const;
};

} // namespace ck
