#include "app/session/SignOut.h"

#include "app/session/DeviceRegistrations.h"
#include "app/shell/Constants.h"

#include <platform/net/CookieStore.h>

#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

#include <algorithm>
#include <utility>
#include <vector>

namespace svk {

namespace {
struct SignOutState {
    QMutex mutex;
    std::optional<SignOut::Begun> underWay;
    std::vector<std::function<void()>> waiting; // the sign-ins begun while it was under way
};

SignOutState &signOutState()
{
    static SignOutState *instance = new SignOutState; // lives for the process
    return *instance;
}
} // namespace

bool SignOut::begin()
{
    QMutexLocker lock(&signOutState().mutex);
    if (signOutState().underWay)
        return false;
    // Taken under the lock: a second "Logg ut" on another thread waits for this one's note, and
    // then begins nothing.
    Begun begun;
    begun.device = DeviceRegistrations::knownDeviceOfSession();
    platform::CookieStore &jar = platform::CookieStore::shared();
    begun.jar = jar.cookies();
    begun.cookies = platform::HttpCookie::requestHeaderValue(jar.cookiesForUrl(QUrl(Constants::URLs::DEVICES())));
    signOutState().underWay = std::move(begun);
    return true;
}

void SignOut::takeWebSession()
{
    QMutexLocker lock(&signOutState().mutex);
    if (signOutState().underWay)
        signOutState().underWay->webSession = WebSessionEnd::take();
}

bool SignOut::underWay()
{
    QMutexLocker lock(&signOutState().mutex);
    return signOutState().underWay.has_value();
}

std::optional<SignOut::Begun> SignOut::current()
{
    QMutexLocker lock(&signOutState().mutex);
    return signOutState().underWay;
}

void SignOut::end()
{
    std::vector<std::function<void()>> waiting;
    {
        QMutexLocker lock(&signOutState().mutex);
        signOutState().underWay.reset();
        waiting.swap(signOutState().waiting);
    }
    for (const auto &signIn : waiting)
        signIn();
}

void SignOut::afterSignOut(std::function<void()> signIn)
{
    {
        QMutexLocker lock(&signOutState().mutex);
        if (signOutState().underWay) {
            signOutState().waiting.push_back(std::move(signIn));
            return;
        }
    }
    signIn();
}

std::optional<QList<platform::HttpCookie>> SignOut::cookiesToDelete()
{
    QMutexLocker lock(&signOutState().mutex);
    if (!signOutState().underWay || signOutState().waiting.empty())
        return std::nullopt;
    // Those still as the sign-out found them: one the sign-in's web login has set since (its
    // session cookie under the same name) stays.
    QList<platform::HttpCookie> begunWith;
    const QList<platform::HttpCookie> now = platform::CookieStore::shared().cookies();
    for (const platform::HttpCookie &cookie : now) {
        const bool unchanged = std::any_of(signOutState().underWay->jar.cbegin(), signOutState().underWay->jar.cend(),
                                           [&cookie](const platform::HttpCookie &earlier) {
                                               return earlier.isSameCookie(cookie) && earlier.value == cookie.value;
                                           });
        if (unchanged)
            begunWith.append(cookie);
    }
    return begunWith;
}

} // namespace svk
