/*
 * Registers a factory for each concrete input control under the nib name by which the host view
 * loads it. This has to happen before a chat input view of one of these kinds is made.
 */
#include "ClaimKit/ui/input/InputControls.h"

#include "ClaimKit/ui/input/ButtonInputControllerView.h"
#include "ClaimKit/ui/input/ListInputControllerView.h"
#include "ClaimKit/ui/input/TextInputControllerView.h"
#include "platform/ui/NibRegistry.h"

namespace ck {

void installInputControls()
{
    platform::NibRegistry::registerNib(QStringLiteral("ButtonInputControllerView"), [] { return new ButtonInputControllerView; });
    platform::NibRegistry::registerNib(QStringLiteral("ListInputControllerView"), [] { return new ListInputControllerView; });
    platform::NibRegistry::registerNib(QStringLiteral("TextInputControllerView"), [] { return new TextInputControllerView; });
}

} // namespace ck
