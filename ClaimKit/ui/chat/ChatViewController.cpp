/*
 * Joins the chat controller, which decides what comes next, to the table model, which shows it.
 * Events come in through the chatController methods and become rows, an answer area or a modal
 * screen. Shown rows, chosen answers, failures and the outcome of modal screens go back to the
 * chat controller, which then moves on. prepare has to be called before the view loads, and the
 * chat itself starts when the screen first appears. The keyboard is followed only between
 * appearing and disappearing.
 */
#include "ClaimKit/ui/chat/ChatViewController.h"

#include "ClaimKit/chat/ChatController.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/core/FrameworkConfig.h"
#include "ClaimKit/core/LocationManager.h"
#include "ClaimKit/ui/chat/ChatTableViewViewModel.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/UiClock.h"
#include "ClaimKit/ui/kit/ViewAnimation.h"
#include "ClaimKit/ui/registry/ChatScreenRegistry.h"
#include "platform/core/FatalError.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

#include <QCoreApplication>
#include <QRect>
#include <QVBoxLayout>

namespace ck {

ChatViewController::ChatViewController(IncidentReporter &reporter, QObject *parent)
    : platform::ViewController(parent), m_reporter(reporter)
{
}

ChatViewController::~ChatViewController()
{
    auto &center = platform::NotificationCenter::defaultCenter();
    // The observers hold QPointers that are still set while this destructor runs, so they are
    // removed before anything they use is torn down.
    center.removeObserver(m_leaveChatObservation);
    unregisterFromKeyboardNotifications();
    // The table and its cells go first: they report to the model and the model to the controller.
    delete viewIfLoaded();
    // There is a chat controller only once the view has loaded. It is cut off from this object so
    // that it can't call back during the rest of the destruction.
    if (m_chatController)
        m_chatController->setDelegate(nullptr);
}

void ChatViewController::prepare(const std::shared_ptr<Risc> &risc, ChatEventStorePtr masterStore)
{
    m_reporter.prepareForCreatingReport(risc);
    // The store has to be here before the view loads: viewDidLoad stops with a fatal error without
    // it.
    m_chatEventStore = std::move(masterStore);
}

void ChatViewController::loadView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("ChatView"));
    // A plain child widget does not paint the window colour of its palette unless this is set.
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, SVKFFColor::offWhite());
    view->setPalette(palette);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_chatTableView = new platform::TableView(view);
    m_chatTableView->setObjectName(QStringLiteral("chatTableView"));
    m_chatTableView->setAllowsSelection(false);
    layout->addWidget(m_chatTableView);
    setView(view);
}

void ChatViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    if (!m_chatEventStore)
        platform::fatalError(QStringLiteral("No chat event store to work with"));
    if (!m_chatTableView)
        platform::fatalError(QStringLiteral("No chat table view to work with"));
    // The chat controller and the model are both created and given their delegate here, before
    // viewDidAppear calls start, so the first event already finds a table to go to.
    m_chatController = std::make_unique<ChatController>(m_chatEventStore);
    m_chatController->setDelegate(this);
    m_model = std::make_unique<ChatTableViewViewModel>();
    m_model->setDelegate(this);
    m_model->connectTo(m_chatTableView);
    LocationManager::sharedManager().requestLocationAuthorizationIfNeeded(this);
    const QPointer<ChatViewController> self(this);
    m_leaveChatObservation = platform::NotificationCenter::defaultCenter().addObserver(
        FrameworkConfig::Notifications::popToInsurancelistNotification(), nullptr, [self](const platform::Notification &) {
            // Both are checked when the notification arrives, since by then the screen may be gone
            // or may no longer be in a navigation controller.
            if (self && self->navigationController())
                self->navigationController()->popViewController(true);
        });
}

void ChatViewController::viewDidAppear(bool animated)
{
    platform::ViewController::viewDidAppear(animated);
    registerForKeyboardNotifications();
    // The screen can appear more than once, for instance after another one covered it. The
    // keyboard observers are needed again each time, but the chat must not start anew.
    if (!m_chatStarted) {
        m_chatStarted = true;
        m_chatController->start();
    }
}

void ChatViewController::viewWillDisappear(bool animated)
{
    platform::ViewController::viewWillDisappear(animated);
    unregisterFromKeyboardNotifications();
}

void ChatViewController::registerForKeyboardNotifications()
{
    // Dropping earlier observers first keeps a second appearance without a disappearance between
    // from handling each keyboard notification twice.
    unregisterFromKeyboardNotifications();
    auto &center = platform::NotificationCenter::defaultCenter();
    const QPointer<ChatViewController> self(this);
    m_keyboardWillShow = center.addObserver(platform::Keyboard::WillShowNotification, nullptr,
                                            [self](const platform::Notification &notification) {
                                                if (self)
                                                    self->keyboardAboutToShow(notification);
                                            });
    m_keyboardWillHide = center.addObserver(platform::Keyboard::WillHideNotification, nullptr,
                                            [self](const platform::Notification &notification) {
                                                if (self)
                                                    self->keyboardWillBeHidden(notification);
                                            });
}

void ChatViewController::unregisterFromKeyboardNotifications()
{
    auto &center = platform::NotificationCenter::defaultCenter();
    if (m_keyboardWillShow)
        center.removeObserver(m_keyboardWillShow);
    if (m_keyboardWillHide)
        center.removeObserver(m_keyboardWillHide);
    // Emptied so that a further call removes nothing twice; the destructor calls this again after
    // viewWillDisappear has.
    m_keyboardWillShow.reset();
    m_keyboardWillHide.reset();
}

void ChatViewController::keyboardAboutToShow(const platform::Notification &notification)
{
    const QVariant frame = notification.userInfo.value(platform::Keyboard::FrameEndUserInfoKey);
    if (!frame.isValid() || !m_chatTableView)
        return;
    // The height of the keyboard's end frame becomes the bottom inset, so a keyboard 300 high lets
    // the content scroll 300 further up. The scroll indicator gets the same inset so that it ends
    // above the keyboard too.
    const QMarginsF insets(0, 0, 0, frame.toRect().height());
    m_chatTableView->setContentInset(insets);
    m_chatTableView->setScrollIndicatorInsets(insets);
    // The answer being typed stays above the keyboard.
    if (m_model)
        m_model->scrollAnswerAreaToVisible(m_chatTableView);
}

void ChatViewController::keyboardWillBeHidden(const platform::Notification &)
{
    if (!m_chatTableView)
        return;
    m_chatTableView->setContentInset(QMarginsF());
    m_chatTableView->setScrollIndicatorInsets(QMarginsF());
}

void ChatViewController::presentModalEvent(const ChatEventPtr &event)
{
    // The content identifier is the name the screen is registered under; without one there is
    // nothing to look up, and the chat can't pass over the event.
    if (!event->contentIdentifier)
        platform::fatalError(QStringLiteral("No storyboard name to work with"));
    const QString name = *event->contentIdentifier;
    auto modal = ChatScreenRegistry::shared().makeModal(name, m_reporter);
    if (!modal)
        platform::fatalError(QStringLiteral("No initial navigation viewcontroller for storyboard named ") + name);
    // The screen gets its delegate and its event before it is presented, so both are there when it
    // comes up. Its result returns through one of the modalEvent methods at the end.
    modal->screen->setDelegate(this);
    modal->screen->inject(event);
    present(std::move(modal->navigation), true);
}

void ChatViewController::chatControllerDisplay(ChatController &, const ChatEventPtr &event,
                                               ChatEventPresentationType presentationType)
{
    switch (presentationType) {
    case ChatEventPresentationType::OperatorMessageBubble:
    case ChatEventPresentationType::StatusCard:
        m_model->append(event, m_chatTableView);
        break;
    case ChatEventPresentationType::Modal:
        presentModalEvent(event);
        break;
    // An answer gets its row through chatControllerDisplayAnswerTo, so none is added for it here.
    case ChatEventPresentationType::UserAnswerBubble:
        break;
    }
}

void ChatViewController::chatControllerDisplayAnswerTo(ChatController &, const ChatEventActionPtr &,
                                                       const ChatEventPtr &answerEvent)
{
    m_model->append(answerEvent, m_chatTableView);
}

void ChatViewController::chatControllerDisplayActions(ChatController &, const std::vector<ChatEventActionPtr> &actions,
                                                      const ChatEventPtr &event)
{
    m_model->showActions(actions, event, m_chatTableView);
}

void ChatViewController::chatControllerRemoveCurrentActions(ChatController &)
{
    m_model->removeCurrentEventActionsIn(m_chatTableView);
}

void ChatViewController::hideCurrentActions()
{
    // The footer only turns transparent and keeps its place in the table, unlike in
    // removeCurrentEventActionsIn, which takes it out.
    if (QWidget *footer = m_chatTableView ? m_chatTableView->tableFooterView() : nullptr)
        setAlpha(footer, 0);
}

void ChatViewController::chatTableViewViewModelDidFinishDisplaying(ChatTableViewViewModel &, const ChatEventPtr &event,
                                                                   QWidget *)
{
    // The chat goes on after a pause, unless the screen (and with it the controller) has gone.
    UiClock::current().after(displayPause, this, [this, event] {
        if (m_chatController)
            m_chatController->eventDidFinishDisplaying(event);
    });
}

void ChatViewController::chatTableViewViewModelDidSelectAction(ChatTableViewViewModel &, const ChatEventActionPtr &action,
                                                               const QVariant &value)
{
    m_chatController->select(action, value);
}

void ChatViewController::chatTableViewViewModelNeedsUpdatedHeighForCell(ChatTableViewViewModel &, QWidget *cell)
{
    // A cell reports its height while the table lays it out (before the table knows its row), so
    // the row is laid out again on the next turn. The model keeps the height in the cell's own
    // element; a cell scrolled away by then gets its height at the table's next layout.
    const QPointer<ChatViewController> self(this);
    // The cell may be deleted before the next turn; the pointer is then null and both lookups
    // below give no row.
    const QPointer<QWidget> reporting(cell);
    platform::MainQueue::async(self, [self, reporting] {
        if (!self->m_chatTableView)
            return;
        std::optional<platform::IndexPath> indexPath = reporting ? self->indexPathFor(reporting) : std::nullopt;
        if (!indexPath) {
            // The table knows no row for a cell that is off screen, so the model is asked which
            // element the cell was configured for. If that has been deleted as well, there is
            // nothing to lay out.
            const std::optional<int> row = reporting ? self->m_model->rowOfCell(reporting) : std::nullopt;
            if (!row)
                return;
            indexPath = platform::IndexPath::forRow(*row);
        }
        self->m_model->reloadCellAt(*indexPath, self->m_chatTableView);
    });
}

void ChatViewController::chatTableViewViewModelFailedToPrepareContentFor(ChatTableViewViewModel &model,
                                                                         const ChatEventPtr &event, const AnyError &error)
{
    // Must happen within this call: only during it does the model know which cell failed, and a
    // later removal could take an earlier row with the same id. The row goes before the chat
    // controller hears of the error and can add new ones.
    model.removeElement(event, m_chatTableView);
    m_chatController->registerErrorOccured(error);
}

std::optional<platform::IndexPath> ChatViewController::indexPathFor(QWidget *cell)
{
    // Gives no row for a cell that is off screen, which is why the height update has a second way
    // to find it.
    return m_chatTableView ? m_chatTableView->indexPathForCell(cell) : std::nullopt;
}

void ChatViewController::modalEventCanceled(platform::ViewController &)
{
    // A canceled screen brings no answer, so the chat goes back instead of on.
    m_chatController->rewindToPreviousEvent();
}

void ChatViewController::modalEventCompleted(platform::ViewController &, const ChatEventPtr &event)
{
    // The chat goes on at once here, without the pause that follows a row.
    m_chatController->eventDidFinishDisplaying(event);
}

void ChatViewController::modalEventFailed(platform::ViewController &screen, const ChatEventPtr &, const AnyError &error)
{
    // Here the screen is dismissed by this controller, before the chat controller is told of the
    // error and may display something else.
    screen.dismiss(true);
    m_chatController->registerErrorOccured(error);
}

} // namespace ck
