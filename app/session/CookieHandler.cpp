/*
 * Writes the app's own cookies through one helper that fixes domain and path, and empties the same
 * shared store at logout.
 */
#include "app/session/CookieHandler.h"

#include "app/session/CurrentDevice.h"
#include "app/session/SignOut.h"
#include "app/shell/Constants.h"

#include <platform/net/CookieStore.h>
#include <platform/net/HttpCookie.h>

namespace svk {

namespace {
void setCookie(const QString &name, const QString &value)
{
    platform::HttpCookie cookie;
    cookie.name = name;
    cookie.value = value;
    cookie.domain = Constants::WEB_HOST();
    cookie.path = QStringLiteral("/");
    // With no web host configured there is no domain to set, so the cookie is dropped silently.
    if (cookie.domain.isEmpty())
        return;
    platform::CookieStore::shared().setCookie(cookie);
}
} // namespace

void CookieHandler::deleteAllCookies()
{
    // A sign-in that waits for the sign-out under way keeps what its web login put in the jar.
    platform::CookieStore &store = platform::CookieStore::shared();
    // No list from the sign-out means the whole jar, while an empty list deletes nothing. value_or
    // returns a list of its own, so deleting does not disturb the loop.
    for (const platform::HttpCookie &cookie : SignOut::cookiesToDelete().value_or(store.cookies()))
        store.deleteCookie(cookie);
}

void CookieHandler::setOSVersionInCookie()
{
    setCookie(QStringLiteral("dudidevuzu.duzeru"), QStringLiteral("iOS-") + CurrentDevice::getDeviceVersion());
}

void CookieHandler::setLoggedInCookie(bool loggedIn)
{
    setCookie(QStringLiteral("isLoggedIn"), loggedIn ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace svk
