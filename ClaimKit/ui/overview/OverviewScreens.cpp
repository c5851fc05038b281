#include "ClaimKit/ui/overview/OverviewScreens.h"

#include "ClaimKit/ui/kit/SVKFFModuleView.h"
#include "ClaimKit/ui/overview/ClaimStatusView.h"
#include "ClaimKit/ui/overview/ClaimsListView.h"
#include "ClaimKit/ui/overview/RiscTableViewCell.h"
#include "ClaimKit/ui/overview/StatusCardNextStepView.h"
#include "platform/ui/ImageView.h"
#include "ClaimKit/ui/registry/ChatScreenRegistry.h"
#include "platform/ui/NibRegistry.h"

namespace ck {

void installOverviewScreens(ChatScreenRegistry &registry)
{
    platform::NibRegistry::registerType<RiscTableViewCell>();
    ClaimStatusView::registerNib();
}

} // namespace ck
