#include "platform/ui/KeyboardBackOnClose.h"

#include "platform/ui/BringToFront.h"

#include <QEvent>
#include <QGuiApplication>
#include <QString>
#include <QWidget>

namespace platform {

void KeyboardBackOnClose::keep(QWidget *window)
{
    if (!window->findChild<KeyboardBackOnClose *>(QString(), Qt::FindDirectChildrenOnly))
        new KeyboardBackOnClose(window);
}

KeyboardBackOnClose::KeyboardBackOnClose(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

bool KeyboardBackOnClose::eventFilter(QObject *watched, QEvent *event)
{
    // The window is hidden by the app (a spontaneous hide is the desktop's: minimized, another
    // workspace) while it has the keys, as the display last told (the widgets have let go of them
    // already): the display takes them away as it unmaps the window.
    if (watched == m_window && event->type() == QEvent::Hide && !event->spontaneous() && m_window->windowHandle()
        && QGuiApplication::focusWindow() == m_window->windowHandle()) {
        QWidget *parent = m_window->parentWidget();
        QWidget *under = parent ? parent->window() : nullptr;
        if (under && under->isVisible())
            keyWindowOver(under)->activateWindow();
    }
    return false;
}

} // namespace platform
