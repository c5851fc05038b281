#include "ClaimKit/ui/camera/CameraInputDamageReportViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace ck {

namespace {

const bool storyboard = (platform::Storyboard::registerStoryboard(CameraInputDamageReportViewController::storyboardName,
                                                                  [] {
                                                                      return std::make_unique<platform::NavigationController>(
                                                                          std::make_unique<CameraInputDamageReportViewController>());
                                                                  }),
                         true);

} // namespace

CameraInputDamageReportViewController::CameraInputDamageReportViewController(QObject *parent)
    : CameraInputViewController(OneClickPhotoFlow::Step::DamageReport, QStringLiteral("Skademelding"), parent)
{
}

} // namespace ck
