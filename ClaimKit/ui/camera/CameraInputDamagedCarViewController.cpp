#include "ClaimKit/ui/camera/CameraInputDamagedCarViewController.h"

#include "platform/ui/NavigationController.h"

namespace ck {

CameraInputDamagedCarViewController::CameraInputDamagedCarViewController(QObject *parent)
    : CameraInputViewController(OneClickPhotoFlow::Step::DamagedCar, QStringLiteral("Skadet bil"), parent)
{
}

} // namespace ck
