#pragma once

#include "platform/camera/CaptureDeviceProvider.h"

namespace platform {

// The machine's cameras, as Qt Multimedia lists them.
class QtCameraProvider final : public CaptureDeviceProvider {
public:
    QList<CaptureDevice> devices() const override;
    std::shared_ptr<FrameSource> makeSource(const CaptureDevice &device) override;
};

} // namespace platform
