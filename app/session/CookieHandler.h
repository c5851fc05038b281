#pragma once

namespace svk {

// The two cookies the app itself puts into the shared cookie store for the web host
// ("dudidevuzu.duzeru" with the platform and system version, "isLoggedIn"), and the emptying of
// that store at logout (every cookie, but those a sign-in waiting for the sign-out under way has
// put there: SignOut::cookiesToDelete()). Session cookies, path "/", the web host as domain.
class CookieHandler {
public:
    static void deleteAllCookies();
    static void setOSVersionInCookie();
    static void setLoggedInCookie(bool loggedIn);
};

} // namespace svk
