#pragma once

#include "ClaimKit/chat/AnyError.h"
#include "ClaimKit/chat/ChatEvent.h"
#include "ClaimKit/chat/EmbedableContent.h"

#include <QtGlobal>

namespace ck {

class StatusCardTableViewCell;

// What a status-card row reports to the chat table model, on the main thread.
class StatusCardTableViewCellDelegate {
public:
    virtual ~StatusCardTableViewCellDelegate() = default;
    // The card's content view has finished showing the event.
    virtual void statusCardTableViewCellDidFinishDisplaying(StatusCardTableViewCell &cell, const ChatEventPtr &event) = 0;
    // Right before the event's content provider starts.
    virtual void statusCardTableViewCellWillPrepareEmbedableContentFor(StatusCardTableViewCell &cell,
                                                                       const ChatEventPtr &event) = 0;
    // The row height measured for an event that had none; before the card is configured.
    virtual void statusCardTableViewCellRecievedFinalContentHeight(StatusCardTableViewCell &cell, qreal height) = 0;
    virtual void statusCardTableViewCellDidPrepareEmbedableContent(StatusCardTableViewCell &cell,
                                                                   const EmbedableContentPtr &content,
                                                                   const ChatEventPtr &event) = 0;
    virtual void statusCardTableViewCellFailedToPrepareEmbedableContentWith(StatusCardTableViewCell &cell,
                                                                            const AnyError &error,
                                                                            const ChatEventPtr &event) = 0;
};

} // namespace ck
