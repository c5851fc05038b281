/*
 * Works out how a photo must be turned from the way the device was held, and turns it only when
 * the picture is asked for, so the stored bitmap stays as it was.
 */
#include "ClaimKit/capture/CapturedImage.h"

#include <QTransform>

namespace ck {

std::optional<ImageOrientation> imageOrientation(platform::DeviceOrientation device)
{
    switch (device) {
    case platform::DeviceOrientation::Portrait:
        return ImageOrientation::Right;
    case platform::DeviceOrientation::PortraitUpsideDown:
        return ImageOrientation::Left;
    case platform::DeviceOrientation::LandscapeRight:
        return ImageOrientation::Down;
    default:
        return std::nullopt;
    }
}

QImage CapturedImage::orientedImage() const
{
    switch (orientation) {
    case ImageOrientation::Up:
        return bitmap;
    case ImageOrientation::Down:
        return bitmap.transformed(QTransform().rotate(180));
    case ImageOrientation::Left:
        return bitmap.transformed(QTransform().rotate(-90));
    case ImageOrientation::Right:
        // Positive angles turn clockwise; a bitmap of 4000 by 3000 comes out 3000 by 4000.
        return bitmap.transformed(QTransform().rotate(90));
    }
    return bitmap;
}

} // namespace ck
