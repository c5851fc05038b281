#pragma once

#include <platform/camera/CaptureDevice.h>
#include <platform/camera/CaptureSession.h>

#include <QString>

namespace ck {

// How the camera screens' capture session is set up: the back camera, 1280 x 720 pictures, JPEG.
struct CameraInputSettings {
    platform::CaptureDevicePosition captureDevicePosition = platform::CaptureDevicePosition::Back;
    QString captureSessionPreset = platform::kCaptureSessionPreset1280x720;
    platform::StillImageOutputSettings outputSettings{{platform::kVideoCodecKey, platform::kVideoCodecJPEG}};

    bool operator==(const CameraInputSettings &other) const = default;
};

} // namespace ck
