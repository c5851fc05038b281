#pragma once

#include "ClaimKit/chat/ActionCommandProvider.h"
#include "ClaimKit/chat/ChatControllerDelegate.h"
#include "ClaimKit/chat/ChatEventStore.h"

#include <QObject>
#include <QVariant>

#include <memory>

namespace ck {

// Runs one claim dialogue over one store: decides for each event whether it is skipped, redirected
// or shown, hands it to the delegate, and asks the store what comes next when the delegate reports
// that something has been shown or the customer answers. Every failure ends in the error step.
// Used on the main thread only, where the stores call back too.
//
// The chat screen owns the controller (as its QObject child or a member). A store's answer that
// arrives after the controller has gone (the screen closed while a reply was in flight) is
// dropped; work the screen posts for later names the controller or the screen as its context.
class ChatController : public QObject {
    Q_OBJECT
public:
    explicit ChatController(ChatEventStorePtr eventStore, QObject *parent = nullptr);
    ~ChatController() override = default;

    static const QString &errorActionId();
    static const ChatEventPtr &errorEvent();
    static const std::shared_ptr<ButtonInputActionType> &errorAction();

    // Phones customer service; never completes, so the chat stays at the error step.
    class CallSolvarkinActionCommandProvider final : public ActionCommandProvider {
    public:
        void execute(const ChatEventActionType &, const QVariant &, const ChatEventPtr &, Completion) override;
    };

    void setDelegate(ChatControllerDelegate *delegate) { m_delegate = delegate; }
    ChatControllerDelegate *delegate() const { return m_delegate; }
    const ChatEventStorePtr &eventStore() const { return m_eventStore; }
    const ChatEventPtr &currentEvent() const { return m_currentEvent; }
    const ChatEventPtr &previousEvent() const { return m_previousEvent; }
    const ChatEventActionPtr &latestSelectedAction() const { return m_latestSelectedAction; }

    void start();
    void eventDidFinishDisplaying(const ChatEventPtr &event);
    // select(_:with:): the customer chose `action` with `value` (a string list from a list control,
    // a string from a text control, the button's own value).
    void select(const ChatEventActionPtr &action, const QVariant &value);
    void rewindToPreviousEvent();
    void registerErrorOccured(const OptionalError &error);

private:
    void handle(const ChatEventPtr &event);
    void present(const ChatEventPtr &event);
    void continueAfter(const ChatEventPtr &event);
    void showAnswer(const ChatEventActionPtr &action, const QVariant &value);
    void runCommandThenAnswer(const ChatEventActionPtr &action, const QVariant &value);
    void afterCommand(const ChatEventActionPtr &action, const QVariant &value);
    EventCompletion fetchRule();

    ChatEventStorePtr m_eventStore;
    // Not owned: the delegate is the chat screen, which owns this controller and so outlives it.
    // A delegate that does not own the controller resets this to null before it goes.
    ChatControllerDelegate *m_delegate = nullptr;
    ChatEventPtr m_currentEvent;
    ChatEventPtr m_previousEvent;
    ChatEventActionPtr m_latestSelectedAction;
};

} // namespace ck
