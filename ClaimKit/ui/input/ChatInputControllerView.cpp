/*
 * Hosts a concrete input control and is also that control's base class. As a host it loads the
 * control by nib name, fills itself with it and forwards configuration and size queries. Answers
 * do not travel back through the host: setDelegate() also writes the delegate into the control,
 * whose reportSelection() then calls it directly with the control as sender.
 */
#include "ClaimKit/ui/input/ChatInputControllerView.h"

#include "platform/core/FatalError.h"
#include "platform/ui/NibRegistry.h"

#include <QVBoxLayout>

namespace ck {

ChatInputControllerView::ChatInputControllerView(QWidget *parent) : QWidget(parent) {}

ChatInputControllerView::ChatInputControllerView(const QString &controllTypeIdentifier, QWidget *parent)
    : QWidget(parent), m_controllTypeIdentifier(controllTypeIdentifier)
{
    loadInputControllerView(controllTypeIdentifier);
}

void ChatInputControllerView::loadInputControllerView(const QString &identifier)
{
    if (identifier.isEmpty())
        return;
    QWidget *loaded = platform::NibRegistry::instantiate(identifier);
    auto *control = qobject_cast<ChatInputControllerView *>(loaded);
    // Null when nothing was made or when the nib holds another kind of widget; that widget has no
    // parent yet, so it is deleted here.
    if (!control) {
        delete loaded;
        platform::fatalError(QStringLiteral("Failed to instantiate input controller view with controllerIdentifier / nib named ")
                   + identifier);
    }
    m_contentView = control;
    // Pinned to all four edges with no margin.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Adding the control to the layout makes it a child of this host, which from then on owns it.
    layout->addWidget(control);
}

void ChatInputControllerView::setDelegate(ChatInputControllerViewDelegate *delegate)
{
    m_delegate = delegate;
    // One level down only: the content view's field, not its setter.
    if (m_contentView)
        m_contentView->m_delegate = delegate;
}

void ChatInputControllerView::configure(const std::vector<ChatEventActionPtr> &actions, const ChatEventPtr &event)
{
    if (m_contentView)
        m_contentView->configure(actions, event);
}

QSize ChatInputControllerView::intrinsicContentSize() const
{
    return m_contentView ? m_contentView->intrinsicContentSize() : QSize(0, 0);
}

void ChatInputControllerView::reportSelection(const ChatEventActionPtr &action, const QVariant &value)
{
    if (ChatInputControllerViewDelegate *receiver = m_delegate.get())
        receiver->chatInputControllerViewDidSelect(*this, action, value);
}

} // namespace ck
