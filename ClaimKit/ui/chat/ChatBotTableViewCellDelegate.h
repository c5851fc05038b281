#pragma once

#include "ClaimKit/chat/AnyError.h"
#include "ClaimKit/chat/ChatEvent.h"
#include "ClaimKit/chat/EmbedableContent.h"

#include <QtGlobal>

namespace ck {

class ChatBotTableViewCell;

// What an operator-message cell reports to the chat table model, on the main thread.
class ChatBotTableViewCellDelegate {
public:
    virtual ~ChatBotTableViewCellDelegate() = default;
    // The content view has shown the event's last line.
    virtual void chatBotTableViewDidFinishDisplaying(ChatBotTableViewCell &cell, const ChatEventPtr &event) = 0;
    // The row height the cell measured for an event that had none.
    virtual void chatBotTableViewRecievedFinalContentHeight(ChatBotTableViewCell &cell, qreal height) = 0;
    virtual void chatBotTableViewWillPrepareEmbedableContentFor(ChatBotTableViewCell &cell, const ChatEventPtr &event) = 0;
    virtual void chatBotTableViewDidPrepareEmbedableContent(ChatBotTableViewCell &cell, const EmbedableContentPtr &content,
                                                            const ChatEventPtr &event) = 0;
    virtual void chatBotTableViewFailedToPrepareEmbedableContentWith(ChatBotTableViewCell &cell, const AnyError &error,
                                                                     const ChatEventPtr &event) = 0;
};

} // namespace ck
