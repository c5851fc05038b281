#pragma once

#include "ClaimKit/chat/ChatEventAction.h"
#include "platform/ui/WeakTarget.h"

#include <QVariant>

namespace ck {

class ChatInputView;

// Hears the customer's answer from the input view at the foot of the chat (the chat table model).
// Held weakly by the view. Main thread only.
class ChatInputViewDelegate : public platform::WeakTarget {
public:
    virtual ~ChatInputViewDelegate() = default;
    virtual void chatInputViewDidSelect(ChatInputView &view, const ChatEventActionPtr &action, const QVariant &value) = 0;
};

} // namespace ck
