#pragma once

#include <QSizeF>

// The sizes of the car flow's screens (workshop map and list, roadside assistance, damage areas,
// the workshop's map tag), in the phone's points. Kept beside the kit's other metrics; the screens
// read them here.
namespace ck::kit {

struct WorkshopListScreen {
    static constexpr int mapHeight = 300;
    static constexpr qreal estimatedRowHeight = 88;
};

struct RoadsideScreen {
    static constexpr int mapHeight = 260;
    // The map's span around the chosen place, in degrees.
    static constexpr double span = 0.005;
    static constexpr qreal textSize = 16;
};

struct DamageAreaScreen {
    static constexpr qreal textSize = 17;
    // The mark of a chosen area: its radius is the car drawing's width over this divisor.
    static constexpr qreal markDivisor = 6.5;
    static constexpr qreal markLineWidth = 4;
    static constexpr qreal markFillAlpha = 0.7;
};

struct WorkshopTag {
    static constexpr QSizeF size{200, 70};
    static constexpr qreal tagHeight = 44;
    static constexpr qreal minimumPointSize = 8;
    static constexpr qreal titleSize = 16;
};

} // namespace ck::kit
