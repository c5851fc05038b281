/*
 * Registers the grid controller as a modal screen under the name "Grid", with registerModal()'s
 * default full-screen style, so a chat event can open it by that name.
 */
#include "ClaimKit/ui/processguide/ProcessguideScreens.h"

#include "ClaimKit/ui/kit/SVKFFModuleLabel.h"
#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"
#include "ClaimKit/ui/processguide/GridCellsView.h"
#include "ClaimKit/ui/processguide/GridViewController.h"
#include "ClaimKit/ui/registry/ChatScreenRegistry.h"
#include "platform/ui/TableView.h"

namespace ck {

void installProcessguideScreens(ChatScreenRegistry &registry)
{
    registry.registerModal<GridViewController>(QStringLiteral("Grid"));
}

} // namespace ck
