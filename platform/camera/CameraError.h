#pragma once

#include <QString>

namespace platform {

// Why the camera could not be set up or take a picture.
struct CameraError {
    enum class Kind {
        InputRefused,  // the device cannot be opened (in use, no permission, gone)
        NotConnected,  // no running device with a still-image output to take a picture from
        DeviceGone,    // the device went away while it was in use
        CaptureFailed, // the device reported an error for the picture
    };

    Kind kind = Kind::CaptureFailed;
    QString message;

    QString localizedDescription() const { return message; }
};

} // namespace platform
