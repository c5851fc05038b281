/*
 * Passes the keys on from a window that a modal one blocks. An event filter on the application
 * keeps the list of blocked windows, and each change of the focus window is checked against it.
 */
#include "platform/ui/KeyboardToTheModalWindow.h"

#include "platform/ui/BringToFront.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace platform {

void KeyboardToTheModalWindow::keep()
{
    if (!qApp->findChild<KeyboardToTheModalWindow *>(QString(), Qt::FindDirectChildrenOnly))
        new KeyboardToTheModalWindow;
}

KeyboardToTheModalWindow::KeyboardToTheModalWindow() : QObject(qApp)
{
    qApp->installEventFilter(this);
    // Queued: the toolkit finishes making the blocked window the active one first.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &KeyboardToTheModalWindow::focusWindowChanged,
            Qt::QueuedConnection);
}

bool KeyboardToTheModalWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only window objects are let through, which makes the cast below valid.
    if ((event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked) && watched->isWindowType()) {
        auto *window = static_cast<QWindow *>(watched);
        // Removing the window first keeps it from being listed twice, and entries of destroyed
        // windows go in the same pass.
        m_blocked.removeIf([window](const QPointer<QWindow> &known) { return !known || known == window; });
        if (event->type() == QEvent::WindowBlocked)
            m_blocked.append(window);
    }
    return false;
}

bool KeyboardToTheModalWindow::blocked(QWindow *window) const
{
    // The null check matters: an entry whose window was destroyed reads as null and would match a
    // null argument.
    return window && m_blocked.contains(window);
}

void KeyboardToTheModalWindow::focusWindowChanged(QWindow *)
{
    // The window that has the keys now, not the one the (queued) change named.
    QWindow *focused = QGuiApplication::focusWindow();
    QWidget *modal = QApplication::activeModalWidget();
    if (!blocked(focused) || !modal)
        return;
    keyWindowOver(modal)->activateWindow();
}

} // namespace platform
