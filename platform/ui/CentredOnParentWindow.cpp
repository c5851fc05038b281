#include "platform/ui/CentredOnParentWindow.h"

#include "platform/ui/XReply.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <optional>

namespace platform {

namespace {

constexpr int kMostPlacingsBack = 3;

// Where the display shows the window's contents. On X the server's answer: the toolkit learns of
// a window manager's placement only later, and until then takes the window to be where it asked.
QPoint shownAt(QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return window->geometry().topLeft();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const XReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, xcb_window_t(window->winId()), root, 0, 0), nullptr));
    return origin ? QPoint(origin->dst_x, origin->dst_y) : window->geometry().topLeft();
}

} // namespace

void CentredOnParentWindow::keep(QWidget *window)
{
    if (!window->findChild<CentredOnParentWindow *>(QString(), Qt::FindDirectChildrenOnly))
        new CentredOnParentWindow(window);
}

CentredOnParentWindow::CentredOnParentWindow(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

bool CentredOnParentWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
            // The widget's show event comes before it has laid itself out for it; its native
            // window's comes after, just before it maps.
            if (!m_watchingNativeWindow && m_window->windowHandle()) {
                m_window->windowHandle()->installEventFilter(this);
                m_watchingNativeWindow = true;
            }
            m_mapping = true;
            m_placedBack = 0;
            break;
        case QEvent::Move:
            if (m_mapping)
                settle();
            break;
        case QEvent::Hide:
            m_mapping = false;
            break;
        default:
            break;
        }
    } else if (watched == m_window->windowHandle()) {
        if (event->type() == QEvent::Show)
            place();
        else if (event->type() == QEvent::Expose && m_mapping)
            settle();
    } else if (watched == m_owner && m_window->isVisible()
               && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        place();
    }
    return false;
}

QWidget *CentredOnParentWindow::owner()
{
    QWidget *parent = m_window->parentWidget();
    QWidget *owner = parent ? parent->window() : nullptr;
    if (owner != m_owner) {
        if (m_owner)
            m_owner->removeEventFilter(this);
        m_owner = owner;
        if (owner)
            owner->installEventFilter(this);
    }
    return owner;
}

std::optional<QRect> CentredOnParentWindow::centred()
{
    QWidget *over = owner();
    if (!over || !over->isVisible())
        return std::nullopt;
    // Contents on contents: the window manager frames both windows alike, and places a window's
    // contents where the window asks for them.
    const QRect area = over->geometry();
    return QRect(QPoint(area.x() + (area.width() - m_window->width()) / 2, area.y() + (area.height() - m_window->height()) / 2),
                 m_window->size());
}

void CentredOnParentWindow::place()
{
    const auto place = centred();
    if (place && m_window->geometry() != *place)
        m_window->setGeometry(*place);
}

void CentredOnParentWindow::settle()
{
    const auto place = centred();
    if (!place) {
        m_mapping = false;
        return;
    }
    if (m_window->geometry() != *place) {
        // The window manager's placement, as the toolkit learnt of it.
        if (m_placedBack++ < kMostPlacingsBack)
            m_window->setGeometry(*place);
        else
            m_mapping = false;
        return;
    }
    if (!m_window->windowHandle() || !m_window->windowHandle()->isExposed())
        return;
    if (shownAt(m_window) == place->topLeft()) {
        m_mapping = false;
    } else if (m_placedBack++ < kMostPlacingsBack) {
        // Placed elsewhere while the toolkit still takes the window to be where it asked: asked
        // again, it goes there whatever the toolkit takes it to be.
        m_window->windowHandle()->setGeometry(*place);
    } else {
        m_mapping = false;
    }
}

} // namespace platform
