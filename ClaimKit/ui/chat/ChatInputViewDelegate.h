#pragma once

#include "ClaimKit/chat/ChatEventAction.h"

#include <QVariant>

namespace ck {

class ChatInputView;

// Hears the customer's answer from the answer area (the chat table model).
class ChatInputViewDelegate {
public:
    virtual ~ChatInputViewDelegate() = default;
    virtual void chatInputViewDidSelect(ChatInputView &view, const ChatEventActionPtr &action, const QVariant &value) = 0;
};

} // namespace ck
