/*
 * Builds and words the errors of chat stores, gives stores their default behaviour, and runs a
 * plain scripted segment from two in-memory lists, events and actions. loadScript fills the lists;
 * the fetch methods then look up an event, attach the content provider store and answer through
 * the completion before they return. The end of a segment is reported as an error of kind
 * NoTrailingEventForAction or NoContinuingEventForEvent, which CompoundChatEventStore takes as the
 * sign to move on to its next store.
 */
#include "ClaimKit/chat/ChatEventStore.h"

#include "ClaimKit/chat/ChatEventParser.h"
#include "ClaimKit/core/Logger.h"
#include "ClaimKit/core/Utilities.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

namespace ck {

QString replacingPlaceholders(const QString &text, const PlaceholderMap &placeholders)
{
    QList<QPair<QString, QString>> replacements;
    for (auto it = placeholders.begin(); it != placeholders.end(); ++it)
        replacements.append({it.key(), it.value()});
    return ck::replacingPlaceholders(text, replacements);
}

// --- ChatEventStoreError ---------------------------------------------------------------------

ChatEventStoreError ChatEventStoreError::initializationFailed(const ChatEventStore &store, QString reason,
                                                              OptionalError underlying)
{
    // Shared by the other factories that take a store; they change the case and add the action or
    // event. The store is kept as its identifier string, so the error can outlive it.
    ChatEventStoreError error(Case::InitializationFailed);
    error.m_store = store.identifier();
    error.m_reason = std::move(reason);
    error.m_underlying = std::move(underlying);
    return error;
}

ChatEventStoreError ChatEventStoreError::fetchingInitialEventFailed(const ChatEventStore &store, QString reason,
                                                                    OptionalError underlying)
{
    ChatEventStoreError error = initializationFailed(store, std::move(reason), std::move(underlying));
    error.m_case = Case::FetchingInitialEventFailed;
    return error;
}

ChatEventStoreError ChatEventStoreError::fetchingTrailingEventForActionFailed(ChatEventActionPtr action,
                                                                              const ChatEventStore &store,
                                                                              QString reason, OptionalError underlying)
{
    ChatEventStoreError error = initializationFailed(store, std::move(reason), std::move(underlying));
    error.m_case = Case::FetchingTrailingEventForActionFailed;
    error.m_action = std::move(action);
    return error;
}

ChatEventStoreError ChatEventStoreError::fetchingContinuingEventForEventFailed(ChatEventPtr event,
                                                                               const ChatEventStore &store,
                                                                               QString reason, OptionalError underlying)
{
    ChatEventStoreError error = initializationFailed(store, std::move(reason), std::move(underlying));
    error.m_case = Case::FetchingContinuingEventForEventFailed;
    error.m_event = std::move(event);
    return error;
}

ChatEventStoreError ChatEventStoreError::noTrailingEventForAction(ChatEventActionPtr action)
{
    // No store or reason is set: this marks the end of a segment, and description() prints just
    // the action.
    ChatEventStoreError error(Case::NoTrailingEventForAction);
    error.m_action = std::move(action);
    return error;
}

ChatEventStoreError ChatEventStoreError::noContinuingEventForEvent(ChatEventPtr event)
{
    ChatEventStoreError error(Case::NoContinuingEventForEvent);
    error.m_event = std::move(event);
    return error;
}

ChatEventStoreError ChatEventStoreError::storeCompletionFailed(const ChatEventStore &store, QString reason,
                                                               OptionalError underlying)
{
    ChatEventStoreError error = initializationFailed(store, std::move(reason), std::move(underlying));
    error.m_case = Case::StoreCompletionFailed;
    return error;
}

QString ChatEventStoreError::description() const
{
    const QString action = m_action ? m_action->printedForm() : QStringLiteral("nil");
    const QString event = m_event ? m_event->printedForm() : QStringLiteral("nil");
    const QString underlying = printedOptionalError(m_underlying);
    switch (m_case) {
    case Case::InitializationFailed:
        // The multi-argument arg() fills all places in one pass, so a "%2" inside a reason or
        // printed form is not taken for a place.
        return QStringLiteral("Initializaton failed for %1 with reason %2. Underlaying error: %3").arg(m_store, m_reason, underlying);
    case Case::FetchingInitialEventFailed:
        return QStringLiteral("Fetching initial event failed for %1 with reason %2. Underlaying error: %3").arg(m_store, m_reason, underlying);
    case Case::FetchingTrailingEventForActionFailed:
        return QStringLiteral("Fetching trailing event for action %1 from  %2 failed with reason %3. Underlaying error: %4")
            .arg(action, m_store, m_reason, underlying);
    case Case::FetchingContinuingEventForEventFailed:
        return QStringLiteral("Fetching continiuing event for event %1 from  %2 failed with reason %3. Underlaying error: %4")
            .arg(event, m_store, m_reason, underlying);
    case Case::NoTrailingEventForAction:
        return QStringLiteral("No trailing event for action: %1").arg(action);
    case Case::NoContinuingEventForEvent:
        return QStringLiteral("No continiuing event for event: %1").arg(event);
    case Case::StoreCompletionFailed:
        return QStringLiteral("OnStoreCompletion failed for %1 with reason %2. Underlaying error: %3").arg(m_store, m_reason, underlying);
    }
    return QString();
}

// --- ChatEventStore defaults -----------------------------------------------------------------

QString ChatEventStore::identifier() const
{
    // typeid on *this gives the dynamic type, so a subclass gets its own name without an override.
    // Two stores of the same class share this identifier.
    const char *mangled = typeid(*this).name();
    int status = 0;
    char *demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // Falls back to the mangled name when demangling fails. The QString copies the text before the
    // buffer, which __cxa_demangle allocates with malloc, is freed.
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    // Cuts the namespaces: in "ck::DefaultChatEventStoreType" the last "::" is at 2, so the name
    // starts at 4 and the result is "ClaimKit.DefaultChatEventStoreType".
    const qsizetype separator = name.lastIndexOf(QLatin1String("::"));
    if (separator >= 0)
        name = name.mid(separator + 2);
    return QStringLiteral("ClaimKit.") + name;
}

void ChatEventStore::add(const ChatEventActionPtr &)
{
}

void ChatEventStore::onStoreCompleted(StoreCompletion completion)
{
    // CompoundChatEventStore waits for this answer before it leaves the store and does not move on
    // when success is false, so an override must call the completion.
    completion(true, std::nullopt);
}

// --- DefaultChatEventStoreType ---------------------------------------------------------------

void DefaultChatEventStoreType::loadScript(const QString &scriptName)
{
    // A script that cannot be read ends the program inside the parser, so no error comes back.
    // Both lists are replaced, including actions put in by add() earlier.
    auto parsed = ChatEventParser::eventsAndActions<ChatEvent>(scriptName);
    events.assign(parsed.first.begin(), parsed.first.end());
    actions = std::move(parsed.second);
}

void DefaultChatEventStoreType::initialize(StoreCompletion completion)
{
    completion(true, std::nullopt);
}

void DefaultChatEventStoreType::fetchInitialEvent(EventCompletion completion)
{
    // The initial event is the first in script order. An empty list is an error, on which a
    // CompoundChatEventStore that is moving on skips this store.
    if (events.empty()) {
        completion(nullptr, ChatEventStoreError::fetchingInitialEventFailed(*this, QStringLiteral("No events to work with")));
        return;
    }
    completion(events.front()->attachingContentProvider(embedableContentProviderStore.get()), std::nullopt);
}

void DefaultChatEventStoreType::fetchTrailingEvent(const ChatEventActionPtr &action, EventCompletion completion)
{
    // A missing trailingEventId and an id that names no event in this store give the same
    // end-of-segment error.
    ChatEventPtr found = action->trailingEventId ? event(*action->trailingEventId) : nullptr;
    if (!found) {
        completion(nullptr, ChatEventStoreError::noTrailingEventForAction(action));
        return;
    }
    completion(found->attachingContentProvider(embedableContentProviderStore.get()), std::nullopt);
}

void DefaultChatEventStoreType::fetchContinuingEvent(const ChatEventPtr &current, EventCompletion completion)
{
    ChatEventPtr found = current->continuingEventId ? event(*current->continuingEventId) : nullptr;
    if (!found) {
        completion(nullptr, ChatEventStoreError::noContinuingEventForEvent(current));
        return;
    }
    completion(found->attachingContentProvider(embedableContentProviderStore.get()), std::nullopt);
}

void DefaultChatEventStoreType::actionsFor(const ChatEventPtr &current, ActionsCompletion completion)
{
    std::vector<ChatEventActionPtr> offered;
    for (const ChatEventActionPtr &action : availableActions(*current))
        offered.push_back(attachingCommandProvider(action));
    completion(std::move(offered));
}

ChatEventPtr DefaultChatEventStoreType::event(const QString &withId) const
{
    auto it = std::find_if(events.begin(), events.end(), [&](const ChatEventPtr &e) { return e->id == withId; });
    // With duplicate ids the first event in the list wins.
    return it == events.end() ? nullptr : (*it)->clone();
}

ChatEventPtr DefaultChatEventStoreType::eventAfter(const ChatEventType &current) const
{
    // Goes by position in the list, not by continuingEventId: with events a, b, c the one after a
    // is b, and after c there is none.
    auto it = std::find_if(events.begin(), events.end(), [&](const ChatEventPtr &e) { return e->id == current.id; });
    if (it == events.end() || std::next(it) == events.end())
        return nullptr;
    return (*std::next(it))->clone();
}

std::vector<ChatEventStorePtr> DefaultChatEventStoreType::allEventStores()
{
    // Works only while a shared_ptr owns the store; otherwise shared_from_this throws
    // std::bad_weak_ptr.
    return {shared_from_this()};
}

void DefaultChatEventStoreType::add(const ChatEventActionPtr &action)
{
    // Ids are not checked for duplicates: allActions returns every stored action whose id the
    // event lists.
    actions.push_back(action->clone());
}

std::vector<ChatEventActionPtr> DefaultChatEventStoreType::availableActions(const ChatEventType &current) const
{
    std::vector<ChatEventActionPtr> result = allActions(current);
    if (current.embedableContentProvider) {
        std::erase_if(result, [&](const ChatEventActionPtr &action) {
            return !action->isIncluded(*current.embedableContentProvider);
        });
    }
    if (current.embedableContent && current.embedableContent->actionHandOffContent) {
        // Hand-offs apply in order, each to the result so far: two for the same action both fill
        // placeholders in its title, but the second's command attributes replace the first's. One
        // for an action filtered out above has no effect.
        for (const ActionHandOffContent &handOff : *current.embedableContent->actionHandOffContent) {
            for (ChatEventActionPtr &action : result) {
                if (action->id != handOff.actionId)
                    continue;
                ChatEventActionPtr copy = action->clone();
                if (handOff.embedableText)
                    copy->title = replacingPlaceholders(copy->title, *handOff.embedableText);
                copy->commandHandOffAttributes = handOff.commandHandOffAttributes;
                action = copy;
            }
        }
    }
    return result;
}

std::vector<ChatEventActionPtr> DefaultChatEventStoreType::allActions(const ChatEventType &current) const
{
    // An absent list is logged; a list that is present but empty gives no actions without a log
    // line.
    if (!current.actionIds) {
        CK_LOG_DEBUG(QStringLiteral("Event has no actions. ") + current.printedForm());
        return {};
    }
    std::vector<ChatEventActionPtr> result;
    // Walking the store's list sets the order: with yes, no stored and no, yes listed, the result
    // is yes, no. A listed id without a stored action is left out.
    for (const ChatEventActionPtr &action : actions) {
        if (current.actionIds->contains(action->id))
            result.push_back(action->clone());
    }
    return result;
}

ChatEventActionPtr DefaultChatEventStoreType::attachingCommandProvider(const ChatEventActionPtr &action) const
{
    // A provider already set on the action wins over the store's. A new one goes onto a clone, so
    // that the action passed in keeps its own state.
    if (action->actionCommandProvider || !actionCommandProviderStore)
        return action;
    ChatEventActionPtr copy = action->clone();
    copy->actionCommandProvider = actionCommandProviderStore->actionCommandProvider(action->commandProviderKey());
    return copy;
}

} // namespace ck
