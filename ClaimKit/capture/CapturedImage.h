#pragma once

#include <platform/camera/CaptureDevice.h>

#include <QImage>

#include <optional>

namespace ck {

// How a picture is to be turned for showing, as the phone's image orientations say it: Right is a
// quarter turn clockwise (what a picture from the sensor needs on a phone held upright).
enum class ImageOrientation { Up, Down, Left, Right };

// The orientation a picture taken with the device held so is stored with; none for the ways that
// leave the picture as the sensor took it (landscape left, face up or down, unknown).
std::optional<ImageOrientation> imageOrientation(platform::DeviceOrientation device);

// A photo as the camera step keeps it: the bitmap and how to turn it.
struct CapturedImage {
    QImage bitmap;
    ImageOrientation orientation = ImageOrientation::Up;

    // The picture turned as its orientation says.
    QImage orientedImage() const;
};

} // namespace ck
