/*
 * Builds the claim chat for a demo car: steps and chat are made for the same demo claim, and the
 * chat is prepared with both car and steps before the navigation controller takes ownership of it.
 */
#include "app/demo/ChatDemoScreen.h"

#include "app/demo/DemoClaim.h"
#include "app/demo/DemoRisks.h"

#include "ClaimKit/chat/ChatEventStoreController.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/model/CIRisc.h"
#include "ClaimKit/ui/chat/ChatViewController.h"

#include <platform/ui/NavigationController.h>

namespace svk {

std::unique_ptr<platform::ViewController> makeChatDemoScreen()
{
    auto steps = ck::ChatEventStoreController::sharedClaimSteps(demoClaim());
    auto chat = std::make_unique<ck::ChatViewController>(demoClaim());
    chat->setTitle(QStringLiteral("Meld skade"));
    chat->prepare(demoCarRisc(), steps);
    return std::make_unique<platform::NavigationController>(std::move(chat));
}

} // namespace svk
