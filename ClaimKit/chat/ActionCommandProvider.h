#pragma once

#include "ClaimKit/chat/AnyError.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace ck {

class ChatEventActionType;
class ChatEventType;
using ChatEventPtr = std::shared_ptr<ChatEventType>;

// The command that runs when an action is chosen. Some commands never call their completion.
class ActionCommandProvider {
public:
    using Completion = std::function<void(bool success, OptionalError error)>;

    virtual ~ActionCommandProvider() = default;
    virtual void execute(const ChatEventActionType &action, const QVariant &value,
                         const ChatEventPtr &event, Completion completion) = 0;
};

using ActionCommandProviderPtr = std::shared_ptr<ActionCommandProvider>;

struct ActionCommandProviderError {
    enum class Case { FailedToExecuteCommand };
    Case kind = Case::FailedToExecuteCommand;
    QString reason;

    static ActionCommandProviderError failedToExecuteCommand(QString reason)
    {
        return {Case::FailedToExecuteCommand, std::move(reason)};
    }
    QString description() const { return reason; }
    QString debugDescription() const { return reason; }
};

// The look-up of an action's command by action id.
class ActionCommandProviderStore {
public:
    virtual ~ActionCommandProviderStore() = default;
    virtual ActionCommandProviderPtr actionCommandProvider(const QString &actionId) const = 0;
};

} // namespace ck
