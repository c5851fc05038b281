#include "platform/ui/KeyboardBackOnClose.h"

#include "platform/ui/BringToFront.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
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
    if (watched != m_window)
        return false;
    if (event->type() == QEvent::Show) {
        m_parent = m_window->parentWidget();
    } else if (event->type() == QEvent::Hide && !event->spontaneous() && m_window->windowHandle()
               && QGuiApplication::focusWindow() == m_window->windowHandle()) {
        // Hidden by the app (a spontaneous hide is the desktop's: minimized, another workspace)
        // while it has the keys, as the display last told (the widgets have let go of them
        // already): the display takes them away as it unmaps the window. They go back once what
        // hid it is done: a window may hide as its parent goes, and what closed it may open
        // another window over the one under it (the settings page from a question's button),
        // which then takes them.
        QMetaObject::invokeMethod(
            qApp,
            [parent = m_parent] {
                QWidget *under = parent ? parent->window() : nullptr;
                if (under && under->isVisible())
                    keyWindowOver(under)->activateWindow();
            },
            Qt::QueuedConnection);
    }
    return false;
}

} // namespace platform
