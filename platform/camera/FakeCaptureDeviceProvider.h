#pragma once

#include "platform/camera/CaptureDeviceProvider.h"

#include <memory>
#include <vector>

namespace platform {

class FakeFrameSource;

// Fake cameras in place of the machine's, for the screen demos and the tests. A source is made
// once per device and handed out again, so the one who installed it can steer it. A camera that
// went away is no longer listed.
class FakeCaptureDeviceProvider final : public CaptureDeviceProvider {
public:
    // One fake back camera.
    FakeCaptureDeviceProvider();
    explicit FakeCaptureDeviceProvider(std::vector<std::shared_ptr<FakeFrameSource>> sources);

    QList<CaptureDevice> devices() const override;
    std::shared_ptr<FrameSource> makeSource(const CaptureDevice &device) override;

    const std::shared_ptr<FakeFrameSource> &camera(std::size_t index = 0) const { return m_sources.at(index); }

    // Installs a provider with one fake back camera and returns that camera.
    static std::shared_ptr<FakeFrameSource> installBackCamera();

private:
    std::vector<std::shared_ptr<FakeFrameSource>> m_sources;
};

} // namespace platform
