#pragma once

#include <QPointF>

class QPainter;

namespace platform {

// The mark of the device's position: a blue dot in a white ring, inside a pale circle as wide as
// the position's uncertainty when that is larger than the dot.
class UserLocationDot {
public:
    static constexpr double kRadius = 8;
    static void paint(QPainter &painter, QPointF center, double accuracyRadius);
};

} // namespace platform
