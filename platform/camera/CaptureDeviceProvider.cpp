/*
 * Holds the process-wide source of cameras and picks a default device from it. current() creates
 * the Qt provider when none is installed, and install() replaces or clears it; both work under one
 * mutex. defaultDevice() goes through current(), so an installed provider decides its result too.
 */
#include "platform/camera/CaptureDeviceProvider.h"

#include "platform/camera/QtCameraProvider.h"

#include <mutex>

namespace platform {

namespace {

std::mutex &providerMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Callers hold providerMutex() for as long as they use this reference.
std::shared_ptr<CaptureDeviceProvider> &installedProvider()
{
    static std::shared_ptr<CaptureDeviceProvider> provider;
    return provider;
}

} // namespace

CaptureDeviceProvider::~CaptureDeviceProvider() = default;

std::shared_ptr<CaptureDeviceProvider> CaptureDeviceProvider::current()
{
    std::lock_guard lock(providerMutex());
    if (!installedProvider())
        installedProvider() = std::make_shared<QtCameraProvider>();
    // Returned as a shared pointer of its own, so a provider in use survives a later install().
    return installedProvider();
}

void CaptureDeviceProvider::install(std::shared_ptr<CaptureDeviceProvider> provider)
{
    std::lock_guard lock(providerMutex());
    installedProvider() = std::move(provider);
}

std::optional<CaptureDevice> CaptureDeviceProvider::defaultDevice(CaptureDevicePosition position)
{
    // Two passes over one list make an exact position win regardless of order: for Back, an
    // unspecified camera listed before a back camera is passed over. A list with only a front
    // camera gives none.
    const QList<CaptureDevice> devices = current()->devices();
    for (const CaptureDevice &device : devices) {
        if (device.hasVideo && device.position == position)
            return device;
    }
    // A desktop camera does not say where it faces; it is the camera there is.
    for (const CaptureDevice &device : devices) {
        if (device.hasVideo && device.position == CaptureDevicePosition::Unspecified)
            return device;
    }
    return std::nullopt;
}

} // namespace platform
