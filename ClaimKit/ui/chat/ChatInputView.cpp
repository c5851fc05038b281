/*
 * Turns the actions of a question into a column of buttons and sends the pressed one's value to
 * the delegate. The control kind given to the constructor decides whether configure builds buttons
 * and whether the size hint is more than zero.
 */
#include "ClaimKit/ui/chat/ChatInputView.h"

#include "ClaimKit/ui/chat/ChatInputViewDelegate.h"
#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"

#include <QVBoxLayout>

namespace ck {

namespace {
// Heights of the button area: 58 a button and 60 besides, 8 less from two buttons on.
int buttonAreaHeight(int count)
{
    // Three buttons give 174 + 60 - 8 = 226, which is margins of 30 + 30, three heights of 50 and
    // two gaps of 8.
    return 58 * count + 60 - (count >= 2 ? 8 : 0);
}
} // namespace

ChatInputView::ChatInputView(const QRect &frame, ChatInputControllType controllType, QWidget *parent)
    : QWidget(parent), m_type(controllType), m_buttons(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("ChatInputView"));
    setGeometry(frame);
    m_buttons->setContentsMargins(30, 30, 30, 30);
    m_buttons->setSpacing(8);
}

void ChatInputView::configure(const std::vector<ChatEventActionPtr> &actions, const ChatEventPtr &)
{
    m_actions = actions;
    if (m_type != ChatInputControllType::ButtonInput)
        return;
    for (const auto &action : actions) {
        auto button = std::dynamic_pointer_cast<ButtonInputActionType>(action);
        if (!button)
            continue;
        auto *widget = new SVKFFPrimaryButton(this);
        widget->setObjectName(action->id);
        widget->setText(action->title);
        widget->setFixedHeight(50);
        m_buttons->addWidget(widget);
        // The lambda shares ownership of the action and reads m_delegate at the click, so the
        // delegate may be set after configure.
        connect(widget, &QAbstractButton::clicked, this, [this, button] {
            if (m_delegate)
                m_delegate->chatInputViewDidSelect(*this, button, button->value());
        });
    }
}

QSize ChatInputView::intrinsicContentSize() const
{
    if (m_type != ChatInputControllType::ButtonInput)
        return {0, 0};
    return {width(), buttonAreaHeight(m_buttons->count())};
}

} // namespace ck
