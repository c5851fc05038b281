#pragma once

#include "ClaimKit/chat/ChatEvent.h"
#include "ClaimKit/chat/ChatEventAction.h"
#include "ClaimKit/ui/input/ChatInputControllerViewDelegate.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <vector>

namespace ck {

// Two things at once: the host that ChatInputView makes for a kind of control, which loads the
// concrete control from the nib of that name and embeds it as its content view; and the base of
// every concrete control (text, button, list), whose own content view stays empty. Main thread only.
class ChatInputControllerView : public QWidget {
    Q_OBJECT

public:
    // An empty view: no content is loaded. Concrete controls are made this way by their nibs.
    explicit ChatInputControllerView(QWidget *parent = nullptr);
    // The host: loads the control of the nib `controllTypeIdentifier` (nothing for an empty name).
    ChatInputControllerView(const QString &controllTypeIdentifier, QWidget *parent);

    ChatInputControllerView *contentView() const { return m_contentView.data(); }
    QString controllTypeIdentifier() const { return m_controllTypeIdentifier; }
    // Only stores the name; the loaded content stays.
    void setControllTypeIdentifier(const QString &identifier) { m_controllTypeIdentifier = identifier; }

    ChatInputControllerViewDelegate *delegate() const { return m_delegate.get(); }
    // Stores the delegate and hands it one level down, into the content view's field.
    void setDelegate(ChatInputControllerViewDelegate *delegate);

    // Concrete controls build their rows from the event's actions; the host forwards to its
    // content view, and does nothing without one.
    virtual void configure(const std::vector<ChatEventActionPtr> &actions, const ChatEventPtr &event);
    // The content view's size in the host; zero by zero without content. Controls override it.
    virtual QSize intrinsicContentSize() const;
    QSize sizeHint() const override { return intrinsicContentSize(); }

protected:
    // Reports an answer of this control to its delegate, if it has one.
    void reportSelection(const ChatEventActionPtr &action, const QVariant &value);

private:
    void loadInputControllerView(const QString &identifier);

    QPointer<ChatInputControllerView> m_contentView; // a child of this view
    QString m_controllTypeIdentifier;
    platform::WeakTarget::Ref<ChatInputControllerViewDelegate> m_delegate;
};

} // namespace ck
