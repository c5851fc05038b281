#pragma once

#include "ClaimKit/chat/ChatControllerDelegate.h"
#include "ClaimKit/chat/ChatEventStore.h"
#include "ClaimKit/ui/chat/ChatTableViewViewModelDelegate.h"
#include "ClaimKit/ui/modal/ModalEventViewControllerType.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

#include <memory>

namespace ck {

class ChatController;
class ChatTableViewViewModel;
class IncidentReporter;
class Risc;

// The chat of one claim: one table of the operator's messages, the customer's answers and status
// cards, with the current question's answer area as its footer. It glues the chat controller (it
// is its delegate), the chat table model (its delegate) and the modal steps' screens (their
// delegate), keeps the rows above the keyboard and leaves on the leave-chat notification. The
// claim under way is the reporter it is made with, which it hands to the modal screens it opens.
// Main thread only.
class ChatViewController : public platform::ViewController,
                           public ChatControllerDelegate,
                           public ChatTableViewViewModelDelegate,
                           public ModalEventViewControllerTypeDelegate {
    Q_OBJECT
public:
    // The pause between a shown event and the chat going on.
    static constexpr double displayPause = 0.5;

    explicit ChatViewController(IncidentReporter &reporter, QObject *parent = nullptr);
    ~ChatViewController() override;

    // Before the view loads: prepares the claim's reporter for the risk and takes the chat's
    // master store for it.
    void prepare(const std::shared_ptr<Risc> &risc, ChatEventStorePtr masterStore);

    platform::TableView *chatTableView() const { return m_chatTableView; }
    ChatTableViewViewModel *chatTableViewViewModel() const { return m_model.get(); }
    ChatController *chatController() const { return m_chatController.get(); }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void presentModalEvent(const ChatEventPtr &event);

    // ChatControllerDelegate
    void chatControllerDisplay(ChatController &controller, const ChatEventPtr &event,
                               ChatEventPresentationType presentationType) override;
    void chatControllerDisplayAnswerTo(ChatController &controller, const ChatEventActionPtr &action,
                                       const ChatEventPtr &answerEvent) override;
    void chatControllerDisplayActions(ChatController &controller, const std::vector<ChatEventActionPtr> &actions,
                                      const ChatEventPtr &event) override;
    void chatControllerRemoveCurrentActions(ChatController &controller) override;
    void hideCurrentActions() override;

    // ChatTableViewViewModelDelegate
    void chatTableViewViewModelDidFinishDisplaying(ChatTableViewViewModel &model, const ChatEventPtr &event,
                                                   QWidget *cell) override;
    void chatTableViewViewModelDidSelectAction(ChatTableViewViewModel &model, const ChatEventActionPtr &action,
                                               const QVariant &value) override;
    void chatTableViewViewModelNeedsUpdatedHeighForCell(ChatTableViewViewModel &model, QWidget *cell) override;
    void chatTableViewViewModelFailedToPrepareContentFor(ChatTableViewViewModel &model, const ChatEventPtr &event,
                                                         const AnyError &error) override;
    std::optional<platform::IndexPath> indexPathFor(QWidget *cell) override;

    // ModalEventViewControllerTypeDelegate
    void modalEventCanceled(platform::ViewController &screen) override;
    void modalEventCompleted(platform::ViewController &screen, const ChatEventPtr &event) override;
    void modalEventFailed(platform::ViewController &screen, const ChatEventPtr &event, const AnyError &error) override;

protected:
    void loadView() override;

private:
    void registerForKeyboardNotifications();
    void unregisterFromKeyboardNotifications();
    void keyboardAboutToShow(const platform::Notification &notification);
    void keyboardWillBeHidden(const platform::Notification &notification);

    IncidentReporter &m_reporter; // the claim under way, which the insurance list or host hands over
    QPointer<platform::TableView> m_chatTableView;
    std::unique_ptr<ChatTableViewViewModel> m_model;
    std::unique_ptr<ChatController> m_chatController;
    bool m_chatStarted = false;
    ChatEventStorePtr m_chatEventStore;
    platform::NotificationCenter::Token m_leaveChatObservation;
    platform::NotificationCenter::Token m_keyboardWillShow;
    platform::NotificationCenter::Token m_keyboardWillHide;
};

} // namespace ck
