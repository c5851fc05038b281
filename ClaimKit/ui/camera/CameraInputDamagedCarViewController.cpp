/*
 * Binds the shared camera screen to the damaged car step and its Norwegian title; all behaviour
 * comes from CameraInputViewController.
 */
#include "ClaimKit/ui/camera/CameraInputDamagedCarViewController.h"

#include "platform/ui/NavigationController.h"

namespace ck {

CameraInputDamagedCarViewController::CameraInputDamagedCarViewController(IncidentReporter &reporter, QObject *parent)
    : CameraInputViewController(OneClickPhotoFlow::Step::DamagedCar, QStringLiteral("Skadet bil"), reporter, parent)
{
}

} // namespace ck
