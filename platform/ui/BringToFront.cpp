#include "platform/ui/BringToFront.h"

#include <QList>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// A window that `owner` owns and shows: a window of its own, a dialog, an alert's box (a sheet).
// Menus and tooltips close as the app loses the focus and are left alone.
bool shownOver(const QWidget *widget, const QWidget *owner)
{
    const Qt::WindowType type = widget->windowType();
    return widget->isWindow() && widget->isVisible() && type != Qt::Popup && type != Qt::ToolTip
           && widget->parentWidget() && widget->parentWidget()->window() == owner;
}

// `window`, then the windows shown over it, each followed by those shown over it, from the bottom
// up: within each window's, the modal ones last.
void appendFromTheBottomUp(QWidget *window, std::vector<QWidget *> &windows)
{
    windows.push_back(window);
    QList<QWidget *> over;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (shownOver(widget, window))
            over.append(widget);
    }
    std::stable_partition(over.begin(), over.end(), [](const QWidget *widget) { return !widget->isModal(); });
    for (QWidget *widget : over)
        appendFromTheBottomUp(widget, windows);
}

} // namespace

void bringToFront(QWidget *window)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    std::vector<QWidget *> windows;
    appendFromTheBottomUp(window, windows);
    for (QWidget *shown : windows)
        shown->raise();
    windows.back()->activateWindow();
}

QWidget *keyWindowOver(QWidget *window)
{
    std::vector<QWidget *> windows;
    appendFromTheBottomUp(window, windows);
    // The window under a modal one takes no input: the one on top takes the keys.
    return windows.back();
}

} // namespace platform
