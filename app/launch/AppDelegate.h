#pragma once

#include "app/launch/LaunchPresenter.h"
#include "app/launch/LaunchServices.h"
#include "app/launch/SessionEndAlerts.h"

#include <platform/defaults/UserDefaults.h>
#include <platform/location/LocationManager.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QGuiApplication;

namespace svk {

class CountryLocator;

// The app's answers to the platform: the launch, the application's activity events, links opened
// with the app's own scheme, and the end of a session. The window installs its presenter before
// the launch; the screens that the presenter opens are the window's. Main thread.
class AppDelegate {
public:
    explicit AppDelegate(platform::UserDefaults &defaults = platform::UserDefaults::standard());
    ~AppDelegate();
    AppDelegate(const AppDelegate &) = delete;
    AppDelegate &operator=(const AppDelegate &) = delete;

    void setPresenter(std::weak_ptr<LaunchPresenter> presenter);

    // The launch sequence over the app's own services (or others), and the engine's hooks: the
    // travel-card prefetch after each new session token. Always true.
    bool didFinishLaunching();
    bool didFinishLaunching(LaunchServices &services);

    // Launch steps that belong to the delegate. The claims store is the framework's: only the
    // screens reach it (the presenter's reset; none without a presenter).
    void observeSessionEndings();
    void emptyClaimsStore();
    void prepareLocationManager();

    platform::LocationManager *locationManager() const { return m_locationManager; }
    SessionEndAlerts &sessionEndAlerts() { return m_sessionEndAlerts; }

    // A link with the app's own scheme (always true); the carousel's remembered-link check.
    bool handleOpenURL(const QString &link);
    bool openRememberedLink();

    void applicationWillResignActive() {}
    void applicationDidEnterBackground();
    void applicationWillEnterForeground() {}
    // Starts the location updates, reports the start, and ends a session whose token vanished while
    // the app was away (no token, but a stored customer reference): "tokendeletedfinished", at once
    // when the process knows the token is gone, else once a read on another thread finds none.
    void applicationDidBecomeActive();
    // Whether an activation's read of the token is still under way.
    bool checkingToken() const { return m_tokenChecks > 0; }
    void applicationWillTerminate();
    // The Qt application's state changes and its end, as the activity events above: active is an
    // activation, hidden or suspended the background, inactive alone reports nothing.
    void connectApplicationEvents(QGuiApplication &application);
    void applicationStateChanged(Qt::ApplicationState state);

    // After each accepted device registration: the travel cards for the pages.
    static void installTravelCardPrefetch();

private:
    // A customer stored while the token is gone (a session ended outside the process, or a sign-out
    // the app did not see to its end): "tokendeletedfinished", which ends it. At the launch and at
    // every activation.
    void endSessionLeftWithoutToken();
    void finishVanishedSession();

    platform::UserDefaults &m_defaults;
    std::weak_ptr<LaunchPresenter> m_presenter;
    SessionEndAlerts m_sessionEndAlerts;
    QPointer<platform::LocationManager> m_locationManager;
    QPointer<CountryLocator> m_countryLocator;
    Qt::ApplicationState m_state = Qt::ApplicationInactive;
    std::unique_ptr<QObject> m_applicationEvents; // the connections' context: they end with the delegate
    int m_tokenChecks = 0; // main thread
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // what runs later on the main thread ends with the delegate
};

} // namespace svk
