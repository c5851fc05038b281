/*
 * Chains several stores into one chat: when currentStore reports the end of its segment, the next
 * one in eventStores is initialized and its first event returned. initialize must run first, as it
 * sets currentStore. fetchContinuingEvent and fetchTrailingEvent go through fetchMovingOn, which
 * calls loadNextEventStoreAndFetchEvent at a segment's end; that in turn calls skipEmpty for a
 * store without a first event. A sub-store may itself be a compound. currentEvent follows the
 * events fetched, and callbacks hold a shared_ptr to the compound, so one must own it.
 */
#include "ClaimKit/chat/CompoundChatEventStore.h"

#include "ClaimKit/core/Logger.h"

#include <platform/core/FatalError.h>

namespace ck {

std::shared_ptr<DefaultChatEventStoreType> CompoundChatEventStore::currentLeafStore() const
{
    // Follows the current stores down through nested compounds to the plain one. Null when a level
    // on the way has no current store or the last store is not a DefaultChatEventStoreType.
    if (!currentStore)
        return nullptr;
    if (auto compound = std::dynamic_pointer_cast<CompoundChatEventStore>(currentStore))
        return compound->currentLeafStore();
    return std::dynamic_pointer_cast<DefaultChatEventStoreType>(currentStore);
}

std::shared_ptr<CompoundChatEventStore> CompoundChatEventStore::currentLeafCompoundStore()
{
    // Never null: when the current store is absent or not a compound, this store itself is the
    // innermost one.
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

void CompoundChatEventStore::fetchMovingOn(const std::function<void(EventCompletion)> &askCurrentStore,
                                           ChatEventStoreError::Case segmentEnd,
                                           const std::function<ChatEventStoreError()> &noEvent,
                                           const std::function<ChatEventStoreError(QString, OptionalError)> &failed,
                                           const QString &moveFailedReason, EventCompletion completion)
{
    if (!currentStore) {
        completion(nullptr, failed(QStringLiteral("No current store to work with"), std::nullopt));
        return;
    }
    // The callbacks capture by value, since a store may answer after this call has returned; self
    // keeps the compound alive until then.
    auto self = std::static_pointer_cast<CompoundChatEventStore>(shared_from_this());
    askCurrentStore([=](ChatEventPtr event, std::optional<ChatEventStoreError> error) {
        if (error && error->kind() == segmentEnd) {
            // The current sub-store has no further event: move on to the next one.
            self->loadNextEventStoreAndFetchEvent([=](ChatEventPtr next, std::optional<ChatEventStoreError> moveError) {
                // An error while moving is wrapped with its cause. No error and no event means the
                // stores have run out: noEvent() has the kind of segmentEnd in both callers, so an
                // enclosing compound moves on in turn. With A, [B, C], D the end of C ends the
                // inner compound and the outer one goes to D.
                if (moveError)
                    completion(nullptr, failed(moveFailedReason, *moveError));
                else if (!next)
                    completion(nullptr, noEvent());
                else {
                    self->currentEvent = next;
                    completion(next, std::nullopt);
                }
            });
            return;
        }
        // Errors of another kind reach the caller unchanged, without a move.
        if (error) {
            completion(nullptr, error);
            return;
        }
        if (!event) {
            completion(nullptr, noEvent());
            return;
        }
        self->currentEvent = event;
        completion(event, std::nullopt);
    });
}

void CompoundChatEventStore::fetchContinuingEvent(const ChatEventPtr &asked, EventCompletion completion)
{
    fetchMovingOn([this, asked](EventCompletion done) { currentStore->fetchContinuingEvent(asked, std::move(done)); },
                  ChatEventStoreError::Case::NoContinuingEventForEvent,
                  [asked] { return ChatEventStoreError::noContinuingEventForEvent(asked); },
                  [this, asked](QString reason, OptionalError underlying) {
                      return ChatEventStoreError::fetchingContinuingEventForEventFailed(asked, *this, std::move(reason),
                                                                                       std::move(underlying));
                  },
                  QStringLiteral("Failed to load next store"), std::move(completion));
}

void CompoundChatEventStore::fetchTrailingEvent(const ChatEventActionPtr &action, EventCompletion completion)
{
    fetchMovingOn([this, action](EventCompletion done) { currentStore->fetchTrailingEvent(action, std::move(done)); },
                  ChatEventStoreError::Case::NoTrailingEventForAction,
                  [action] { return ChatEventStoreError::noTrailingEventForAction(action); },
                  [this, action](QString reason, OptionalError underlying) {
                      return ChatEventStoreError::fetchingTrailingEventForActionFailed(action, *this, std::move(reason),
                                                                                      std::move(underlying));
                  },
                  QStringLiteral("Loading next store failed."), std::move(completion));
}

void CompoundChatEventStore::loadNextEventStoreAndFetchEvent(EventCompletion done)
{
    // Moving on without a current store ends the program, so callers make sure that one is set.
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
        // The finished store is found by its identifier, first match, so sub-stores need distinct
        // ones: with A, B and a second A, the end of the last would lead to B.
        std::size_t index = self->eventStores.size();
        for (std::size_t i = 0; i < self->eventStores.size(); ++i) {
            if (self->eventStores[i]->identifier() == completedId) {
                index = i;
                break;
            }
        }
        // No event together with no error tells the caller that there is no store to move on to.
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
        // Set before the next store starts, because skipEmpty goes on from currentStore: with the
        // old value, an empty store would be entered again and again.
        self->currentStore = next;
        next->initialize([self, next, done](bool, std::optional<ChatEventStoreError> initError) {
            if (initError) {
                done(nullptr, initError);
                return;
            }
            next->fetchInitialEvent([self, next, done](ChatEventPtr event, std::optional<ChatEventStoreError> fetchError) {
                // Whatever the error, the store counts as empty and is skipped; the error itself
                // is not passed on.
                if (fetchError) {
                    self->skipEmpty(next, done);
                    return;
                }
                self->currentEvent = event;
                done(event, std::nullopt);
            });
        });
    });
}

void CompoundChatEventStore::skipEmpty(const ChatEventStorePtr &empty, EventCompletion done)
{
    // A compound sub-store without a first event has only an empty first step of its own (the car's
    // follow-up steps after a guide without questions): it moves on inside itself, and is left
    // only when none of its steps has an event. A plain one is left at once.
    auto compound = std::dynamic_pointer_cast<CompoundChatEventStore>(empty);
    // The check of the inner currentStore keeps the nested call from ending the program. For a
    // plain store, this compound's currentStore is already the empty one, so the call goes to the
    // store after it.
    if (!compound || !compound->currentStore) {
        loadNextEventStoreAndFetchEvent(std::move(done));
        return;
    }
    auto self = std::static_pointer_cast<CompoundChatEventStore>(shared_from_this());
    // With A, [B, C], D and B empty, the inner compound goes to C; if C is empty as well it
    // answers with no event, and this compound goes on to D. An event found is recorded at both
    // levels.
    compound->loadNextEventStoreAndFetchEvent([self, done](ChatEventPtr event, std::optional<ChatEventStoreError> error) {
        if (error) {
            done(nullptr, error);
            return;
        }
        if (!event) {
            self->loadNextEventStoreAndFetchEvent(done);
            return;
        }
        self->currentEvent = event;
        done(event, std::nullopt);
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
    // All stores are asked and the last match wins: with the id in the first and third store, the
    // third's event is returned.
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
        // Looks one level into nested compounds and passes over anything there that is not a plain
        // store. The last event of a plain store has no successor in it, and the next store's
        // first event is not taken as one.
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
    // Direct sub-stores only: a nested compound stays one entry, which limits how deep eventAfter
    // of an enclosing compound looks.
    return eventStores;
}

} // namespace ck
