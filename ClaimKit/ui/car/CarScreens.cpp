/*
 * Makes the car flow known to the chat: modal screens and content views go by name into the
 * registry passed in, while the content for vehicle cards is registered with
 * RiscsTableViewDataSource itself and so is not tied to that registry. No screen is created here.
 */
#include "ClaimKit/ui/car/CarScreens.h"

#include "ClaimKit/model/CIRisc.h"
#include "ClaimKit/ui/car/CarServiceCenterViewController.h"
#include "ClaimKit/ui/car/NextStepWorkshopFareDetailView.h"
#include "ClaimKit/ui/car/NextStepWorkshopFareStatusCardView.h"
#include "ClaimKit/ui/car/RoadsideAssistanceViewController.h"
#include "ClaimKit/ui/car/SelectDamageAreaViewController.h"
#include "ClaimKit/ui/car/SuggestedWorkshopView.h"
#include "ClaimKit/ui/car/VechicleRiscTableViewCellDatasource.h"
#include "ClaimKit/ui/overview/RiscsTableViewDataSource.h"
#include "ClaimKit/ui/overview/StatusCardNextStepView.h"
#include "ClaimKit/ui/registry/ChatScreenRegistry.h"

namespace ck {

void installCarScreens(ChatScreenRegistry &registry)
{
    // The names are plain strings that the compiler does not tie to the classes, so renaming a
    // class leaves its registered name unchanged.
    registry.registerModal<CarServiceCenterViewController>(QStringLiteral("CarServiceCenterViewController"));
    registry.registerModal<RoadsideAssistanceViewController>(QStringLiteral("RoadsideAssistanceViewController"));
    registry.registerModal<SelectDamageAreaViewController>(QStringLiteral("SelectDamageAreaViewController"));
    registry.registerContentView<SuggestedWorkshopView>(QStringLiteral("SuggestedWorkshopView"));
    registry.registerContentView<NextStepWorkshopFareStatusCardView>(QStringLiteral("NextStepWorkshopFareStatusCardView"));
    RiscsTableViewDataSource::registerCardContent(
        RiscCategory::Vehicle, [](const std::shared_ptr<Risc> &risc) -> std::shared_ptr<const RiscTableViewCellDatasource> {
            // The category alone does not settle the type: a vehicle risc that is not a CIRisc, or
            // a null one, gets no card content.
            if (auto car = std::dynamic_pointer_cast<CIRisc>(risc))
                return std::make_shared<VechicleRiscTableViewCellDatasource>(car);
            return nullptr;
        });
}

} // namespace ck
