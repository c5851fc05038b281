/*
 * Turns the phone number handed to the action into a call URL and passes it to the framework
 * delegate; a missing or unusable number ends in a failed completion instead.
 */
#include "ClaimKit/car/CallWorkshopCommand.h"

#include "ClaimKit/car/CarProviderFailure.h"
#include "ClaimKit/car/PhoneCallURL.h"
#include "ClaimKit/chat/ChatEventAction.h"
#include "ClaimKit/core/ClaimKitFrameworkDelegate.h"
#include "ClaimKit/core/Logger.h"

namespace ck {

void CallWorkshopCommand::execute(const ChatEventActionType &action, const QVariant &, const ChatEventPtr &,
                                  Completion completion)
{
    // The pointer form of any_cast gives null, not an exception, when the attributes are empty or
    // hold something other than a QString.
    const auto *number = std::any_cast<QString>(&action.commandHandOffAttributes);
    if (!number) {
        completion(false, commandFailure("No phone number to call"));
        return;
    }
    const auto url = phoneCallURL(*number);
    if (!url) {
        CK_LOG_ERROR(QStringLiteral("The workshop's phone number is no phone number"));
        completion(false, commandFailure("Invalid phone number"));
        return;
    }
    if (auto delegate = frameworkDelegate())
        delegate->open(*url);
}

} // namespace ck
