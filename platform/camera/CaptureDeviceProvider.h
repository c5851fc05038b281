#pragma once

#include "platform/camera/CaptureDevice.h"

#include <QList>

#include <memory>
#include <optional>

namespace platform {

class FrameSource;

// Where cameras come from: the machine's cameras through Qt Multimedia, unless another provider
// (the fake cameras of the screen demos and the tests) was installed. Main thread.
class CaptureDeviceProvider {
public:
    virtual ~CaptureDeviceProvider();

    virtual QList<CaptureDevice> devices() const = 0;
    virtual std::shared_ptr<FrameSource> makeSource(const CaptureDevice &device) = 0;

    static std::shared_ptr<CaptureDeviceProvider> current();
    // Null: back to the machine's cameras.
    static void install(std::shared_ptr<CaptureDeviceProvider> provider);
    // The first video device at the position, if any.
    static std::optional<CaptureDevice> defaultDevice(CaptureDevicePosition position);
};

} // namespace platform
