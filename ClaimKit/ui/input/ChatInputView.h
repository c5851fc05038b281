#pragma once

#include "ClaimKit/chat/ChatEvent.h"
#include "ClaimKit/chat/ChatInputControllType.h"
#include "ClaimKit/ui/input/ChatInputControllerViewDelegate.h"
#include "ClaimKit/ui/input/ChatInputViewDelegate.h"

#include <QPointer>
#include <QWidget>

namespace ck {

class ChatInputControllerView;

// The answers of one chat event at the foot of the chat table: it hosts the input control of the
// event's kind and passes the customer's answer on to its delegate with itself as sender. Made
// anew for every event whose actions are shown. Main thread only.
class ChatInputView : public QWidget, public ChatInputControllerViewDelegate {
    Q_OBJECT

public:
    // Kind None, nothing loaded.
    explicit ChatInputView(QWidget *parent = nullptr);
    // Loads the host for `controllType`; kinds without a control get an empty host.
    ChatInputView(ChatInputControllType controllType, QWidget *parent);

    ChatInputControllerView *inputControllerView() const { return m_inputControllerView.data(); }
    ChatInputControllType controllType() const { return m_controllType; }

    ChatInputViewDelegate *delegate() const { return m_delegate.get(); }
    // Stores the delegate and makes this view the delegate of the host (and so of the control).
    void setDelegate(ChatInputViewDelegate *delegate);

    void configure(const std::vector<ChatEventActionPtr> &actions, const ChatEventPtr &event);
    // The control's size; zero by zero without a host.
    QSize intrinsicContentSize() const;
    QSize sizeHint() const override { return intrinsicContentSize(); }

    void chatInputControllerViewDidSelect(ChatInputControllerView &control, const ChatEventActionPtr &action,
                                          const QVariant &value) override;

private:
    void loadInputControllerView();

    QPointer<ChatInputControllerView> m_inputControllerView; // a child of this view
    ChatInputControllType m_controllType = ChatInputControllType::None;
    platform::WeakTarget::Ref<ChatInputViewDelegate> m_delegate;
};

} // namespace ck
