/*
 * Carries out the launch steps by passing each one on to the part that owns it, with no state
 * beyond a reference to the delegate. Session-end observing, the claims store and the location
 * manager go back to that delegate; the other steps go to process-wide instances, static functions
 * or objects made for the one call. AppDelegate::didFinishLaunching builds it on the stack for a
 * single LaunchSequence run, so the delegate outlives it.
 */
#include "app/launch/AppLaunchServices.h"

#include "app/cache/CacheManager.h"
#include "app/cache/DatabaseMigrator.h"
#include "app/cache/UrlCacheStorageRule.h"
#include "app/cache/UrlProtocol.h"
#include "app/cards/CardStoreFactory.h"
#include "app/launch/AppDelegate.h"
#include "app/session/CookieHandler.h"
#include "app/session/CustomerDataStores.h"
#include "app/session/TokenStore.h"
#include "app/session/UserManager.h"

#include <platform/net/AnswerLimits.h>
#include <platform/net/UrlCache.h>
#include <platform/net/UrlSession.h>

namespace svk {

AppLaunchServices::AppLaunchServices(AppDelegate &delegate)
    : m_delegate(delegate)
{
}

void AppLaunchServices::configureSharedSession(double requestTimeout, double resourceTimeout)
{
    const auto session = platform::UrlSession::shared();
    // A local copy: the edits below reach the session only through setConfiguration, and whatever
    // neither the timeouts nor the page limits touch keeps its present value.
    platform::UrlSessionConfiguration configuration = session->configuration();
    configuration.timeoutIntervalForRequest = requestTimeout;
    configuration.timeoutIntervalForResource = resourceTimeout;
    platform::AnswerLimits::forKind(platform::AnswerLimits::Kind::Page).applyTo(configuration);
    session->setConfiguration(configuration);
}

void AppLaunchServices::installSharedUrlCache(qint64 memoryCapacity, qint64 diskCapacity)
{
    platform::UrlCache::setShared(
        std::make_shared<platform::UrlCache>(memoryCapacity, diskCapacity, QString(), UrlCacheStorageRule::policyFor));
}

void AppLaunchServices::registerUrlProtocol()
{
    platform::UrlProtocol::registerClass<svk::UrlProtocol>();
}

void AppLaunchServices::observeSessionEndings()
{
    m_delegate.observeSessionEndings();
}

void AppLaunchServices::emptyClaimsStore()
{
    m_delegate.emptyClaimsStore();
}

void AppLaunchServices::deleteSignedInDeckFile()
{
    CardStoreFactory::create()->deleteSignedInDeckFileLeftBehind();
}

void AppLaunchServices::finishSignOutClearing()
{
    // The deck file's owner, the card store, is made after the launch, with the first screen: the
    // launch clears that file for it meanwhile.
    const CustomerDataStores::Installation deckFile = CustomerDataStores::install(
        CustomerDataStores::Store::DeckFile, [] { CardStoreFactory::create()->deleteSignedInDeckFileLeftBehind(); });
    // The named installation lives until this function returns, so it is still held while the
    // stores are cleared; an unnamed result would be destroyed before this call.
    CustomerDataStores::clearAtSignOut();
}

std::optional<QString> AppLaunchServices::token(TokenStore::State *state)
{
    // The empty optional alone does not tell a missing token from one the keychain cannot hand out
    // just now; the state does, for a caller that passes a pointer.
    return TokenStore::getToken(state);
}

void AppLaunchServices::unregisterDevice()
{
    UserManager::sharedInstance().unregisterDevice();
}

void AppLaunchServices::migrateDatabase()
{
    DatabaseMigrator().migrate();
}

void AppLaunchServices::deleteOldPublicData()
{
    CacheManager::sharedInstance().deleteOldPublicData();
}

void AppLaunchServices::restoreUser(const UserModel &user)
{
    // The user manager gets a shared, immutable copy, so the caller's model need not outlive the
    // call.
    UserManager::sharedInstance().setUser(std::make_shared<const UserModel>(user));
}

bool AppLaunchServices::isLoggedIn()
{
    return UserManager::sharedInstance().isLoggedIn();
}

void AppLaunchServices::setLoggedInCookie(bool loggedIn)
{
    CookieHandler::setLoggedInCookie(loggedIn);
}

void AppLaunchServices::setOSVersionInCookie()
{
    CookieHandler::setOSVersionInCookie();
}

void AppLaunchServices::prepareLocationManager()
{
    m_delegate.prepareLocationManager();
}

} // namespace svk
