#pragma once

#include <QString>

namespace platform {

enum class CaptureDevicePosition { Unspecified = 0, Back = 1, Front = 2 };

// The textual form of a position, for messages: "back", "front", "unspecified".
QString captureDevicePositionName(CaptureDevicePosition position);

// A camera the process can take pictures with.
struct CaptureDevice {
    QString uniqueID;
    QString localizedName;
    CaptureDevicePosition position = CaptureDevicePosition::Unspecified;
    bool hasVideo = true;

    // "<name> [<id>]", for messages.
    QString description() const;
    bool operator==(const CaptureDevice &other) const = default;
};

// How the device is held, as the phone's motion sensors report it.
enum class DeviceOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, FaceUp, FaceDown };

} // namespace platform
