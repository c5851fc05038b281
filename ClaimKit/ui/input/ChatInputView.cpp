/*
 * Wraps the input control host for one kind of control and relays its answers. Configuration and
 * size queries go down to the host; an answer comes up from the control and leaves with this view
 * as the sender. The link upwards is made only in setDelegate(), so that call must precede the
 * first tap that matters.
 */
#include "ClaimKit/ui/input/ChatInputView.h"

#include "ClaimKit/ui/input/ChatInputControllerView.h"

#include <QVBoxLayout>

namespace ck {

ChatInputView::ChatInputView(QWidget *parent) : QWidget(parent) {}

ChatInputView::ChatInputView(ChatInputControllType controllType, QWidget *parent)
    : QWidget(parent), m_controllType(controllType)
{
    // Reads the stored kind, so it has to run after the initializer list has set it.
    loadInputControllerView();
}

void ChatInputView::loadInputControllerView()
{
    m_inputControllerView = new ChatInputControllerView(nibName(m_controllType), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_inputControllerView);
}

void ChatInputView::setDelegate(ChatInputViewDelegate *delegate)
{
    m_delegate = delegate;
    if (m_inputControllerView)
        m_inputControllerView->setDelegate(this);
}

void ChatInputView::configure(const std::vector<ChatEventActionPtr> &actions, const ChatEventPtr &event)
{
    if (m_inputControllerView)
        m_inputControllerView->configure(actions, event);
    // The new rows change the size hint, so the surrounding layout is told to ask again once the
    // control has been configured.
    updateGeometry();
}

QSize ChatInputView::intrinsicContentSize() const
{
    return m_inputControllerView ? m_inputControllerView->intrinsicContentSize() : QSize(0, 0);
}

void ChatInputView::chatInputControllerViewDidSelect(ChatInputControllerView &, const ChatEventActionPtr &action,
                                                     const QVariant &value)
{
    // Dropped until the chat table model has set itself as delegate.
    if (ChatInputViewDelegate *receiver = m_delegate.get())
        receiver->chatInputViewDidSelect(*this, action, value);
}

} // namespace ck
