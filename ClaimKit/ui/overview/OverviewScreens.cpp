/*
 * Registers the card cell and the claim-status view as nibs; the registry parameter is unnamed
 * because nothing goes into it.
 */
#include "ClaimKit/ui/overview/OverviewScreens.h"

#include "ClaimKit/ui/overview/ClaimStatusView.h"
#include "ClaimKit/ui/overview/RiscTableViewCell.h"
#include "platform/ui/NibRegistry.h"

namespace ck {

void installOverviewScreens(ChatScreenRegistry &)
{
    platform::NibRegistry::registerType<RiscTableViewCell>();
    ClaimStatusView::registerNib();
}

} // namespace ck
