/*
 * Lists the cameras Qt Multimedia finds and makes a source for one of them, matched by its id; Qt
 * is asked anew on each call, so a camera may vanish between the two.
 */
#include "platform/camera/QtCameraProvider.h"

#include "platform/camera/QtCameraSource.h"

#include <QCameraDevice>
#include <QMediaDevices>

namespace platform {

namespace {

CaptureDevicePosition positionOf(const QCameraDevice &camera)
{
    switch (camera.position()) {
    case QCameraDevice::BackFace:
        return CaptureDevicePosition::Back;
    case QCameraDevice::FrontFace:
        return CaptureDevicePosition::Front;
    case QCameraDevice::UnspecifiedPosition:
        break;
    }
    return CaptureDevicePosition::Unspecified;
}

} // namespace

QList<CaptureDevice> QtCameraProvider::devices() const
{
    QList<CaptureDevice> devices;
    for (const QCameraDevice &camera : QMediaDevices::videoInputs())
        devices.append({QString::fromUtf8(camera.id()), camera.description(), positionOf(camera), true});
    return devices;
}

std::shared_ptr<FrameSource> QtCameraProvider::makeSource(const CaptureDevice &device)
{
    for (const QCameraDevice &camera : QMediaDevices::videoInputs()) {
        if (QString::fromUtf8(camera.id()) == device.uniqueID)
            return std::make_shared<QtCameraSource>(camera, device);
    }
    // A camera unplugged since it was listed still gets a source, with a null device, so that
    // open() reports the refusal and the caller meets no null pointer.
    return std::make_shared<QtCameraSource>(QCameraDevice(), device);
}

} // namespace platform
