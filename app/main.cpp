#include "shell/MainWindow.h"
#include "shell/ScreenshotOnFirstPaint.h"

#include <core/DevelopmentOverrides.h>

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Solvarkin"));
    QApplication::setOrganizationName(QStringLiteral("Solvarkin"));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                  QStringLiteral("Save a PNG of the main window once it has rendered, then quit."),
                                  QStringLiteral("file"));
    parser.addOption(screenshot);
    parser.process(platform::DevelopmentOverrides::consumeArguments(application.arguments()));

    svk::MainWindow window;
    if (parser.isSet(screenshot))
        new svk::ScreenshotOnFirstPaint(&window, parser.value(screenshot), &window);
    window.show();
    return application.exec();
}
