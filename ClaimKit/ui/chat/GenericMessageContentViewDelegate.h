#pragma once

#include "ClaimKit/chat/ChatEvent.h"

#include <functional>

namespace ck {

class GenericMessageContentView;

// The cell that hosts a content view: it draws the typing pauses and hears when a display is done.
class GenericMessageContentViewDelegate {
public:
    virtual ~GenericMessageContentViewDelegate() = default;
    // An animated display has put the event's first line on screen.
    virtual void genericMessageContentViewDidDisplayFirstMessageLineFor(GenericMessageContentView &view,
                                                                        const ChatEventPtr &event) = 0;
    // Everything the content view will show of the event is shown.
    virtual void genericMessageContentViewDidDisplayAllMessageLinesFor(GenericMessageContentView &view,
                                                                       const ChatEventPtr &event) = 0;
    // Show the typing dots for `seconds`, then run `completion`; the next line waits for it.
    virtual void animateBotTyping(double seconds, std::function<void()> completion) = 0;
};

} // namespace ck
