/*
 * Runs the install function of each screen group once per process, handing the one shared chat
 * screen registry to those that take it. The kit views and input controls are installed first and
 * the alert question presenter last.
 */
#include "ClaimKit/ui/entry/ClaimKitScreens.h"

#include "ClaimKit/ui/alerts/AlertQuestionPresenter.h"
#include "ClaimKit/ui/camera/CameraScreens.h"
#include "ClaimKit/ui/car/CarScreens.h"
#include "ClaimKit/ui/chat/ChatScreens.h"
#include "ClaimKit/ui/input/InputControls.h"
#include "ClaimKit/ui/kit/KitViews.h"
#include "ClaimKit/ui/modal/ModalScreens.h"
#include "ClaimKit/ui/overview/OverviewScreens.h"
#include "ClaimKit/ui/processguide/ProcessguideScreens.h"
#include "ClaimKit/ui/registry/ChatScreenRegistry.h"
#include "ClaimKit/ui/travel/TravelScreens.h"

namespace ck {

void installClaimKitScreens()
{
    static bool installed = false;
    if (installed)
        return;
    // Set before the install functions run, not after them, so a call made from inside one of them
    // returns at once instead of installing everything a second time.
    installed = true;
    ChatScreenRegistry &registry = ChatScreenRegistry::shared();
    installKitViews();
    installInputControls();
    installModalScreens(registry);
    installCameraScreens(registry);
    installProcessguideScreens(registry);
    installChatScreens(registry);
    installCarScreens(registry);
    installTravelScreens(registry);
    installOverviewScreens(registry);
    AlertQuestionPresenter::installIfNone();
}

} // namespace ck
