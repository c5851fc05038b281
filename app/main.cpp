#include "ClaimKit/capture/PhotoLibraryLink.h"
#include "app/cache/CacheManager.h"
#include "app/deck/DeckApp.h"
#include "app/demo/ScreenRegistry.h"
#include "app/session/KeychainManager.h"
#include "app/session/TrackedUserManager.h"
#include "app/window/AppSettingsWindow.h"
#include "app/window/MainWindow.h"
#include "app/window/PlatformSettings.h"
#include "app/window/ScreenshotOnFirstPaint.h"

#include <platform/core/SingleInstance.h>
#include <platform/core/TerminationSignals.h>
#include <platform/defaults/UserDefaults.h>
#include <platform/net/NetworkShutdown.h>
#include <platform/ui/BringToFront.h>
#include <platform/ui/ViewController.h>
#include <platform/web/LoopbackBridge.h>
#include <platform/web/NetForwarder.h>
#include <platform/webview/WebEngineSetup.h>
#include <platform/webview/WebEngineStart.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QPointer>
#include <QScopeGuard>
#include <QStandardPaths>

#include <cstdio>
#include <optional>

#include <sys/stat.h>

int main(int argc, char *argv[])
{
    // A desktop's logout or a kill at any moment of the start ends the app as its own quit does.
    platform::catchTerminationSignals();
    umask(077); // every file the app and the libraries it loads create is the user's alone
    // A demo screen keeps its data (user defaults, keychain items, caches) apart from the app's.
    bool demoScreen = false;
    for (int i = 1; i < argc; ++i)
        demoScreen = demoScreen || qstrcmp(argv[i], "--screen") == 0 || qstrncmp(argv[i], "--screen=", 9) == 0;
    QCoreApplication::setApplicationName(demoScreen ? QStringLiteral("Solvarkin-demo") : QStringLiteral("Solvarkin"));
    QCoreApplication::setOrganizationName(QStringLiteral("Solvarkin"));

    // The engine's links that run upward, made before anything else: usage tracking reads the
    // session's customer, and the response cache drops customer data when the customer logs out.
    svk::TrackedUserManager::install();
    svk::CacheManager::clearKundedataOnLogout();

    // Development settings are read before anything connects; the web engine is prepared (its
    // loopback bridge started) before the application object exists.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    arguments = svk::PlatformSettings::apply(arguments);

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                  QStringLiteral("Save a PNG of the main window once it has rendered, then quit."),
                                  QStringLiteral("file"));
    parser.addOption(screenshot);
    QCommandLineOption screen(QStringLiteral("screen"),
                              QStringLiteral("Open the named screen with demo data instead of the first screen; "
                                             "\"list\" prints the names."),
                              QStringLiteral("name"));
    parser.addOption(screen);
    parser.addPositionalArgument(QStringLiteral("link"),
                                 QStringLiteral("Links with the app's own scheme to open after the launch."), QStringLiteral("[link...]"));

    // Help and a wrong option are answered here, before anything of the app's starts, and end
    // with main's return.
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(parser.errorText()));
        return 1;
    }
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        // Without an application object the parser names no program in its usage line.
        const QString help = parser.helpText().replace(QLatin1String("<executable_name>"), arguments.constFirst());
        std::fputs(qPrintable(help), stdout);
        return 0;
    }

    // One copy of the app per user (per runtime folder), as on a phone: a later start hands its
    // links to the copy that runs and ends before it touches anything of the app's (keychain, user
    // defaults, the bridge's files). A demo screen keeps apart.
    platform::SingleInstance instance(QCoreApplication::applicationName());
    bool firstInstance = false;
    if (!demoScreen) {
        // A picture is of a window of its own: it hands nothing over.
        const auto handOver =
            parser.isSet(screenshot) ? std::nullopt : std::optional<QStringList>(parser.positionalArguments());
        switch (instance.claim(handOver)) {
        case platform::SingleInstance::Claim::First:
            firstInstance = true;
            break;
        case platform::SingleInstance::Claim::Alone:
            break;
        case platform::SingleInstance::Claim::HandedOver:
            return 0;
        case platform::SingleInstance::Claim::Running:
            std::fprintf(stderr, "solvarkin: the app runs already; end it to take a picture of its window\n");
            return 1;
        case platform::SingleInstance::Claim::NoAnswer:
            if (platform::terminationSignalled())
                return 0;
            std::fprintf(stderr, "solvarkin: the app that runs did not take the links\n");
            return 1;
        }
    }

    QString bridgeError;
    const auto bridge = platform::web::prepareWebEngine(
        svk::PlatformSettings::webEngine(),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/bridge"),
        std::make_shared<platform::web::NetForwarder>(), &bridgeError);
    if (!bridge)
        std::fprintf(stderr, "solvarkin: web pages cannot load: %s\n", qPrintable(bridgeError));

    QApplication application(argc, argv);
    // The network ends when main does, after the window and before the application object: its
    // open requests (page loads, the framework's requests) end with a cancellation while the
    // queues that take their completions still run. Left to the exit handlers, it would end after
    // the global queues' pool had gone.
    const auto endNetwork = qScopeGuard([] { platform::shutDownNetwork(); });
    // A desktop's logout or a kill ends the app as its own quit does (one during the start, once the
    // event loop runs): the application's end is tracked and the network ends as above.
    platform::quitOnTerminationSignals();
    // A claim's archive steps read the photos its camera steps saved from the device's library,
    // whose folder is named after the application named above.
    ck::PhotoLibraryLink::installDeviceLibrary();

    const svk::ScreenRegistry &screens = svk::ScreenRegistry::shared();
    if (parser.value(screen) == QLatin1String("list")) {
        for (const QString &name : screens.names())
            std::printf("%-16s %s\n", qPrintable(name), qPrintable(screens.description(name)));
        return 0;
    }
    // The app's web engine starts first, so that it comes up while the app launches and builds
    // its window (a demo screen may show no page at all). Its start waits for the engine's helper
    // processes; the keychain connects meanwhile, for the launch's first read.
    if (!parser.isSet(screen)) {
        svk::KeychainManager::prepare();
        if (bridge)
            platform::web::startWebEngine();
    }

    svk::MainWindow window;
    // The app-settings address (the framework's "Instillinger") opens the app's own settings page,
    // where the customer gives or takes away the location permission the launch asked for.
    svk::AppSettingsWindow::install(platform::UserDefaults::standard(), &window);
    if (parser.isSet(screen)) {
        auto controller = screens.make(parser.value(screen));
        if (!controller) {
            std::fprintf(stderr, "solvarkin: no screen named \"%s\"; --screen list prints the names\n",
                         qPrintable(parser.value(screen)));
            return 2;
        }
        window.setRootViewController(std::move(controller));
    } else {
        // The app itself: the launch, then the card carousel as the first screen.
        window.setRootViewController(svk::DeckApp::launch());
        for (const QString &link : parser.positionalArguments())
            svk::DeckApp::openUrl(link);
        // A later start's links arrive while the app runs: the app comes to the front, with the
        // question or settings page that is open over its window still over it, and takes them as
        // it takes those it was started with (none once its window has gone at the end).
        if (firstInstance) {
            instance.listen([shown = QPointer<svk::MainWindow>(&window)](const QStringList &links) {
                if (!shown)
                    return;
                platform::bringToFront(shown);
                for (const QString &link : links)
                    svk::DeckApp::openUrl(link);
            });
        }
    }
    if (parser.isSet(screenshot))
        new svk::ScreenshotOnFirstPaint(&window, parser.value(screenshot), &window);
    window.show();
    const int code = application.exec();
    // The loopback bridge ends before the network (endNetwork, above): the page requests it
    // handles fail or have their loads cancelled while the loading system still runs, its workers
    // are joined, and nothing serves a request once main has returned.
    if (bridge)
        bridge->stop();
    return code;
}
