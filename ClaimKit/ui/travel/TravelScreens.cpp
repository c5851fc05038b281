/*
 * Makes the travel screens available by name: one modal and two content views go into the registry
 * passed in, while the travel card's factory goes to RiscsTableViewDataSource through a static
 * call.
 */
#include "ClaimKit/ui/travel/TravelScreens.h"

#include "ClaimKit/model/TIRisc.h"
#include "ClaimKit/ui/kit/SVKFFActivityIndicator.h"
#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"
#include "ClaimKit/ui/overview/RiscsTableViewDataSource.h"
#include "ClaimKit/ui/registry/ChatScreenRegistry.h"
#include "ClaimKit/ui/travel/EmergencyServiceListViewController.h"
#include "ClaimKit/ui/travel/SuggestedTravelEmergencyServiceView.h"
#include "ClaimKit/ui/travel/TravelInsuranceSummaryCardView.h"
#include "ClaimKit/ui/travel/TravelRiscTableViewCellDatasource.h"
#include "platform/maps/MapView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"


namespace ck {

void installTravelScreens(ChatScreenRegistry &registry)
{
    registry.registerModal<EmergencyServiceListViewController>(QStringLiteral("EmergencyServiceListViewController"));
    // This view is made by its own fromNib function, not constructed from its type as the next one
    // is.
    registry.registerContentView(QStringLiteral("SuggestedTravelEmergencyServiceView"),
                                 &SuggestedTravelEmergencyServiceView::fromNib);
    registry.registerContentView<TravelInsuranceSummaryCardView>(QStringLiteral("TravelInsuranceSummaryCardView"));
    RiscsTableViewDataSource::registerCardContent(
        RiscCategory::Travel, [](const std::shared_ptr<Risc> &risc) -> std::shared_ptr<const RiscTableViewCellDatasource> {
            // The cast gives null for a null risc or one of another class, and the lambda then
            // returns null; the card's constructor dereferences its argument and so must not be
            // reached.
            if (auto travel = std::dynamic_pointer_cast<TIRisc>(risc))
                return std::make_shared<TravelRiscTableViewCellDatasource>(travel);
            return nullptr;
        });
}

} // namespace ck
