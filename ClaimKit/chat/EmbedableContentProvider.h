#pragma once

#include "ClaimKit/chat/AnyError.h"
#include "ClaimKit/chat/EmbedableContent.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ck {

class ChatEventActionType;

// Prepares an event's content when the event is about to be shown, and may send the chat to
// another event first.
class EmbedableContentProvider {
public:
    using RedirectCompletion = std::function<void(bool redirect, std::optional<QString> eventId)>;
    using ContentCompletion = std::function<void(EmbedableContentPtr content, OptionalError error)>;

    virtual ~EmbedableContentProvider() = default;

    // Default: no redirect, at once.
    virtual void redirectEventId(RedirectCompletion completion) { completion(false, std::nullopt); }
    virtual void prepareContent(ContentCompletion completion) = 0;
    // Default: every action is offered.
    virtual bool includesAction(const ChatEventActionType &) const { return true; }
};

using EmbedableContentProviderPtr = std::shared_ptr<EmbedableContentProvider>;

struct EmbedableContentProviderError {
    enum class Case { FailedToProvideContent };
    Case kind = Case::FailedToProvideContent;
    QString reason;

    static EmbedableContentProviderError failedToProvideContent(QString reason)
    {
        return {Case::FailedToProvideContent, std::move(reason)};
    }
    QString description() const { return reason; }
    QString debugDescription() const { return reason; }
};

// The look-up of an event's content provider by event id.
class EmbedableContentProviderStore {
public:
    virtual ~EmbedableContentProviderStore() = default;
    virtual EmbedableContentProviderPtr embedableContentProvider(const QString &eventId) const = 0;
};

} // namespace ck
