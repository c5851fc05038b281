#pragma once

#include "ClaimKit/chat/AnyError.h"
#include "ClaimKit/chat/ChatEvent.h"
#include "platform/ui/WeakTarget.h"

namespace platform {
class ViewController;
}

namespace ck {

// How a modal chat screen reports its outcome; the chat screen is its one implementer. Canceled:
// the chat rewinds; completed: it goes on after the event; failed: it closes the screen and shows
// the error. Held weakly by the screen. Main thread only.
class ModalEventViewControllerTypeDelegate : public platform::WeakTarget {
public:
    virtual ~ModalEventViewControllerTypeDelegate() = default;
    virtual void modalEventCanceled(platform::ViewController &screen) = 0;
    virtual void modalEventCompleted(platform::ViewController &screen, const ChatEventPtr &event) = 0;
    virtual void modalEventFailed(platform::ViewController &screen, const ChatEventPtr &event, const AnyError &error) = 0;
};

} // namespace ck
