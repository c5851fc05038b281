#pragma once

#include <QString>

#include <memory>

namespace platform {
class ViewController;
}

namespace svk {

class AppDelegate;
class DeckLaunchPresenter;

// The app put together: runs the launch sequence once for the process and makes its first screen,
// the app's navigation with the card carousel at its root, with the launch's presenter on that
// navigation. Main thread, after the application object exists.
class DeckApp {
public:
    // The launch (first call only) and a new first screen.
    static std::unique_ptr<platform::ViewController> launch();
    // A link with the app's own scheme, as the platform hands it over.
    static bool openUrl(const QString &link);

    static AppDelegate &appDelegate();
    static std::shared_ptr<DeckLaunchPresenter> presenter();
};

} // namespace svk
