#include "ClaimKit/ui/car/CarScreens.h"

#include "ClaimKit/ui/car/CarServiceCenterViewController.h"
#include "ClaimKit/ui/car/RoadsideAssistanceViewController.h"
#include "ClaimKit/ui/car/SelectDamageAreaViewController.h"
#include "ClaimKit/ui/car/SuggestedWorkshopView.h"
#include "ClaimKit/ui/registry/ChatScreenRegistry.h"

namespace ck {

void installCarScreens(ChatScreenRegistry &registry)
{
    registry.registerModal<CarServiceCenterViewController>(QStringLiteral("CarServiceCenterViewController"));
    registry.registerModal<RoadsideAssistanceViewController>(QStringLiteral("RoadsideAssistanceViewController"));
    registry.registerModal<SelectDamageAreaViewController>(QStringLiteral("SelectDamageAreaViewController"));
    registry.registerContentView<SuggestedWorkshopView>(QStringLiteral("SuggestedWorkshopView"));
}

} // namespace ck
