#pragma once

#include "platform/camera/CameraError.h"
#include "platform/camera/CaptureDevice.h"

#include <QByteArray>
#include <QSize>

#include <functional>
#include <optional>

class QVideoSink;

namespace platform {

// One camera as a capture session uses it: it runs, shows live frames and takes still pictures,
// which it hands over as JPEG bytes in the orientation of the phone's camera sensor (landscape,
// turned a quarter to the left of a phone held upright). Made and used on the main thread, except
// startRunning() and stopRunning(), which any thread may call (the session starts its camera on
// a serial queue of its own, as starting one may take a while).
class FrameSource {
public:
    using StillCompletion = std::function<void(std::optional<QByteArray> jpeg, std::optional<CameraError> error)>;

    virtual ~FrameSource();

    virtual CaptureDevice device() const = 0;
    // Takes the device for this process: false with the reason when the platform refuses it.
    virtual bool open(CameraError *error) = 0;
    virtual void startRunning() = 0;
    virtual void stopRunning() = 0;
    virtual bool isRunning() const = 0;
    // Whether a picture can be taken now: open, running and the device still there.
    virtual bool isConnected() const = 0;
    // Takes one picture of about `resolution` (width and height as the sensor sees them). The
    // completion runs exactly once, on any thread: with the JPEG bytes, or with the error (the
    // device went away before the picture was done: DeviceGone).
    virtual void captureStill(QSize resolution, StillCompletion completion) = 0;
    // Where live frames go while the source runs; null: nowhere. The sink must outlive its use.
    virtual void setPreviewSink(QVideoSink *sink) = 0;
    virtual DeviceOrientation deviceOrientation() const = 0;
};

} // namespace platform
