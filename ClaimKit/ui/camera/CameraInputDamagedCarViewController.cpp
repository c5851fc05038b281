#include "ClaimKit/ui/camera/CameraInputDamagedCarViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace ck {

namespace {

const bool storyboard = (platform::Storyboard::registerStoryboard(CameraInputDamagedCarViewController::storyboardName,
                                                                  [] {
                                                                      return std::make_unique<platform::NavigationController>(
                                                                          std::make_unique<CameraInputDamagedCarViewController>());
                                                                  }),
                         true);

} // namespace

CameraInputDamagedCarViewController::CameraInputDamagedCarViewController(QObject *parent)
    : CameraInputViewController(OneClickPhotoFlow::Step::DamagedCar, QStringLiteral("Skadet bil"), parent)
{
}

} // namespace ck
