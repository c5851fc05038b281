#include "app/window/MainWindow.h"

#include <QQuickWidget>

namespace svk {

MainWindow::MainWindow(QWidget *parent)
    : platform::Window(parent)
{
    setWindowTitle(QStringLiteral("Solvarkin"));
    // A window takes the kind of native surface its contents need as it is made: a plain one while
    // every widget in it draws itself, one Qt Quick's scene graph draws into once a widget of that
    // kind is in it, which each web page's view is. Given the first page of a window made without
    // one (a signed-in start that shows the stand-in, the cards' pages made only as they come), the
    // toolkit destroys the native window and makes another: a new window to the display, placed
    // anew by a window manager, unmaximised, without the keys, with the alerts opened over the old
    // one left under it. This hidden one is in it from the start and never shows: the window is
    // made once, with the surface its pages draw on (a plain one where they draw with the software
    // scene graph, as this one does then).
    auto *pagesSurface = new QQuickWidget(this);
    pagesSurface->setObjectName(QStringLiteral("pagesSurface"));
    pagesSurface->hide();
}

} // namespace svk
