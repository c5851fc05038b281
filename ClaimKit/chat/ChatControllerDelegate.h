#pragma once

#include "ClaimKit/chat/ChatEvent.h"
#include "ClaimKit/chat/ChatEventAction.h"

#include <vector>

namespace ck {

class ChatController;

// The chat screen as the controller sees it.
class ChatControllerDelegate {
public:
    virtual ~ChatControllerDelegate() = default;
    // Show the event; call eventDidFinishDisplaying() once shown (for a modal step: once done).
    virtual void chatControllerDisplay(ChatController &controller, const ChatEventPtr &event,
                                       ChatEventPresentationType presentationType) = 0;
    // Show the customer's answer; call eventDidFinishDisplaying() with the answer event once shown.
    virtual void chatControllerDisplayAnswerTo(ChatController &controller, const ChatEventActionPtr &action,
                                               const ChatEventPtr &answerEvent) = 0;
    // Offer the actions as the event's input control; the choice comes back through select().
    virtual void chatControllerDisplayActions(ChatController &controller, const std::vector<ChatEventActionPtr> &actions,
                                              const ChatEventPtr &event) = 0;
    virtual void chatControllerDidRunOutOfEvents(ChatController &) {}
    virtual void chatControllerRemoveCurrentActions(ChatController &controller) = 0;
    virtual void hideCurrentActions() = 0;
};

} // namespace ck
