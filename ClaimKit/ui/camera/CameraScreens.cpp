/*
 * Registers the three photo screens as modals, each under its class's own storyboardName.
 */
#include "ClaimKit/ui/camera/CameraScreens.h"

#include "ClaimKit/ui/camera/CameraInputDamageReportViewController.h"
#include "ClaimKit/ui/camera/CameraInputDamagedCarViewController.h"
#include "ClaimKit/ui/camera/MultiImageViewController.h"
#include "ClaimKit/ui/registry/ChatScreenRegistry.h"

namespace ck {

void installCameraScreens(ChatScreenRegistry &registry)
{
    // The name is the registry's key for the screen, so the chat must ask for exactly this string;
    // changing storyboardName changes the key too.
    registry.registerModal<CameraInputDamagedCarViewController>(CameraInputDamagedCarViewController::storyboardName);
    registry.registerModal<CameraInputDamageReportViewController>(CameraInputDamageReportViewController::storyboardName);
    registry.registerModal<MultiImageViewController>(MultiImageViewController::storyboardName);
}

} // namespace ck
