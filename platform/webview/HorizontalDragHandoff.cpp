#include "platform/webview/HorizontalDragHandoff.h"

#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>
#include <utility>

namespace platform::web {

namespace {
// The engine turns a wheel's angle into pixels by the lines of one notch at this many pixels a line.
constexpr qreal kEnginePixelsPerLine = 20;
} // namespace

HorizontalDragHandoff::HorizontalDragHandoff(QWidget *view, PageKeeps keeps, QWidget *page)
    : QObject(view)
    , m_view(view)
    , m_keeps(keeps)
{
    watch(page ? page : view);
}

HorizontalDragHandoff::~HorizontalDragHandoff() = default;

void HorizontalDragHandoff::watch(QWidget *widget)
{
    // The engine makes (and remakes) the widget that takes its input as pages load; every widget
    // below the view is watched as it is added.
    widget->removeEventFilter(this);
    widget->installEventFilter(this);
    for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        watch(child);
}

bool HorizontalDragHandoff::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            watch(child);
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (m_replaying || widget == m_view)
            return false;
        if (m_keeps == PageKeeps::Scrolling)
            return onMouseWithoutClicks(widget, static_cast<QMouseEvent *>(event));
        return onMouse(widget, static_cast<QMouseEvent *>(event));
    case QEvent::ContextMenu:
        return m_keeps == PageKeeps::Scrolling && widget != m_view;
    case QEvent::Wheel:
        // A page that only scrolls does not zoom under the wheel either.
        return m_keeps == PageKeeps::Scrolling && widget != m_view
            && static_cast<QWheelEvent *>(event)->modifiers().testFlag(Qt::ControlModifier);
    default:
        return false;
    }
}

bool HorizontalDragHandoff::onMouse(QWidget *target, QMouseEvent *event)
{
    const bool leftButton = event->button() == Qt::LeftButton;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (!leftButton || m_gesture != Gesture::None)
            return false;
        m_gesture = Gesture::Undecided;
        m_press.reset(event->clone());
        m_pressTarget = target;
        return true;
    case QEvent::MouseMove: {
        if (m_gesture == Gesture::Parent) {
            sendToParent(*event, event->globalPosition());
            return true;
        }
        if (m_gesture != Gesture::Undecided)
            return false;
        const QPointF moved = event->globalPosition() - m_press->globalPosition();
        if (moved.manhattanLength() < QApplication::startDragDistance())
            return true;
        // By the events' own times: how long the finger was held, however late the events are handled.
        const qint64 heldMs = qint64(event->timestamp() - m_press->timestamp());
        const bool held = heldMs >= QGuiApplication::styleHints()->mousePressAndHoldInterval();
        if (!held && std::abs(moved.x()) > std::abs(moved.y())) {
            m_gesture = Gesture::Parent;
            sendToParent(*m_press, m_press->globalPosition());
            sendToParent(*event, event->globalPosition());
            return true;
        }
        m_gesture = Gesture::Page;
        replayPressTo(target);
        return false;
    }
    case QEvent::MouseButtonRelease: {
        if (!leftButton)
            return false;
        const Gesture gesture = std::exchange(m_gesture, Gesture::None);
        if (gesture == Gesture::Parent) {
            sendToParent(*event, event->globalPosition());
            m_press.reset();
            return true;
        }
        if (gesture == Gesture::Undecided)
            replayPressTo(target);
        m_press.reset();
        return false;
    }
    default:
        return false;
    }
}

bool HorizontalDragHandoff::onMouseWithoutClicks(QWidget *target, QMouseEvent *event)
{
    // Every mouse event is taken here: the page hears none of them.
    const bool leftButton = event->button() == Qt::LeftButton;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (leftButton && m_gesture == Gesture::None) {
            m_gesture = Gesture::Undecided;
            m_press.reset(event->clone());
        }
        return true;
    case QEvent::MouseMove: {
        if (m_gesture == Gesture::Parent)
            sendToParent(*event, event->globalPosition());
        else if (m_gesture == Gesture::Scroll)
            scrollPage(target, *event);
        if (m_gesture != Gesture::Undecided)
            return true;
        const QPointF moved = event->globalPosition() - m_press->globalPosition();
        if (moved.manhattanLength() < QApplication::startDragDistance())
            return true;
        if (std::abs(moved.x()) > std::abs(moved.y())) {
            m_gesture = Gesture::Parent;
            sendToParent(*m_press, m_press->globalPosition());
            sendToParent(*event, event->globalPosition());
        } else {
            m_gesture = Gesture::Scroll;
            m_lastScrollPosition = m_press->globalPosition();
            scrollPage(target, *event);
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!leftButton || !m_press)
            return true;
        const Gesture gesture = std::exchange(m_gesture, Gesture::None);
        // A tap is the parent's: it gets the press and the release.
        if (gesture == Gesture::Undecided)
            sendToParent(*m_press, m_press->globalPosition());
        if (gesture == Gesture::Undecided || gesture == Gesture::Parent)
            sendToParent(*event, event->globalPosition());
        m_press.reset();
        return true;
    }
    default:
        return true;
    }
}

void HorizontalDragHandoff::scrollPage(QWidget *target, const QMouseEvent &event)
{
    // The page moves with the finger, as the wheel moves it: a notch of 120 is the style's wheel
    // lines of the engine's pixels. What is too little for a whole unit of angle waits for the next
    // move.
    const qreal pixelsPerUnit = QGuiApplication::styleHints()->wheelScrollLines() * kEnginePixelsPerLine / 120.0;
    if (pixelsPerUnit <= 0)
        return;
    const qreal moved = event.globalPosition().y() - m_lastScrollPosition.y();
    const int angle = int(moved / pixelsPerUnit);
    if (angle == 0)
        return;
    m_lastScrollPosition.ry() += angle * pixelsPerUnit;
    const QPoint pixels(0, int(std::lround(angle * pixelsPerUnit)));
    QWheelEvent wheel(event.position(), event.globalPosition(), pixels, QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false, Qt::MouseEventSynthesizedByApplication, event.pointingDevice());
    wheel.setTimestamp(event.timestamp());
    QCoreApplication::sendEvent(target, &wheel);
}

void HorizontalDragHandoff::replayPressTo(QWidget *target)
{
    if (!m_press)
        return;
    QWidget *receiver = m_pressTarget ? m_pressTarget.data() : target;
    const QScopedValueRollback<bool> replaying(m_replaying, true);
    std::unique_ptr<QMouseEvent> press(m_press->clone());
    QCoreApplication::sendEvent(receiver, press.get());
}

void HorizontalDragHandoff::sendToParent(const QMouseEvent &event, QPointF globalPosition)
{
    QWidget *parent = m_view->parentWidget();
    if (!parent)
        return;
    const QPointF local = parent->mapFromGlobal(globalPosition);
    const QPointF scene = parent->window()->mapFromGlobal(globalPosition);
    // A second click that turns into a drag is a press to the parent: it drags as the first would.
    const QEvent::Type type = event.type() == QEvent::MouseButtonDblClick ? QEvent::MouseButtonPress : event.type();
    QMouseEvent forwarded(type, local, scene, globalPosition, event.button(), event.buttons(), event.modifiers(),
                          event.pointingDevice());
    forwarded.setTimestamp(event.timestamp());
    QCoreApplication::sendEvent(parent, &forwarded);
}

} // namespace platform::web
