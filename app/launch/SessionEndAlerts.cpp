#include "app/launch/SessionEndAlerts.h"

#include "app/session/CookieHandler.h"
#include "app/session/CustomerDataStores.h"
#include "app/session/UserManager.h"
#include "app/shell/NotificationNames.h"

#include <platform/dispatch/Dispatch.h>

#include <BuildSettings.h>

namespace svk {

SessionEndAlerts::SessionEndAlerts() = default;

SessionEndAlerts::~SessionEndAlerts()
{
    m_claimsStoreClearing.reset();
    for (const auto &token : m_observers)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
}

void SessionEndAlerts::setPresenter(std::weak_ptr<LaunchPresenter> presenter)
{
    m_shared->presenter = std::move(presenter);
    // The session's failed-logout alert goes through the same screens, queued as their alerts are:
    // the sign-out's "Du er nå logget ut", queued before the page's answer is judged, shows first.
    std::weak_ptr<Shared> shared = m_shared;
    UserManager::setAlertPresenter([shared](const QString &title, const QString &message, const QString &) {
        if (auto state = shared.lock())
            queueAlert(state, title, message);
    });
}

void SessionEndAlerts::observe()
{
    // The session hears "logoutevent" first (a center tells its observers in the order they came):
    // the sign-out's list has run, and asked for every clearing, by the time these screens hear it.
    UserManager::sharedInstance();
    auto &center = platform::NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(QString::fromLatin1(Notification::LOGOUT_EVENT), nullptr,
                                             [this](const platform::Notification &) { onLogoutNotification(); }, this));
    m_observers.push_back(center.addObserver(QString::fromLatin1(Notification::COULD_NOT_RETRIEVE_TOKEN), nullptr,
                                             [this](const platform::Notification &) { onLoginFailed(); }, this));
    // The claims store's entry of the sign-out's list: only these screens can close the framework's.
    m_claimsStoreClearing = CustomerDataStores::install(CustomerDataStores::Store::ClaimsStore,
                                                        [shared = m_shared] { resetFrameworkStore(shared); });
}

QString SessionEndAlerts::loginFailureMessage()
{
    return QStringLiteral("En feil har oppstått under innlogging. Prøv på nytt. Dersom problemet vedvarer, kontakt kundeservice (")
        + QString::fromUtf8(svk::settings::CUSTOMER_CENTER_NUMBER) + QLatin1Char(')');
}

void SessionEndAlerts::onLogoutNotification()
{
    resetApplicationAndDisplayAlert(QString::fromUtf8(LOGGED_OUT_TITLE), std::nullopt,
                                    &SessionEndAlerts::notifyLogoutAlertDisplayed);
}

void SessionEndAlerts::resetFrameworkStore(const std::shared_ptr<Shared> &shared)
{
    // The framework's store is deleted only on the main thread and only once its screens are gone:
    // from the sign-out's thread it would vanish under live screens and a live main context. Its
    // reset takes down the framework's own screens that are still up first, so it does not wait for
    // the dismissal's end: a dismissal already under way (the customer closing the list as the
    // sign-out came) never calls back, and the store would stay for the next customer.
    platform::MainQueue::async([shared]() {
        const auto presenter = shared->presenter.lock();
        if (!presenter)
            return;
        presenter->dismissFrameworkScreens([] {});
        presenter->resetFrameworkDatabase();
    });
}

void SessionEndAlerts::onLoginFailed()
{
    CookieHandler::deleteAllCookies();
    resetApplicationAndDisplayAlert(QString::fromUtf8(LOGIN_FAILED_TITLE), loginFailureMessage(), {});
}

void SessionEndAlerts::resetApplicationAndDisplayAlert(const QString &title, const std::optional<QString> &message,
                                                       std::function<void()> completionHandler)
{
    std::shared_ptr<Shared> shared = m_shared;
    platform::MainQueue::async([shared, title, message, completionHandler]() {
        const auto show = [shared, title, message, completionHandler] {
            queueAlert(shared, title, message);
            if (completionHandler)
                completionHandler();
        };
        const auto presenter = shared->presenter.lock();
        if (!presenter) {
            show();
            return;
        }
        presenter->popToRoot(true);
        // Told once the pages no longer hold the customer who left: their storage's clearing, asked
        // for by the sign-out's list before these screens heard of it, may still run in its page.
        presenter->afterPagesCleared(show);
    });
}

void SessionEndAlerts::displayAlertView(const QString &title, const std::optional<QString> &message)
{
    queueAlert(m_shared, title, message);
}

void SessionEndAlerts::queueAlert(const std::shared_ptr<Shared> &shared, const QString &title,
                                  const std::optional<QString> &message)
{
    platform::MainQueue::async([shared, title, message]() {
        if (const auto presenter = shared->presenter.lock())
            presenter->showAlert(title, message, QString::fromUtf8(CLOSE_BUTTON));
    });
}

void SessionEndAlerts::notifyLogoutAlertDisplayed()
{
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(Notification::LOGOUT_ALERT_DISPLAYED));
}

} // namespace svk
