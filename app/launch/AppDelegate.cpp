#include "app/launch/AppDelegate.h"

#include "app/cards/CardStore.h"
#include "app/cards/ReisekortRetriever.h"
#include "app/launch/AppLaunchServices.h"
#include "app/launch/CountryLocator.h"
#include "app/launch/DeepLink.h"
#include "app/launch/LaunchSequence.h"
#include "app/launch/LocationPermission.h"
#include "app/session/SignInGeneration.h"
#include "app/session/SignOut.h"
#include "app/session/StoredPreferences.h"
#include "app/session/TokenController.h"
#include "app/session/TokenStore.h"
#include "app/session/UserManager.h"
#include "app/session/WebSessionEnd.h"
#include "app/shell/NotificationNames.h"
#include "app/tracking/Tracking.h"

#include <platform/dispatch/Dispatch.h>
#include <platform/notifications/NotificationCenter.h>

#include <QGuiApplication>

namespace svk {

AppDelegate::AppDelegate(platform::UserDefaults &defaults)
    : m_defaults(defaults)
{
}

AppDelegate::~AppDelegate()
{
    delete m_countryLocator.data();
    delete m_locationManager.data();
}

void AppDelegate::setPresenter(std::weak_ptr<LaunchPresenter> presenter)
{
    m_presenter = presenter;
    m_sessionEndAlerts.setPresenter(std::move(presenter));
}

void AppDelegate::installTravelCardPrefetch()
{
    TokenController::setAfterRegistration([]() { ReisekortRetriever::create()->alleReisekort(); });
}

bool AppDelegate::didFinishLaunching()
{
    AppLaunchServices services(*this);
    return didFinishLaunching(services);
}

bool AppDelegate::didFinishLaunching(LaunchServices &services)
{
    installTravelCardPrefetch();
    const bool launched = LaunchSequence::run(services, m_defaults);
    // A web session whose end an earlier process owed the back end ends now, whether or not the
    // window is ever activated; so does a session left without its token (below), once the
    // launch's screens are in place to hear of it.
    WebSessionEnd::resumeOwed();
    platform::MainQueue::async(std::weak_ptr<int>(m_alive), [this]() { endSessionLeftWithoutToken(); });
    // A device registration an earlier process could not remove goes, signed in or not (never the
    // present session's).
    TokenController::create()->removeOwedDeviceRegistration();
    return launched;
}

void AppDelegate::observeSessionEndings()
{
    m_sessionEndAlerts.observe();
}

void AppDelegate::emptyClaimsStore()
{
    if (const auto presenter = m_presenter.lock())
        presenter->resetFrameworkDatabase();
}

void AppDelegate::prepareLocationManager()
{
    delete m_countryLocator.data();
    delete m_locationManager.data();
    m_locationManager = new platform::LocationManager;
    m_countryLocator = new CountryLocator(m_locationManager, &QDateTime::currentDateTimeUtc, m_locationManager);
    LocationPermission::request(m_locationManager, m_defaults, m_presenter.lock());
}

bool AppDelegate::handleOpenURL(const QString &link)
{
    StoredPreferences preferences(m_defaults);
    const auto presenter = m_presenter.lock();
    return DeepLink::handleOpenURL(link, CardStore::sharedInstance().cards(), UserManager::sharedInstance().isKnownToBeLoggedIn(),
                                   preferences, presenter.get());
}

bool AppDelegate::openRememberedLink()
{
    StoredPreferences preferences(m_defaults);
    const auto presenter = m_presenter.lock();
    return DeepLink::openRememberedLink(CardStore::sharedInstance().cards(), UserManager::sharedInstance().isKnownToBeLoggedIn(),
                                        preferences, presenter.get());
}

void AppDelegate::applicationDidBecomeActive()
{
    if (m_locationManager)
        m_locationManager->startUpdatingLocation();
    Tracking::sharedInstance().appStarted();
    endSessionLeftWithoutToken();
}

void AppDelegate::endSessionLeftWithoutToken()
{
    // A customer kept while the token is gone finishes the logout; a token the keychain cannot hand
    // out just now is no logout. What the process knows decides at once; else the keychain is read
    // on another thread (it may have lost the token outside the process), and the window never
    // waits for a keyring. A sign-out under way reads the token as none from its first step, and
    // ends the session itself, once.
    if (SignOut::underWay() || StoredPreferences(m_defaults).getUserModel().partref().isEmpty())
        return;
    if (TokenStore::knownTokenState() == TokenStore::State::Absent) {
        finishVanishedSession();
        return;
    }
    ++m_tokenChecks;
    platform::GlobalQueue::async(platform::QueuePriority::UserInitiated, [alive = std::weak_ptr<int>(m_alive), this]() {
        auto state = TokenStore::State::NotKnown;
        TokenStore::getToken(&state);
        platform::MainQueue::async(alive, [this, state]() {
            --m_tokenChecks;
            if (state == TokenStore::State::Absent && !SignOut::underWay()
                && !StoredPreferences(m_defaults).getUserModel().partref().isEmpty())
                finishVanishedSession();
        });
    });
}

void AppDelegate::finishVanishedSession()
{
    // The session ended outside the process: a change of the sign-in state, as a sign-out is.
    SignInGeneration::beginChange();
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(Notification::TOKEN_DELETED_FINISHED));
}

void AppDelegate::applicationDidEnterBackground()
{
    Tracking::sharedInstance().appEnteredBackground();
}

void AppDelegate::applicationWillTerminate()
{
    Tracking::sharedInstance().appTerminated();
}

void AppDelegate::connectApplicationEvents(QGuiApplication &application)
{
    m_applicationEvents = std::make_unique<QObject>();
    QObject::connect(&application, &QGuiApplication::applicationStateChanged, m_applicationEvents.get(),
                     [this](Qt::ApplicationState state) { applicationStateChanged(state); });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, m_applicationEvents.get(),
                     [this]() { applicationWillTerminate(); });
}

void AppDelegate::applicationStateChanged(Qt::ApplicationState state)
{
    const auto away = [](Qt::ApplicationState s) { return s == Qt::ApplicationHidden || s == Qt::ApplicationSuspended; };
    const Qt::ApplicationState previous = m_state;
    m_state = state;
    if (state == previous)
        return;
    if (state == Qt::ApplicationActive) {
        if (away(previous))
            applicationWillEnterForeground();
        applicationDidBecomeActive();
    } else if (state == Qt::ApplicationInactive) {
        applicationWillResignActive();
    } else if (!away(previous)) {
        applicationDidEnterBackground();
    }
}

} // namespace svk
