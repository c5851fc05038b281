#pragma once

#include "ClaimKit/chat/ChatEvent.h"
#include "ClaimKit/chat/EmbedableContent.h"

#include <QPointer>
#include <QWidget>

namespace ck {

class GenericMessageContentViewDelegate;

// The host of an event's content view and the base of every content view. A hosting cell holds a
// plain one and has it load, for each event, the view that the event's content identifier names;
// the loaded view then measures and shows the event.
class GenericMessageContentView : public QWidget {
    Q_OBJECT
public:
    explicit GenericMessageContentView(QWidget *parent = nullptr);

    // Not owned: the hosting cell, which owns this view.
    virtual GenericMessageContentViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(GenericMessageContentViewDelegate *delegate) { m_delegate = delegate; }

    // Loads the content view registered as `contentIdentifier` (ChatScreenRegistry) into this host,
    // filling it edge to edge; the loaded view gets the host's delegate as it is now. A name that
    // is not registered ends the process.
    void loadContentViewFrom(const QString &contentIdentifier);
    GenericMessageContentView *contentView() const { return m_contentView; }

    // On the host: handed to the loaded content view, which must be there. Content views override.
    virtual void configure(const ChatEventPtr &event, const EmbedableContentPtr &content, bool animated);
    virtual qreal calculatedHeight(const ChatEventPtr &event, const EmbedableContentPtr &content, qreal constrainedWidth);
    // Drops the loaded content view; the delegate stays.
    virtual void prepareForReuse();
    // Whether the view shows anything yet. On the host: whether the loaded content view does. A
    // view that types its lines in shows nothing (not even its bubble) before the first line.
    virtual bool showsContent() const;

private:
    GenericMessageContentView *loadedContentView(const char *operation) const;

    QPointer<GenericMessageContentView> m_contentView;
    GenericMessageContentViewDelegate *m_delegate = nullptr;
};

} // namespace ck
