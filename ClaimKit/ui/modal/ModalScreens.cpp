/*
 * Fills the given registry with two modal screens, each a view controller type under a name. The
 * date picker names its presentation style, because only its card is opaque; the other screen
 * leaves the style to registerModal's default.
 */
#include "ClaimKit/ui/modal/ModalScreens.h"

#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"
#include "ClaimKit/ui/kit/SVKFFTextField.h"
#include "ClaimKit/ui/modal/IncidentDatePickerViewController.h"
#include "ClaimKit/ui/modal/SingleInputButtonViewController.h"
#include "ClaimKit/ui/registry/ChatScreenRegistry.h"
#include "platform/ui/DatePicker.h"

namespace ck {

void installModalScreens(ChatScreenRegistry &registry)
{
    registry.registerModal<SingleInputButtonViewController>(QStringLiteral("SingleInputButton"));
    // The chat stays on screen behind the picker, darkened.
    registry.registerModal<IncidentDatePickerViewController>(QStringLiteral("IncidentDatePicker"),
                                                             ChatScreenRegistry::PresentationStyle::OverFullScreen);
}

} // namespace ck
