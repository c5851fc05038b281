#pragma once

#include "ClaimKit/chat/AnyError.h"
#include "ClaimKit/chat/ChatEvent.h"
#include "ClaimKit/chat/ChatEventAction.h"
#include "platform/core/IndexPath.h"

#include <QVariant>

#include <optional>

class QWidget;

namespace ck {

class ChatTableViewViewModel;

// The chat screen as the chat table model sees it.
class ChatTableViewViewModelDelegate {
public:
    virtual ~ChatTableViewViewModelDelegate() = default;
    // A row's cell has finished showing its event.
    virtual void chatTableViewViewModelDidFinishDisplaying(ChatTableViewViewModel &model, const ChatEventPtr &event,
                                                           QWidget *cell) = 0;
    // The answer area reported the customer's answer.
    virtual void chatTableViewViewModelDidSelectAction(ChatTableViewViewModel &model, const ChatEventActionPtr &action,
                                                       const QVariant &value) = 0;
    // A cell reported its row height; the row needs laying out again.
    virtual void chatTableViewViewModelNeedsUpdatedHeighForCell(ChatTableViewViewModel &model, QWidget *cell) = 0;
    virtual void chatTableViewViewModelFailedToPrepareContentFor(ChatTableViewViewModel &model, const ChatEventPtr &event,
                                                                 const AnyError &error) = 0;
    // The row of a cell on screen; none for a cell that is not.
    virtual std::optional<platform::IndexPath> indexPathFor(QWidget *cell) = 0;
};

} // namespace ck
