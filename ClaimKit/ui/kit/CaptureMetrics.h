#pragma once

#include <QMarginsF>
#include <QSizeF>

// The sizes of the photo screens (the camera screens and the picture chooser), in the phone's
// points. Kept beside the kit's other metrics; the screens read them here.
namespace ck::kit {

struct CameraScreen {
    // The round shutter button, centred above the bottom edge.
    static constexpr QSizeF shutterSize{72, 72};
    static constexpr qreal shutterBottomMargin = 36;
    // Room beyond the drawings' sizes for the half of a stroke that lies outside: the shutter's
    // ring is 6 wide, the frame's line 1.
    static constexpr qreal shutterBleed = 3;
    static constexpr qreal photoFrameBleed = 1;
    // A shape's stroke when its drawing gives no width: the platform's default.
    static constexpr qreal defaultLineWidth = 1;
    // The frame the customer aims the photo in, from the edges of the live picture.
    static constexpr QMarginsF photoFrameInsets{24, 24, 24, 144};
    // The review panel: the photo above, the two buttons below.
    static constexpr qreal reviewMargin = 20;
    static constexpr qreal reviewSpacing = 12;
    // The note shown where there is no camera, and its text size.
    static constexpr qreal noCameraTextSize = 17;
};

struct MultiImageScreen {
    // Taken off the room between the pictures of a row, so that rounding never wraps a full row.
    static constexpr qreal spacingTolerance = 0.01;
    static constexpr qreal headerSideMargin = 25;
    static constexpr qreal headerTopMargin = 25;
    static constexpr qreal headerTextSize = 17;
};

} // namespace ck::kit
