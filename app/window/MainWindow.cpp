#include "app/window/MainWindow.h"

namespace svk {

MainWindow::MainWindow(QWidget *parent)
    : platform::Window(parent)
{
    setWindowTitle(QStringLiteral("Solvarkin"));
}

} // namespace svk
