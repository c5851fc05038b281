#pragma once

#include "ClaimKit/chat/ActionCommandProvider.h"
#include "ClaimKit/chat/AnyError.h"
#include "ClaimKit/chat/ChatEvent.h"
#include "ClaimKit/chat/ChatEventAction.h"
#include "ClaimKit/chat/EmbedableContentProvider.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ck {

class ChatEventStore;

// The failure of every store operation. Stores are named by their identifier, events and actions
// by their printed form.
class ChatEventStoreError {
public:
    enum class Case {
        InitializationFailed,
        FetchingInitialEventFailed,
        FetchingTrailingEventForActionFailed,
        FetchingContinuingEventForEventFailed,
        NoTrailingEventForAction,
        NoContinuingEventForEvent,
        StoreCompletionFailed,
    };

    static ChatEventStoreError initializationFailed(const ChatEventStore &store, QString reason, OptionalError underlying = {});
    static ChatEventStoreError fetchingInitialEventFailed(const ChatEventStore &store, QString reason, OptionalError underlying = {});
    static ChatEventStoreError fetchingTrailingEventForActionFailed(ChatEventActionPtr action, const ChatEventStore &store,
                                                                    QString reason, OptionalError underlying = {});
    static ChatEventStoreError fetchingContinuingEventForEventFailed(ChatEventPtr event, const ChatEventStore &store,
                                                                     QString reason, OptionalError underlying = {});
    static ChatEventStoreError noTrailingEventForAction(ChatEventActionPtr action);
    static ChatEventStoreError noContinuingEventForEvent(ChatEventPtr event);
    static ChatEventStoreError storeCompletionFailed(const ChatEventStore &store, QString reason, OptionalError underlying = {});

    Case kind() const { return m_case; }
    int code() const { return static_cast<int>(m_case); }
    static QString domain() { return QStringLiteral("ClaimKit.ChatEventStoreError"); }
    const QString &storeIdentifier() const { return m_store; }
    const QString &reason() const { return m_reason; }
    const OptionalError &underlayingError() const { return m_underlying; }
    const ChatEventActionPtr &action() const { return m_action; }
    const ChatEventPtr &event() const { return m_event; }
    QString description() const;

private:
    explicit ChatEventStoreError(Case kind) : m_case(kind) {}
    Case m_case;
    QString m_store;
    QString m_reason;
    OptionalError m_underlying;
    ChatEventActionPtr m_action;
    ChatEventPtr m_event;
};

using StoreCompletion = std::function<void(bool success, std::optional<ChatEventStoreError> error)>;
using EventCompletion = std::function<void(ChatEventPtr event, std::optional<ChatEventStoreError> error)>;
using ActionsCompletion = std::function<void(std::vector<ChatEventActionPtr> actions)>;
using ChatEventStorePtr = std::shared_ptr<ChatEventStore>;

// One segment of a chat: its events, the answers they offer and what follows what.
class ChatEventStore : public std::enable_shared_from_this<ChatEventStore> {
public:
    virtual ~ChatEventStore() = default;

    // Default: "ClaimKit." followed by the store's type name.
    virtual QString identifier() const;
    virtual void initialize(StoreCompletion completion) = 0;
    virtual void fetchInitialEvent(EventCompletion completion) = 0;
    virtual void fetchTrailingEvent(const ChatEventActionPtr &action, EventCompletion completion) = 0;
    virtual void fetchContinuingEvent(const ChatEventPtr &event, EventCompletion completion) = 0;
    // actions(for:completion:)
    virtual void actionsFor(const ChatEventPtr &event, ActionsCompletion completion) = 0;
    virtual ChatEventPtr event(const QString &withId) const = 0;
    virtual ChatEventPtr eventAfter(const ChatEventType &event) const = 0;
    virtual std::vector<ChatEventStorePtr> allEventStores() = 0;
    // Default: does nothing.
    virtual void add(const ChatEventActionPtr &action);
    // Default: completes at once with success.
    virtual void onStoreCompleted(StoreCompletion completion);
};

// A plain scripted segment: the whole store interface from its events, actions and provider stores.
class DefaultChatEventStoreType : public ChatEventStore {
public:
    std::vector<ChatEventPtr> events;
    std::vector<ChatEventActionPtr> actions;
    std::shared_ptr<EmbedableContentProviderStore> embedableContentProviderStore;
    std::shared_ptr<ActionCommandProviderStore> actionCommandProviderStore;

    void initialize(StoreCompletion completion) override;
    void fetchInitialEvent(EventCompletion completion) override;
    void fetchTrailingEvent(const ChatEventActionPtr &action, EventCompletion completion) override;
    void fetchContinuingEvent(const ChatEventPtr &event, EventCompletion completion) override;
    void actionsFor(const ChatEventPtr &event, ActionsCompletion completion) override;
    ChatEventPtr event(const QString &withId) const override;
    ChatEventPtr eventAfter(const ChatEventType &event) const override;
    std::vector<ChatEventStorePtr> allEventStores() override;
    void add(const ChatEventActionPtr &action) override;

    // The answers offered for the event: its listed actions, filtered by its provider and with
    // its content's hand-off applied.
    std::vector<ChatEventActionPtr> availableActions(const ChatEventType &event) const;
    // The stored actions whose ids the event lists, in store order.
    std::vector<ChatEventActionPtr> allActions(const ChatEventType &event) const;
    ChatEventActionPtr attachingCommandProvider(const ChatEventActionPtr &action) const;

protected:
    DefaultChatEventStoreType() = default;
    // Fills events and actions from the chat script of that name.
    void loadScript(const QString &scriptName);
};

} // namespace ck
