#include "ClaimKit/ui/travel/TravelScreens.h"

#include "ClaimKit/ui/kit/SVKFFActivityIndicator.h"
#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"
#include "platform/ui/Label.h"
#include "ClaimKit/ui/registry/ChatScreenRegistry.h"
#include "ClaimKit/ui/travel/EmergencyServiceListViewController.h"
#include "ClaimKit/ui/travel/SuggestedTravelEmergencyServiceView.h"
#include "platform/maps/MapView.h"
#include "platform/ui/TableView.h"

#include <QLabel>

namespace ck {

void installTravelScreens(ChatScreenRegistry &registry)
{
    registry.registerModal<EmergencyServiceListViewController>(QStringLiteral("EmergencyServiceListViewController"));
    registry.registerContentView(QStringLiteral("SuggestedTravelEmergencyServiceView"),
                                 &SuggestedTravelEmergencyServiceView::fromNib);
}

} // namespace ck
