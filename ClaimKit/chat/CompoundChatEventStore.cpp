#include "chat/CompoundChatEventStore.h"

#include "core/Logger.h"

#include <core/FatalError.h>

namespace ck {

std::shared_ptr<DefaultChatEventStoreType> CompoundChatEventStore::currentLeafStore() const
{
    if (!currentStore)
        return nullptr;
    if (auto compound = std::dynamic_pointer_cast<CompoundChatEventStore>(currentStore))
        return compound->currentLeafStore();
    return std::dynamic_pointer_cast<DefaultChatEventStoreType>(currentStore);
}

std::shared_ptr<CompoundChatEventStore> CompoundChatEventStore::currentLeafCompoundStore()
{
    if (auto compound = std::dynamic_pointer_cast<CompoundChatEventStore>(currentStore))
        return compound->currentLeafCompoundStore();
    return std::static_pointer_cast<CompoundChatEventStore>(shared_from_this());
}

void CompoundChatEventStore::initialize(StoreCompletion completion)
{
    if (eventStores.empty()) {
        completion(false, ChatEventStoreError::initializationFailed(*this, QStringLiteral("No initialStore to work with")));
        return;
    }
    currentStore = eventStores.front();
    currentStore->initialize(std::move(completion));
}

void CompoundChatEventStore::fetchInitialEvent(EventCompletion completion)
{
    if (eventStores.empty()) {
        completion(nullptr, ChatEventStoreError::fetchingInitialEventFailed(*this, QStringLiteral("No event stores to work with")));
        return;
    }
    auto self = std::static_pointer_cast<CompoundChatEventStore>(shared_from_this());
    eventStores.front()->fetchInitialEvent([self, completion](ChatEventPtr event, std::optional<ChatEventStoreError> error) {
        if (error) {
            completion(nullptr, error);
            return;
        }
        self->currentEvent = event;
        completion(self->currentEvent, std::nullopt);
    });
}

void CompoundChatEventStore::fetchContinuingEvent(const ChatEventPtr &asked, EventCompletion completion)
{
    if (!currentStore) {
        completion(nullptr, ChatEventStoreError::fetchingContinuingEventForEventFailed(
                                asked, *this, QStringLiteral("No current store to work with")));
        return;
    }
    auto self = std::static_pointer_cast<CompoundChatEventStore>(shared_from_this());
    currentStore->fetchContinuingEvent(asked, [self, asked, completion](ChatEventPtr event,
                                                                        std::optional<ChatEventStoreError> error) {
        if (error && error->kind() == ChatEventStoreError::Case::NoContinuingEventForEvent) {
            self->loadNextEventStoreAndFetchEvent([self, asked, completion](ChatEventPtr next,
                                                                          std::optional<ChatEventStoreError> moveError) {
                if (moveError) {
                    completion(nullptr, ChatEventStoreError::fetchingContinuingEventForEventFailed(
                                            asked, *self, QStringLiteral("Failed to load next store"), *moveError));
                } else if (!next) {
                    completion(nullptr, ChatEventStoreError::noContinuingEventForEvent(asked));
                } else {
                    self->currentEvent = next;
                    completion(next, std::nullopt);
                }
            });
            return;
        }
        if (error) {
            completion(nullptr, error);
            return;
        }
        if (!event) {
            completion(nullptr, ChatEventStoreError::noContinuingEventForEvent(asked));
            return;
        }
        self->currentEvent = event;
        completion(event, std::nullopt);
    });
}

void CompoundChatEventStore::fetchTrailingEvent(const ChatEventActionPtr &action, EventCompletion completion)
{
    if (!currentStore) {
        completion(nullptr, ChatEventStoreError::fetchingTrailingEventForActionFailed(
                                action, *this, QStringLiteral("No current store to work with")));
        return;
    }
    auto self = std::static_pointer_cast<CompoundChatEventStore>(shared_from_this());
    currentStore->fetchTrailingEvent(action, [self, action, completion](ChatEventPtr event,
                                                                        std::optional<ChatEventStoreError> error) {
        if (error && error->kind() == ChatEventStoreError::Case::NoTrailingEventForAction) {
            self->loadNextEventStoreAndFetchEvent([self, action, completion](ChatEventPtr next,
                                                                           std::optional<ChatEventStoreError> moveError) {
                if (moveError) {
                    completion(nullptr, ChatEventStoreError::fetchingTrailingEventForActionFailed(
                                            action, *self, QStringLiteral("Loading next store failed."), *moveError));
                } else if (!next) {
                    completion(nullptr, ChatEventStoreError::noTrailingEventForAction(action));
                } else {
                    self->currentEvent = next;
                    completion(next, std::nullopt);
                }
            });
            return;
        }
        if (error) {
            completion(nullptr, error);
            return;
        }
        if (!event) {
            completion(nullptr, ChatEventStoreError::noTrailingEventForAction(action));
            return;
        }
        self->currentEvent = event;
        completion(event, std::nullopt);
    });
}

void CompoundChatEventStore::loadNextEventStoreAndFetchEvent(EventCompletion done)
{
    if (!currentStore)
        platform::fatalError(QStringLiteral("No current eventstore to work with"));
    auto self = std::static_pointer_cast<CompoundChatEventStore>(shared_from_this());
    ChatEventStorePtr completed = currentStore;
    completed->onStoreCompleted([self, completed, done](bool success, std::optional<ChatEventStoreError> error) {
        if (!success) {
            OptionalError underlying;
            if (error)
                underlying = *error;
            done(nullptr, ChatEventStoreError::storeCompletionFailed(
                              *self, QStringLiteral("Complettion failed for store ") + completed->identifier(), underlying));
            return;
        }
        const QString completedId = completed->identifier();
        std::size_t index = self->eventStores.size();
        for (std::size_t i = 0; i < self->eventStores.size(); ++i) {
            if (self->eventStores[i]->identifier() == completedId) {
                index = i;
                break;
            }
        }
        if (index == self->eventStores.size()) {
            CK_LOG_ERROR(QStringLiteral("No next eventstore index to work with"));
            done(nullptr, std::nullopt);
            return;
        }
        if (index + 1 >= self->eventStores.size()) {
            CK_LOG_DEBUG(QStringLiteral("No more evntstores to work with"));
            done(nullptr, std::nullopt);
            return;
        }
        ChatEventStorePtr next = self->eventStores[index + 1];
        CK_LOG_DEBUG(QStringLiteral("Will change event store from %1 to %2").arg(completedId, next->identifier()));
        self->currentStore = next;
        next->initialize([self, next, done](bool, std::optional<ChatEventStoreError> initError) {
            if (initError) {
                done(nullptr, initError);
                return;
            }
            next->fetchInitialEvent([self, done](ChatEventPtr event, std::optional<ChatEventStoreError> fetchError) {
                if (fetchError) {
                    self->loadNextEventStoreAndFetchEvent(done);
                    return;
                }
                self->currentEvent = event;
                done(event, std::nullopt);
            });
        });
    });
}

void CompoundChatEventStore::actionsFor(const ChatEventPtr &asked, ActionsCompletion completion)
{
    // Nothing to forward to before the store is initialized: no answers.
    if (!currentStore) {
        completion({});
        return;
    }
    currentStore->actionsFor(asked, std::move(completion));
}

ChatEventPtr CompoundChatEventStore::event(const QString &withId) const
{
    ChatEventPtr found;
    for (const ChatEventStorePtr &store : eventStores) {
        if (ChatEventPtr candidate = store->event(withId))
            found = candidate;
    }
    return found;
}

ChatEventPtr CompoundChatEventStore::eventAfter(const ChatEventType &asked) const
{
    for (const ChatEventStorePtr &store : eventStores) {
        for (const ChatEventStorePtr &candidate : store->allEventStores()) {
            if (!std::dynamic_pointer_cast<DefaultChatEventStoreType>(candidate))
                continue;
            if (ChatEventPtr next = candidate->eventAfter(asked))
                return next;
        }
    }
    return nullptr;
}

std::vector<ChatEventStorePtr> CompoundChatEventStore::allEventStores()
{
    return eventStores;
}

} // namespace ck
