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
    // The frame the customer aims the photo in, from the edges of the live picture.
    static constexpr QMarginsF photoFrameInsets{24, 24, 24, 144};
    // The review panel: the photo above, the two buttons below.
    static constexpr qreal reviewMargin = 20;
    static constexpr qreal reviewSpacing = 12;
    // The note shown where there is no camera, and its text size.
    static constexpr qreal noCameraTextSize = 17;
};

struct MultiImageScreen {
    // The least room between the pictures of a row; a full row spreads what is left between them.
    static constexpr qreal minimumInteritemSpacing = 10;
    static constexpr qreal headerSideMargin = 25;
    static constexpr qreal headerTopMargin = 25;
    static constexpr qreal headerTextSize = 17;
};

} // namespace ck::kit
