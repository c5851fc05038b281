#include "TestMain.h"

#include <QCoreApplication>

// The main of engine tests: an event loop for the main queue, and no GUI.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    return testsupport::runTests(argc, argv);
}
