#include "app/window/MainWindow.h"

namespace svk {

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Solvarkin"));
    resize(kWidth, kHeight);
    setAutoFillBackground(true);
}

} // namespace svk
