/*
 * Keeps the application's cookie jar and a web engine profile's cookie store in step, in both
 * directions. A change in the jar reaches an observer, which queues it for applyToEngine; the
 * engine's signals arrive in engineAdded and engineRemoved, which write to the jar. Two checks
 * stop a change from circling: a per-thread flag silences the observer while an engine change is
 * being written, and a comparison with the jar's contents drops reports of what it already holds.
 */
#include "web/CookieSync.h"

#include <QNetworkCookie>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace platform::web {

namespace {

// Set while a change from the engine is written to the jar, so it is not echoed back.
thread_local bool applyingEngineChange = false;

// Expiry and SameSite are not compared here, so a report that differs in those alone counts as
// already known.
bool sameContent(const HttpCookie &a, const HttpCookie &b)
{
    return a.isSameCookie(b) && a.value == b.value && a.hostOnly == b.hostOnly && a.secure == b.secure
        && a.httpOnly == b.httpOnly;
}

// A host-only cookie is converted without a domain, so the host set here is what ties it to its
// site. The cookie's own path travels in the cookie, not in this URL.
QUrl originOf(const HttpCookie &cookie)
{
    QUrl origin;
    origin.setScheme(QStringLiteral("https"));
    origin.setHost(cookie.domain);
    origin.setPath(QStringLiteral("/"));
    return origin;
}

} // namespace

QNetworkCookie CookieSync::toNetworkCookie(const HttpCookie &cookie)
{
    QNetworkCookie result(cookie.name.toUtf8(), cookie.value.toUtf8());
    // A leading dot makes a domain cookie; without a domain the origin's host alone gets it.
    if (!cookie.hostOnly)
        result.setDomain(QLatin1Char('.') + cookie.domain);
    result.setPath(cookie.path);
    result.setSecure(cookie.secure);
    result.setHttpOnly(cookie.httpOnly);
    if (cookie.expiresDate)
        result.setExpirationDate(*cookie.expiresDate);
    // An unrecognised or empty value leaves the policy at its default, which fromNetworkCookie
    // turns back into an empty string.
    if (cookie.sameSite.compare(QLatin1String("Lax"), Qt::CaseInsensitive) == 0)
        result.setSameSitePolicy(QNetworkCookie::SameSite::Lax);
    else if (cookie.sameSite.compare(QLatin1String("Strict"), Qt::CaseInsensitive) == 0)
        result.setSameSitePolicy(QNetworkCookie::SameSite::Strict);
    else if (cookie.sameSite.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0)
        result.setSameSitePolicy(QNetworkCookie::SameSite::None);
    return result;
}

HttpCookie CookieSync::fromNetworkCookie(const QNetworkCookie &cookie)
{
    HttpCookie result;
    result.name = QString::fromUtf8(cookie.name());
    result.value = QString::fromUtf8(cookie.value());
    result.domain = cookie.domain();
    // The inverse of toNetworkCookie: .example.com becomes example.com with hostOnly false, while
    // example.com stays as it is with hostOnly true.
    result.hostOnly = !result.domain.startsWith(QLatin1Char('.'));
    if (!result.hostOnly)
        result.domain.remove(0, 1);
    result.path = cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path();
    result.secure = cookie.isSecure();
    result.httpOnly = cookie.isHttpOnly();
    if (!cookie.isSessionCookie())
        result.expiresDate = cookie.expirationDate().toUTC();
    switch (cookie.sameSitePolicy()) {
    case QNetworkCookie::SameSite::Lax:
        result.sameSite = QStringLiteral("Lax");
        break;
    case QNetworkCookie::SameSite::Strict:
        result.sameSite = QStringLiteral("Strict");
        break;
    case QNetworkCookie::SameSite::None:
        result.sameSite = QStringLiteral("None");
        break;
    default:
        break;
    }
    return result;
}

void CookieSync::attach(QWebEngineProfile *profile, CookieStore *store)
{
    // One sync per profile: a second call does nothing, even with another store. The profile is
    // the parent and so deletes the object.
    if (profile->findChild<CookieSync *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new CookieSync(profile, store ? store : &CookieStore::shared());
}

CookieSync::CookieSync(QWebEngineProfile *profile, CookieStore *store)
    : QObject(profile)
    , m_store(store)
    , m_engine(profile->cookieStore())
{
    connect(m_engine, &QWebEngineCookieStore::cookieAdded, this, &CookieSync::engineAdded);
    connect(m_engine, &QWebEngineCookieStore::cookieRemoved, this, &CookieSync::engineRemoved);
    m_observer = m_store->addObserver([this](const CookieChange &change) {
        // The flag must be read here, not in the queued call, which would run after engineAdded or
        // engineRemoved has cleared it.
        if (applyingEngineChange)
            return;
        QMetaObject::invokeMethod(this, [this, change] { applyToEngine(change); }, Qt::QueuedConnection);
    });
    // Runs after the observer is registered, so a jar change made in between is not missed; a
    // cookie sent twice is merely set again.
    for (const HttpCookie &cookie : m_store->cookies())
        applyToEngine({CookieChange::Kind::Added, cookie});
}

void CookieSync::applyToEngine(const CookieChange &change)
{
    // Deleting uses the same conversion and origin as setting, so that the engine is given the
    // same name, domain and path.
    if (change.kind == CookieChange::Kind::Added)
        m_engine->setCookie(toNetworkCookie(change.cookie), originOf(change.cookie));
    else
        m_engine->deleteCookie(toNetworkCookie(change.cookie), originOf(change.cookie));
}

void CookieSync::engineAdded(const QNetworkCookie &networkCookie)
{
    const HttpCookie cookie = fromNetworkCookie(networkCookie);
    // The engine reports back what the jar gave it, and what the bridge stored already.
    for (const HttpCookie &stored : m_store->cookies()) {
        if (sameContent(stored, cookie))
            return;
    }
    applyingEngineChange = true;
    m_store->setCookie(cookie);
    // Cleared straight after the write: left set, it would keep later jar changes made on this
    // thread from reaching the engine.
    applyingEngineChange = false;
}

void CookieSync::engineRemoved(const QNetworkCookie &networkCookie)
{
    const HttpCookie cookie = fromNetworkCookie(networkCookie);
    // The engine reports an overwritten cookie as removed: only a value the jar still holds goes.
    for (const HttpCookie &stored : m_store->cookies()) {
        // When a value goes from 1 to 2 and the jar already holds 2, the engine's removal of 1
        // matches nothing here, and the new cookie stays.
        if (sameContent(stored, cookie)) {
            applyingEngineChange = true;
            m_store->deleteCookie(stored);
            applyingEngineChange = false;
            return;
        }
    }
}

} // namespace platform::web
