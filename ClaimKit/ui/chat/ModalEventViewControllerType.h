#pragma once

#include "ClaimKit/chat/AnyError.h"
#include "ClaimKit/chat/ChatEvent.h"

namespace platform {
class ViewController;
}

namespace ck {

// The chat screen as a modal step's screen sees it.
class ModalEventViewControllerTypeDelegate {
public:
    virtual ~ModalEventViewControllerTypeDelegate() = default;
    virtual void modalEventCanceled(platform::ViewController *viewController) = 0;
    virtual void modalEventCompleted(platform::ViewController *viewController, const ChatEventPtr &event) = 0;
    virtual void modalEventFailed(platform::ViewController *viewController, const ChatEventPtr &event,
                                  const AnyError &error) = 0;
};

// A screen opened for a modal chat step: the first screen of the navigation controller that the
// step's storyboard gives.
class ModalEventViewControllerType {
public:
    virtual ~ModalEventViewControllerType() = default;
    // Not owned: the chat screen, which presents (and so outlives) the modal screen.
    virtual ModalEventViewControllerTypeDelegate *delegate() const = 0;
    virtual void setDelegate(ModalEventViewControllerTypeDelegate *delegate) = 0;
    virtual void inject(const ChatEventPtr &event) = 0;
};

} // namespace ck
