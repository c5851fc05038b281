#include "ClaimKit/ui/camera/CameraInputDamageReportViewController.h"

#include "platform/ui/NavigationController.h"

namespace ck {

CameraInputDamageReportViewController::CameraInputDamageReportViewController(QObject *parent)
    : CameraInputViewController(OneClickPhotoFlow::Step::DamageReport, QStringLiteral("Skademelding"), parent)
{
}

} // namespace ck
