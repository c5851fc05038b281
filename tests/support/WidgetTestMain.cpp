#include "TestMain.h"

#include <QApplication>

// The main of widget and web-view tests; everything runs offscreen (scripts/test).
int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // before the application, for WebEngine
    QApplication application(argc, argv);
    return testsupport::runTests(argc, argv);
}
