#pragma once

#include "ClaimKit/chat/ChatEvent.h"

#include <QtGlobal>

namespace ck {

class UserChatBubbleTableViewCell;

// What a customer-answer cell reports to the chat table model: first the row height, then that
// the answer is shown.
class UserChatBubbleTableViewCellDelegate {
public:
    virtual ~UserChatBubbleTableViewCellDelegate() = default;
    virtual void userChatBubbleTableViewCellDidFinishDisplaying(UserChatBubbleTableViewCell &cell, const ChatEventPtr &event) = 0;
    virtual void userChatBubbleTableViewCellRecievedFinalContentHeight(UserChatBubbleTableViewCell &cell, qreal height) = 0;
};

} // namespace ck
