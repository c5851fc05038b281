#pragma once

#include "ClaimKit/chat/ActionCommandProvider.h"

namespace ck {

// Dials the workshop whose phone number the event's content handed to the action. The number is
// checked first; a text that is no phone number dials nothing and fails the answer, so the chat
// never waits on a call that was never placed. Completes exactly once.
class CallWorkshopCommand final : public ActionCommandProvider {
public:
    void execute(const ChatEventActionType &action, const QVariant &value, const ChatEventPtr &event,
                 Completion completion) override;
};

} // namespace ck
