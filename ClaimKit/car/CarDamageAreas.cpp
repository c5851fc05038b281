/*
 * Cuts the car drawing into rectangles at five horizontal and two vertical lines, then finds a
 * point's zone by testing them in turn.
 */
#include "ClaimKit/car/CarDamageAreas.h"

namespace ck {

// A 100 by 200 drawing has x1 = 41.1, x2 = 58.9, y1 = 51.2 and y5 = 152.4, which bound zone 7 in
// the middle.
std::vector<CarDamageArea> CarDamageAreas::areas() const
{
    const double W = width, H = height;
    const double y1 = horisontalLine1(), y2 = horisontalLine2(), y3 = horisontalLine3(), y4 = horisontalLine4(),
                 y5 = horisontalLine5();
    const double x1 = verticalLine1(), x2 = verticalLine2();
    return {
        {1, QRectF(0, 0, W, y1)},
        {2, QRectF(0, y1, x1, y2 - y1)},  {2, QRectF(x2, y1, W - x2, y2 - y1)},
        {3, QRectF(0, y2, x1, y3 - y2)},  {3, QRectF(x2, y2, W - x2, y3 - y2)},
        {4, QRectF(0, y3, x1, y4 - y3)},  {4, QRectF(x2, y3, W - x2, y4 - y3)},
        {5, QRectF(0, y4, x1, y5 - y4)},  {5, QRectF(x2, y4, W - x2, y5 - y4)},
        {6, QRectF(0, y5, W, H - y5)},
        {7, QRectF(x1, y1, x2 - x1, y5 - y1)},
    };
}

std::optional<CarDamageArea> CarDamageAreas::area(double x, double y) const
{
    for (const auto &zone : areas()) {
        const QRectF &r = zone.area;
        // Left and top edges count, right and bottom ones do not, so a point on y1 is never in
        // zone 1.
        if (x >= r.x() && x < r.x() + r.width() && y >= r.y() && y < r.y() + r.height())
            return zone;
    }
    return std::nullopt;
}

} // namespace ck
