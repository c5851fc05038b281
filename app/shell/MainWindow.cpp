/*
 * Sets up the app's main window with its title.
 */
#include "app/shell/MainWindow.h"

namespace svk {

MainWindow::MainWindow(QWidget *parent)
    : platform::Window(parent)
{
    setWindowTitle(QStringLiteral("Solvarkin"));
}

} // namespace svk
