/*
 * Binds the shared camera screen to the damage report step and its Norwegian title; all behaviour
 * comes from CameraInputViewController.
 */
#include "ClaimKit/ui/camera/CameraInputDamageReportViewController.h"

#include "platform/ui/NavigationController.h"

namespace ck {

CameraInputDamageReportViewController::CameraInputDamageReportViewController(IncidentReporter &reporter, QObject *parent)
    : CameraInputViewController(OneClickPhotoFlow::Step::DamageReport, QStringLiteral("Skademelding"), reporter, parent)
{
}

} // namespace ck
