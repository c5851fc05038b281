/*
 * Swaps one content view in and out of a host widget and forwards measuring and configuring to it.
 * Loading comes first: configure and calculatedHeight end the process on an empty host, while
 * showsContent and prepareForReuse accept one.
 */
#include "ClaimKit/ui/chat/GenericMessageContentView.h"

#include "ClaimKit/ui/registry/ChatScreenRegistry.h"
#include "platform/core/FatalError.h"

#include <QVBoxLayout>

namespace ck {

GenericMessageContentView::GenericMessageContentView(QWidget *parent) : QWidget(parent) {}

void GenericMessageContentView::loadContentViewFrom(const QString &contentIdentifier)
{
    GenericMessageContentView *contentView = ChatScreenRegistry::shared().makeContentView(contentIdentifier);
    if (!contentView)
        platform::fatalError(QStringLiteral("Failed to instantiate contentView from contentIdentifer / nib named ")
                             + contentIdentifier);
    // The old view must go before the new pointer is stored, or prepareForReuse would drop the
    // view just made.
    if (m_contentView)
        prepareForReuse();
    m_contentView = contentView;
    contentView->setDelegate(m_delegate);
    contentView->setGeometry(rect());
    // The layout from the first load is kept for later ones, since a widget can hold only one.
    auto *edges = qobject_cast<QVBoxLayout *>(layout());
    if (!edges) {
        edges = new QVBoxLayout(this);
        edges->setContentsMargins(0, 0, 0, 0);
    }
    edges->addWidget(contentView);
}

void GenericMessageContentView::configure(const ChatEventPtr &event, const EmbedableContentPtr &content, bool animated)
{
    loadedContentView("configure")->configure(event, content, animated);
}

qreal GenericMessageContentView::calculatedHeight(const ChatEventPtr &event, const EmbedableContentPtr &content,
                                                  qreal constrainedWidth)
{
    return loadedContentView("calculatedHeight")->calculatedHeight(event, content, constrainedWidth);
}

void GenericMessageContentView::prepareForReuse()
{
    if (!m_contentView)
        return;
    GenericMessageContentView *removed = m_contentView;
    m_contentView = nullptr;
    removed->hide();
    removed->setParent(nullptr);
    // Unparenting has already taken the view out of the host's layout; deferring the deletion lets
    // a call still running inside it return first.
    removed->deleteLater();
}

bool GenericMessageContentView::showsContent() const
{
    // An empty host answers true, so only a loaded view can hold the content back.
    return m_contentView ? m_contentView->showsContent() : true;
}

GenericMessageContentView *GenericMessageContentView::loadedContentView(const char *operation) const
{
    if (!m_contentView)
        platform::fatalError(QStringLiteral("No content view loaded to ") + QLatin1String(operation));
    return m_contentView;
}

} // namespace ck
