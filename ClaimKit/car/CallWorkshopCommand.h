#pragma once

#include "ClaimKit/chat/ActionCommandProvider.h"

namespace ck {

// Dials the workshop whose phone number the event's content handed to the action. A call is no
// answer: the command does not complete, so the chat shows no answer bubble and stays at the
// event that offered the call, with all its buttons (another workshop, "Ikke nå"). The number is
// checked first; a text that is no phone number dials nothing and fails the answer, so the chat
// shows its error instead of a call that was never placed.
class CallWorkshopCommand final : public ActionCommandProvider {
public:
    void execute(const ChatEventActionType &action, const QVariant &value, const ChatEventPtr &event,
                 Completion completion) override;
};

} // namespace ck
