/*
 * Passes off a fixed set of fake sources as the machine's cameras: listing and making both read
 * m_sources, so what a test does to a source shows in the next listing and in whoever was handed
 * it.
 */
#include "platform/camera/FakeCaptureDeviceProvider.h"

#include "platform/camera/FakeFrameSource.h"

namespace platform {

FakeCaptureDeviceProvider::FakeCaptureDeviceProvider()
    : FakeCaptureDeviceProvider(std::vector<std::shared_ptr<FakeFrameSource>>{std::make_shared<FakeFrameSource>()})
{
}

FakeCaptureDeviceProvider::FakeCaptureDeviceProvider(std::vector<std::shared_ptr<FakeFrameSource>> sources)
    : m_sources(std::move(sources))
{
}

QList<CaptureDevice> FakeCaptureDeviceProvider::devices() const
{
    QList<CaptureDevice> devices;
    for (const auto &source : m_sources) {
        if (!source->hasDisappeared())
            devices.append(source->device());
    }
    return devices;
}

std::shared_ptr<FrameSource> FakeCaptureDeviceProvider::makeSource(const CaptureDevice &device)
{
    for (const auto &source : m_sources) {
        // A source that has disappeared is still handed out here, though devices() leaves it out;
        // its open() then fails.
        if (source->device() == device)
            return source;
    }
    return nullptr;
}

std::shared_ptr<FakeFrameSource> FakeCaptureDeviceProvider::installBackCamera()
{
    auto provider = std::make_shared<FakeCaptureDeviceProvider>();
    install(provider);
    return provider->camera();
}

} // namespace platform
