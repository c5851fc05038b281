#pragma once

#include "ClaimKit/chat/ChatEvent.h"
#include "ClaimKit/ui/modal/ModalEventViewControllerTypeDelegate.h"

namespace ck {

// A screen that a modal chat event opens. The chat screen sets the delegate, then injects the
// event, then presents the screen's navigation controller. Main thread only.
class ModalEventViewControllerType {
public:
    virtual ~ModalEventViewControllerType() = default;
    virtual ModalEventViewControllerTypeDelegate *delegate() const = 0;
    virtual void setDelegate(ModalEventViewControllerTypeDelegate *delegate) = 0;
    // The screen keeps a copy of the event it serves.
    virtual void inject(const ChatEventPtr &event) = 0;
};

} // namespace ck
