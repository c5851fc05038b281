#pragma once

#include "ClaimKit/chat/ChatEventAction.h"
#include "platform/ui/WeakTarget.h"

#include <QVariant>

namespace ck {

class ChatInputControllerView;

// Hears the answer a concrete input control reports: its one implementer is ChatInputView. Held
// weakly by the control. Main thread only.
class ChatInputControllerViewDelegate : public platform::WeakTarget {
public:
    virtual ~ChatInputControllerViewDelegate() = default;
    // `value`: what the chosen action reads (the text control passes the entered text, the list
    // control the chosen values as a string list, the button control the button's value).
    virtual void chatInputControllerViewDidSelect(ChatInputControllerView &control, const ChatEventActionPtr &action,
                                                  const QVariant &value) = 0;
};

} // namespace ck
