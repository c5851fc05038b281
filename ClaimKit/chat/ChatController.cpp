/*
 * Drives a chat from event to event: the store supplies events and the delegate displays them.
 * start() prepares the store and handles the first event; handle() passes over hidden events and
 * resolves redirects, and present() records the current event. The chat moves on when
 * eventDidFinishDisplaying() is called, which continues, or offers actions and leaves the next
 * move to select(). A chosen action's command runs before its answer is shown or its modal event
 * is fetched. Store and command results come back through guarded(), on the main thread.
 */
#include "ClaimKit/chat/ChatController.h"

#include "ClaimKit/core/Logger.h"
#include "ClaimKit/chat/CompoundChatEventStore.h"
#include "ClaimKit/chat/CustomerServiceCall.h"
#include "ClaimKit/chat/VisibilityRuleable.h"

#include "platform/dispatch/Dispatch.h"

#include <QPointer>
#include <QStringList>

namespace ck {

namespace {

// A store completion that runs `work` with the controller only while the controller exists; the
// store may keep it past the controller's life. Called on the main thread, as the controller is.
template <typename F>
auto guarded(ChatController *controller, F work)
{
    // The QPointer becomes null when the controller is destroyed, so a late result is dropped and
    // does not reach a dead object.
    return [controller = QPointer<ChatController>(controller), work = std::move(work)](auto &&...args) {
        Q_ASSERT(platform::MainQueue::isCurrent());
        if (controller)
            work(*controller, std::forward<decltype(args)>(args)...);
    };
}

} // namespace

const QString &ChatController::errorActionId()
{
    static const QString id = QStringLiteral("error-event-action");
    return id;
}

const ChatEventPtr &ChatController::errorEvent()
{
    // One shared instance for the process; registerErrorOccured() hands on a clone of it and not
    // this object.
    static const ChatEventPtr event = [] {
        auto e = std::make_shared<ChatEvent>();
        e->id = QStringLiteral("error-event");
        e->messageLines = {QStringLiteral("Oisann🙈 Noe gikk galt og jeg kan dessverre ikke fortsette å hjelpe deg😬\n\n"
                                          "Vil du ringe oss i stedet?☎️")};
        e->actionIds = QStringList{errorActionId()};
        e->presentation = ChatEventPresentationType::OperatorMessageBubble;
        e->contentIdentifier = QStringLiteral("SMSContentView");
        e->contentHeight = 280.0;
        return ChatEventPtr(e);
    }();
    return event;
}

const std::shared_ptr<ButtonInputActionType> &ChatController::errorAction()
{
    static const std::shared_ptr<ButtonInputActionType> action = std::make_shared<ButtonInputAction>(
        errorActionId(), QStringLiteral("Ja, jeg vil ringe."), std::nullopt, false,
        std::make_shared<CallSolvarkinActionCommandProvider>(), std::any(), true, QVariant());
    return action;
}

void ChatController::CallSolvarkinActionCommandProvider::execute(const ChatEventActionType &, const QVariant &,
                                                                 const ChatEventPtr &, Completion)
{
    // The completion is not called, so afterCommand() does not run: no answer bubble follows and
    // the call action is not removed.
    openCustomerServiceCall();
}

ChatController::ChatController(ChatEventStorePtr eventStore, QObject *parent)
    : QObject(parent), m_eventStore(std::move(eventStore))
{
}

EventCompletion ChatController::fetchRule()
{
    // A result with neither error nor event does nothing, and the chat stays at its current event.
    return guarded(this, [](ChatController &self, ChatEventPtr event, std::optional<ChatEventStoreError> error) {
        if (error)
            self.registerErrorOccured(*error);
        else if (event)
            self.handle(event);
    });
}

void ChatController::start()
{
    m_eventStore->initialize(guarded(this, [](ChatController &self, bool success, std::optional<ChatEventStoreError> error) {
        if (!success) {
            // A failure without an error value still leads to the error event, since only two
            // specific store errors are ignored there.
            self.registerErrorOccured(error ? OptionalError(*error) : std::nullopt);
            return;
        }
        self.m_eventStore->fetchInitialEvent(self.fetchRule());
    }));
}

void ChatController::handle(const ChatEventPtr &event)
{
    if (!event->visible) {
        // The successor goes through handle() again, so a run of hidden events is skipped until a
        // visible one turns up or the store has no more.
        if (ChatEventPtr next = m_eventStore->eventAfter(*event)) {
            handle(next);
            return;
        }
        // The current store has nothing left, so a compound store moves on to its next child
        // store. Only a result with an event and no error is handled.
        if (auto compound = std::dynamic_pointer_cast<CompoundChatEventStore>(m_eventStore)) {
            compound->currentLeafCompoundStore()->loadNextEventStoreAndFetchEvent(
                guarded(this, [](ChatController &self, ChatEventPtr next, std::optional<ChatEventStoreError> error) {
                    if (next && !error)
                        self.handle(next);
                }));
        }
        return;
    }
    if (!event->embedableContentProvider) {
        present(event);
        return;
    }
    event->embedableContentProvider->redirectEventId(
        guarded(this, [event](ChatController &self, bool redirect, std::optional<QString> eventId) {
            // A redirect needs both the flag and an id; otherwise the original event is shown.
            if (!redirect || !eventId) {
                self.present(event);
                return;
            }
            const EmbedableContentProviderStore *providers = nullptr;
            // Declared outside the branch because providers is a raw pointer into this leaf, which
            // has to stay alive until the target has received its content provider.
            std::shared_ptr<DefaultChatEventStoreType> leaf;
            if (auto compound = std::dynamic_pointer_cast<CompoundChatEventStore>(self.m_eventStore)) {
                leaf = compound->currentLeafStore();
                if (leaf)
                    providers = leaf->embedableContentProviderStore.get();
            }
            ChatEventPtr target = self.m_eventStore->event(*eventId);
            if (!target) {
                CK_LOG_ERROR(QStringLiteral("No event to redirect to with id ") + *eventId);
                return;
            }
            // Goes straight to present(), so the target's own visibility and redirect are not
            // consulted.
            self.present(providers ? target->attachingContentProvider(providers) : target);
        }));
}

void ChatController::present(const ChatEventPtr &event)
{
    // Just one step of history is kept. Presenting A and then B leaves B current and A previous; a
    // rewind then makes A both.
    m_previousEvent = m_currentEvent;
    m_currentEvent = event;
    if (m_delegate)
        m_delegate->chatControllerDisplay(*this, m_currentEvent, m_currentEvent->presentationType());
}

void ChatController::eventDidFinishDisplaying(const ChatEventPtr &event)
{
    switch (event->presentationType()) {
    case ChatEventPresentationType::UserAnswerBubble:
        // Answer bubbles reach the delegate without present(), so m_currentEvent is still the
        // event that was answered. After a modal event the chat continues from the bubble, which
        // was made with the next event's id; otherwise the chosen action decides what follows.
        if (m_currentEvent && m_currentEvent->presentationType() == ChatEventPresentationType::Modal) {
            continueAfter(event);
        } else if (m_latestSelectedAction) {
            m_eventStore->fetchTrailingEvent(m_latestSelectedAction, fetchRule());
        }
        return;
    case ChatEventPresentationType::Modal:
        continueAfter(event);
        return;
    case ChatEventPresentationType::OperatorMessageBubble:
    case ChatEventPresentationType::StatusCard:
        if (!event->hasActions()) {
            continueAfter(event);
            return;
        }
        // The error action belongs to the controller, so it is passed on directly and the store is
        // not asked for it.
        if (event->actionIds->contains(errorActionId())) {
            if (m_delegate)
                m_delegate->chatControllerDisplayActions(*this, {errorAction()}, event);
            return;
        }
        m_eventStore->actionsFor(event, guarded(this, [event](ChatController &self, std::vector<ChatEventActionPtr> actions) {
            if (self.m_delegate)
                self.m_delegate->chatControllerDisplayActions(self, actions, event);
        }));
        return;
    }
}

void ChatController::continueAfter(const ChatEventPtr &event)
{
    // For events that are not modal, no error and no next event means the chat is over, and the
    // delegate is told so.
    if (event->presentationType() != ChatEventPresentationType::Modal) {
        m_eventStore->fetchContinuingEvent(
            event, guarded(this, [](ChatController &self, ChatEventPtr next, std::optional<ChatEventStoreError> error) {
                if (error)
                    self.registerErrorOccured(*error);
                else if (next)
                    self.handle(next);
                else if (self.m_delegate)
                    self.m_delegate->chatControllerDidRunOutOfEvents(self);
            }));
        return;
    }
    // A closed modal event is answered with the title of the action chosen last; without one there
    // is nothing to show.
    if (!m_latestSelectedAction)
        return;
    if (m_delegate)
        m_delegate->hideCurrentActions();
    // Kept for the callback, since another selection could replace m_latestSelectedAction before
    // the store replies.
    ChatEventActionPtr remembered = m_latestSelectedAction;
    m_eventStore->fetchContinuingEvent(
        event, guarded(this, [remembered](ChatController &self, ChatEventPtr next, std::optional<ChatEventStoreError> error) {
            if (error) {
                self.registerErrorOccured(*error);
                return;
            }
            if (!next) {
                if (self.m_delegate)
                    self.m_delegate->chatControllerDidRunOutOfEvents(self);
                return;
            }
            if (!self.m_delegate)
                return;
            self.m_delegate->chatControllerRemoveCurrentActions(self);
            // The next event is not handled here. The bubble carries its id, and the chat goes on
            // from the bubble once that has finished displaying.
            ChatEventPtr answer = ChatEvent::answerBubble({remembered->title}, QString(), std::nullopt, next->id);
            self.m_delegate->chatControllerDisplayAnswerTo(self, remembered, answer);
        }));
}

void ChatController::select(const ChatEventActionPtr &action, const QVariant &value)
{
    // Stored first, because the end of the answer bubble or of a modal event looks the action up
    // here.
    m_latestSelectedAction = action;
    if (auto compound = std::dynamic_pointer_cast<CompoundChatEventStore>(m_eventStore)) {
        auto leaf = compound->currentLeafStore();
        auto rules = std::dynamic_pointer_cast<VisibilityRuleable>(leaf);
        if (rules && m_currentEvent) {
            // A list applies the rules once per answer, so two choices give two calls; a value
            // that is neither a string nor a list applies none. This comes before the command, and
            // so before the next event's visibility is tested in handle().
            if (value.typeId() == QMetaType::QStringList) {
                for (const QString &answer : value.toStringList())
                    rules->applyVisibilityRules(m_currentEvent->id, answer);
            } else if (value.typeId() == QMetaType::QString) {
                rules->applyVisibilityRules(m_currentEvent->id, value.toString());
            }
        }
    }
    if (!action->actionCommandProvider) {
        afterCommand(action, value);
        return;
    }
    // The chat goes on only when the command reports success; a command that never completes
    // leaves it at this event.
    action->actionCommandProvider->execute(
        *action, value, m_currentEvent,
        guarded(this, [action, value](ChatController &self, bool success, OptionalError error) {
            if (!success) {
                self.registerErrorOccured(error);
                return;
            }
            self.afterCommand(action, value);
        }));
}

void ChatController::afterCommand(const ChatEventActionPtr &action, const QVariant &value)
{
    // A modal event is fetched at once and gets its answer bubble when it closes. Any other action
    // shows its bubble first, and the trailing event is fetched when that has finished displaying.
    if (action->leadsToModalEvent)
        m_eventStore->fetchTrailingEvent(action, fetchRule());
    else
        showAnswer(action, value);
}

void ChatController::showAnswer(const ChatEventActionPtr &action, const QVariant &value)
{
    ChatEventPtr answer = ChatEvent::answerBubble({action->answerText(value)});
    if (m_delegate)
        m_delegate->chatControllerDisplayAnswerTo(*this, action, answer);
    if (m_delegate)
        m_delegate->chatControllerRemoveCurrentActions(*this);
}

void ChatController::rewindToPreviousEvent()
{
    if (!m_previousEvent) {
        CK_LOG_ERROR(QStringLiteral("No previous event"));
        return;
    }
    // Nothing is displayed, and m_previousEvent stays as it is, so a second call in a row changes
    // nothing.
    m_currentEvent = m_previousEvent;
}

void ChatController::registerErrorOccured(const OptionalError &error)
{
    if (error) {
        if (const auto *storeError = error->as<ChatEventStoreError>()) {
            // These two kinds return before anything is logged or removed, so the current actions
            // stay and no error event appears.
            if (storeError->kind() == ChatEventStoreError::Case::NoTrailingEventForAction
                || storeError->kind() == ChatEventStoreError::Case::NoContinuingEventForEvent)
                return;
        }
    }
    if (m_delegate)
        m_delegate->chatControllerRemoveCurrentActions(*this);
    CK_LOG_ERROR(QStringLiteral("ERROR: ") + (error ? error->description() : QStringLiteral("nil")));
    // Handled like an ordinary event: it becomes the current one, and its call action is offered
    // when its bubble has finished displaying.
    handle(errorEvent()->clone());
}

} // namespace ck
