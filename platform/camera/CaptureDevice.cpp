/*
 * Gives camera positions and devices a readable text for messages.
 */
#include "platform/camera/CaptureDevice.h"

namespace platform {

QString captureDevicePositionName(CaptureDevicePosition position)
{
    switch (position) {
    case CaptureDevicePosition::Back:
        return QStringLiteral("back");
    case CaptureDevicePosition::Front:
        return QStringLiteral("front");
    case CaptureDevicePosition::Unspecified:
        break;
    }
    // Placed after the switch so that a value outside the enumerators also gets a text.
    return QStringLiteral("unspecified");
}

QString CaptureDevice::description() const
{
    // Both arguments are filled in one step, so a "%2" inside a camera's name stays as it is.
    return QStringLiteral("%1 [%2]").arg(localizedName, uniqueID);
}

} // namespace platform
