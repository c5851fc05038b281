#include "app/session/UserManager.h"

#include "app/session/CookieHandler.h"
#include "app/session/CustomerDataStores.h"
#include "app/session/DeviceRegistrations.h"
#include "app/session/SignInGeneration.h"
#include "app/session/SignOut.h"
#include "app/session/TokenController.h"
#include "app/session/TokenStore.h"
#include "app/session/WebSessionEnd.h"
#include "app/shell/Logging.h"
#include "app/shell/NotificationNames.h"
#include "app/tracking/Tracking.h"

#include <platform/dispatch/Dispatch.h>

#include <QMutexLocker>

#include <memory>

namespace svk {

namespace {
QMutex alertMutex;
UserManager::Alert &alertPresenter()
{
    static UserManager::Alert presenter;
    return presenter;
}

QString name(const char *notification)
{
    return QString::fromLatin1(notification);
}
} // namespace

UserManager &UserManager::sharedInstance()
{
    static UserManager *instance = new UserManager; // lives for the process
    return *instance;
}

UserManager::UserManager()
    : m_userModel(UserModel::anonymousUser())
{
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    const auto observe = [this, &center](const char *notification, void (UserManager::*handler)()) {
        m_observers.push_back(center.addObserver(name(notification), nullptr,
                                                 [this, handler](const platform::Notification &) { (this->*handler)(); }));
    };
    observe(Notification::LOGOUT_EVENT, &UserManager::userDidLogout);
    observe(Notification::LOGIN_SUCCESS, &UserManager::registerDevice);
    observe(Notification::TOKEN_CREATED, &UserManager::onTokenCreated);
    observe(Notification::TOKEN_DELETED_FINISHED, &UserManager::onTokenDeleted);
    m_observers.push_back(center.addObserver(name(Notification::TOKEN_INVALIDATED), nullptr,
                                             [this](const platform::Notification &notification) {
                                                 const QVariant change = notification.userInfo.value(
                                                     name(Notification::SIGN_IN_KEY));
                                                 onTokenInvalidated(change.isValid()
                                                                        ? std::optional<quint64>(change.toULongLong())
                                                                        : std::nullopt);
                                             }));
}

void UserManager::setAlertPresenter(Alert presenter)
{
    QMutexLocker lock(&alertMutex);
    alertPresenter() = std::move(presenter);
}

void UserManager::setUser(UserModelPtr user)
{
    {
        QMutexLocker lock(&m_mutex);
        m_userModel = user ? std::move(user) : UserModel::anonymousUser();
    }
    platform::NotificationCenter::defaultCenter().post(name(Notification::USER_UPDATED));
}

UserModelPtr UserManager::getUser() const
{
    QMutexLocker lock(&m_mutex);
    return m_userModel;
}

bool UserManager::isLoggedIn() const
{
    return TokenStore::getToken().has_value();
}

bool UserManager::isKnownToBeLoggedIn() const
{
    return TokenStore::knownTokenState() == TokenStore::State::Present;
}

void UserManager::registerDevice()
{
    // A sign-in begun while a sign-out is under way waits for its end: the sign-out's removal, its
    // deletion of the session's items and its clean-up are all of the session it began with.
    SignOut::afterSignOut([] { TokenController::create()->registerDevice(); });
}

void UserManager::unregisterDevice()
{
    // One at a time: while a sign-out is under way, a second "Logg ut" (a click, the login card's
    // link) begins nothing; it ends the session once, as it began.
    if (!SignOut::begin())
        return;
    // Noted before the first request: an app that ends before the sign-out has reached the keychain
    // and the back end (its window closed while the keychain waits, a kill) leaves the next start
    // to finish it, signed out, and to remove the registration of the device the session's
    // requests went by (known without asking the keychain); the removal's answer settles it. Both
    // notes go to disk in one durable write: a process that dies at any instant leaves neither
    // (still signed in, nothing owed) or both.
    DeviceRegistrations::signOutBegins();
    SignOut::takeWebSession();
    TokenController::create()->unregisterDevice();
}

void UserManager::onTokenCreated()
{
    CookieHandler::setLoggedInCookie(true);
}

void UserManager::onTokenInvalidated(std::optional<quint64> change)
{
    // The session ends as a sign-out does: its registration's removal owed (noted with the deletion
    // of the session's items, durably, before either is carried out), and sent once signed out, so
    // that the back end keeps no registration of it whoever ended it. A change begun for an earlier
    // state (the deck's) ends only that state: once a sign-in has begun since, nothing of it is
    // carried out, and the notes and the deletion are one step that the sign-in's writes never come
    // between. A sign-out under way ends the session itself, once: its "logoutevent" is the one.
    if (SignOut::underWay())
        return;
    const quint64 ending = change ? *change : SignInGeneration::beginChange();
    if (!TokenStore::deleteToken(ending, [] { DeviceRegistrations::signOutBegins(); }))
        return;
    // A sign-in that has stored its token since: the clean-up would take its customer.
    if (!SignInGeneration::isLatest(ending) && TokenStore::knownTokenState() == TokenStore::State::Present)
        return;
    platform::NotificationCenter::defaultCenter().post(name(Notification::LOGOUT_EVENT));
    TokenController::create()->removeOwedDeviceRegistration();
}

void UserManager::userDidLogout()
{
    // Every store of the customer's data first, the stored customer among them: whoever hears of the
    // user's change finds the customer gone everywhere.
    CustomerDataStores::clearAtSignOut();
    setUser(UserModel::anonymousUser());
    Tracking::sharedInstance().trackLogout(LogoutEvent::LOGOUT);
    CookieHandler::setLoggedInCookie(false);
}

void UserManager::onTokenDeleted()
{
    // The token is gone: the device's part of the sign-out ends now, whatever the logout page
    // answers, or however long it takes (an app closed meanwhile would keep the customer on disk).
    // Ending the web session at the back end is owed from here until the page answers
    // (WebSessionEnd): the customer's sign-out took the session's cookies as it began (a sign-in
    // that waits for it has put its own in the jar since), a session that ended outside the process
    // takes them now, before the list empties the jar. The customer hears once when its first
    // answer does not end it. The page is under way before "logoutevent" is heard, and its answer is
    // judged only once that post has returned: the customer is told of the sign-out first ("Du er
    // nå logget ut" is queued in the post). The sign-out ends right after that post: the sign-ins
    // that waited for it go then.
    struct FirstAnswer {
        QMutex mutex;
        bool posted = false;
        std::function<void()> judge; // the answer, waiting for the post
    };
    const auto first = std::make_shared<FirstAnswer>();
    const std::optional<SignOut::Begun> signOut = SignOut::current();
    const WebSessionEnd::Taken webSession = signOut ? signOut->webSession : WebSessionEnd::take();
    WebSessionEnd::send(webSession, [this, first](auto data, auto response, auto error) {
        std::function<void()> judge = [this, data, response, error] { logoutRequestHandler(data, response, error); };
        {
            QMutexLocker lock(&first->mutex);
            if (!first->posted) {
                first->judge = std::move(judge);
                return;
            }
        }
        judge();
    });
    platform::NotificationCenter::defaultCenter().post(name(Notification::LOGOUT_EVENT));
    std::function<void()> judge;
    {
        QMutexLocker lock(&first->mutex);
        first->posted = true;
        judge = std::move(first->judge);
    }
    SignOut::end();
    if (judge)
        judge();
}

void UserManager::logoutRequestHandler(std::optional<QByteArray>, std::optional<platform::HttpResponse> response,
                                       std::optional<platform::NetError>)
{
    if (response && response->statusCode == 200)
        return;
    platform::MainQueue::async([]() {
        logError(QStringLiteral("AN ERROR OCCURRED WITH LOGGING OUT"), "logoutRequestHandler(_:response:error:)");
        Alert presenter;
        {
            QMutexLocker lock(&alertMutex);
            presenter = alertPresenter();
        }
        if (presenter)
            presenter(QStringLiteral("En feil har oppstått under utlogging"), QStringLiteral("Vennligst prøv på nytt"),
                      QStringLiteral("Lukk"));
    });
}

} // namespace svk
