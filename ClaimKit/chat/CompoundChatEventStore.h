#pragma once

#include "ClaimKit/chat/ChatEventStore.h"

#include <memory>
#include <vector>

namespace ck {

// A chain of stores run as one: questions go to the current sub-store, and when it has no further
// event the compound store completes it and moves on to the next one.
class CompoundChatEventStore : public ChatEventStore {
public:
    std::vector<ChatEventStorePtr> eventStores;
    ChatEventStorePtr currentStore;
    ChatEventPtr currentEvent;

    // The plain store that answers now, through nested compound stores.
    std::shared_ptr<DefaultChatEventStoreType> currentLeafStore() const;
    // The innermost compound store on the path of current sub-stores.
    std::shared_ptr<CompoundChatEventStore> currentLeafCompoundStore();
    // Completes the current sub-store and delivers the next sub-store's first event.
    void loadNextEventStoreAndFetchEvent(EventCompletion done);

    void initialize(StoreCompletion completion) override;
    void fetchInitialEvent(EventCompletion completion) override;
    void fetchTrailingEvent(const ChatEventActionPtr &action, EventCompletion completion) override;
    void fetchContinuingEvent(const ChatEventPtr &event, EventCompletion completion) override;
    void actionsFor(const ChatEventPtr &event, ActionsCompletion completion) override;
    ChatEventPtr event(const QString &withId) const override;
    ChatEventPtr eventAfter(const ChatEventType &event) const override;
    std::vector<ChatEventStorePtr> allEventStores() override;

protected:
    CompoundChatEventStore() = default;
    explicit CompoundChatEventStore(std::vector<ChatEventStorePtr> stores) : eventStores(std::move(stores)) {}

private:
    // Leaves a sub-store that has no first event and delivers the next first event there is.
    void skipEmpty(const ChatEventStorePtr &empty, EventCompletion done);
    // Asks the current sub-store; when it has no further event (`segmentEnd`), moves on.
    void fetchMovingOn(const std::function<void(EventCompletion)> &askCurrentStore, ChatEventStoreError::Case segmentEnd,
                       const std::function<ChatEventStoreError()> &noEvent,
                       const std::function<ChatEventStoreError(QString, OptionalError)> &failed,
                       const QString &moveFailedReason, EventCompletion completion);
};

} // namespace ck
