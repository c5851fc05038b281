#pragma once

#include <QString>

namespace ck {

// The camera screen, told by its view model when a photo has been taken, kept and shown.
class CameraInputViewViewModelDelegate {
public:
    virtual ~CameraInputViewViewModelDelegate() = default;
    virtual void capturedPhotoPreviewComplete() = 0;
    // No photo came of the shutter (the camera went away, its picture could not be read): the
    // screen tells the customer `message`. By default nothing is shown.
    virtual void capturedPhotoFailed(const QString &message) { (void)message; }
};

} // namespace ck
