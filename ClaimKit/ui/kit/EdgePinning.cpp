/*
 * Keeps a widget at its parent's size with an event filter that is itself a child object of the
 * pinned widget, and so is deleted with it.
 */
#include "ClaimKit/ui/kit/EdgePinning.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace ck {

namespace {

// Lives as a child of the pinned view and follows its parent's size.
class EdgePin final : public QObject {
public:
    explicit EdgePin(QWidget *child) : QObject(child), m_child(child)
    {
        setObjectName(QStringLiteral("edgePin"));
        if (QWidget *parent = child->parentWidget()) {
            parent->installEventFilter(this);
            child->setGeometry(parent->rect());
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The parent is looked up at each event, so a former parent's resize no longer moves the
        // child.
        if (event->type() == QEvent::Resize && m_child && watched == m_child->parentWidget())
            m_child->setGeometry(static_cast<QWidget *>(watched)->rect());
        return false;
    }

private:
    QPointer<QWidget> m_child;
};

} // namespace

void pinToEdges(QWidget *child)
{
    // The pin's object name marks a widget as pinned; a second call adds no second filter.
    if (child->findChild<QObject *>(QStringLiteral("edgePin"), Qt::FindDirectChildrenOnly))
        return;
    new EdgePin(child);
}

} // namespace ck
