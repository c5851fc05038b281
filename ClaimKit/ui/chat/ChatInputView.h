#pragma once

#include "ClaimKit/chat/ChatEvent.h"
#include "ClaimKit/chat/ChatEventAction.h"
#include "ClaimKit/chat/ChatInputControllType.h"

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace ck {

class ChatInputViewDelegate;

// The answer area under the chat's rows, for one input-control kind. This one offers the button
// kind (one button per action, the action's id as the button's object name) and holds no control
// for the other kinds; the input controls proper replace it.
class ChatInputView : public QWidget {
    Q_OBJECT
public:
    ChatInputView(const QRect &frame, ChatInputControllType controllType, QWidget *parent = nullptr);

    // Not owned: the chat table model.
    ChatInputViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(ChatInputViewDelegate *delegate) { m_delegate = delegate; }

    void configure(const std::vector<ChatEventActionPtr> &actions, const ChatEventPtr &event);
    QSize intrinsicContentSize() const;
    QSize sizeHint() const override { return intrinsicContentSize(); }

private:
    ChatInputControllType m_type;
    ChatInputViewDelegate *m_delegate = nullptr;
    std::vector<ChatEventActionPtr> m_actions;
    QVBoxLayout *m_buttons;
};

} // namespace ck
