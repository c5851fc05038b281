#include "platform/webview/CookieSync.h"

#include "platform/dispatch/Dispatch.h"

#include <QNetworkCookie>
#include <QPointer>
#include <QUuid>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace platform::web {

namespace {

// Set while a change from the engine is written to the jar, so it is not echoed back.
thread_local bool applyingEngineChange = false;

bool sameContent(const HttpCookie &a, const HttpCookie &b)
{
    return a.isSameCookie(b) && a.value == b.value && a.hostOnly == b.hostOnly && a.secure == b.secure
        && a.httpOnly == b.httpOnly;
}

// The cookie the sync changes to learn that the engine has reported everything before it, on a
// host that cannot resolve, so no page ever sees it.
constexpr char barrierName[] = "cookie-sync-barrier";
const QString barrierHost = QStringLiteral("cookie-sync.invalid");

QUrl barrierOrigin()
{
    return QUrl(QStringLiteral("https://") + barrierHost + QLatin1Char('/'));
}

bool isBarrier(const QNetworkCookie &cookie)
{
    QString domain = cookie.domain();
    if (domain.startsWith(QLatin1Char('.')))
        domain.remove(0, 1);
    return domain.compare(barrierHost, Qt::CaseInsensitive) == 0 && cookie.name() == barrierName;
}

QString keyOf(const HttpCookie &cookie)
{
    return cookie.name + QLatin1Char('\n') + cookie.domain.toLower() + QLatin1Char('\n') + cookie.path;
}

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
    if (profile->findChild<CookieSync *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new CookieSync(profile, store ? store : &CookieStore::shared());
}

CookieSync::CookieSync(QWebEngineProfile *profile, CookieStore *store)
    : QObject(profile)
    , m_store(store)
    , m_engine(profile->cookieStore())
    , m_barrierPrefix(QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '-')
{
    connect(m_engine, &QWebEngineCookieStore::cookieAdded, this, &CookieSync::engineAdded);
    connect(m_engine, &QWebEngineCookieStore::cookieRemoved, this, &CookieSync::engineRemoved);
    // The jar reports changes on the thread that made them, possibly while the profile (and this
    // sync with it) goes on the main thread: the QPointer is taken here and read only there.
    m_observer = m_store->addObserver([self = QPointer<CookieSync>(this)](const CookieChange &change) {
        if (applyingEngineChange)
            return;
        MainQueue::async(self, [self, change] { self->applyToEngine(change); });
    });
    for (const HttpCookie &cookie : m_store->cookies())
        applyToEngine({CookieChange::Kind::Added, cookie});
}

std::optional<HttpCookie> CookieSync::jarCookieLike(const HttpCookie &cookie) const
{
    for (const HttpCookie &stored : m_store->cookies()) {
        if (stored.isSameCookie(cookie))
            return stored;
    }
    return std::nullopt;
}

void CookieSync::applyToEngine(const CookieChange &change)
{
    if (change.kind == CookieChange::Kind::Added) {
        m_engine->setCookie(toNetworkCookie(change.cookie), originOf(change.cookie));
        return;
    }
    // Replaced in the jar: the add that follows overwrites the engine's copy. Deleting first would
    // take whatever value the engine holds by then, possibly the new one from a page's answer.
    const std::optional<HttpCookie> current = jarCookieLike(change.cookie);
    if (current && current->value != change.cookie.value)
        return;
    m_engine->deleteCookie(toNetworkCookie(change.cookie), originOf(change.cookie));
}

void CookieSync::engineAdded(const QNetworkCookie &networkCookie)
{
    if (isBarrier(networkCookie)) {
        if (networkCookie.value().startsWith(m_barrierPrefix))
            barrierReached(networkCookie.value().mid(m_barrierPrefix.size()).toULongLong());
        return;
    }
    const HttpCookie cookie = fromNetworkCookie(networkCookie);
    // Set again: whatever removal of it is held back was the first half of the overwrite.
    m_pendingRemovals.remove(keyOf(cookie));
    // The engine reports back what the jar gave it, and what the bridge stored already.
    const std::optional<HttpCookie> stored = jarCookieLike(cookie);
    if (stored && sameContent(*stored, cookie))
        return;
    applyingEngineChange = true;
    m_store->setCookie(cookie);
    applyingEngineChange = false;
}

void CookieSync::engineRemoved(const QNetworkCookie &networkCookie)
{
    if (isBarrier(networkCookie))
        return;
    const HttpCookie cookie = fromNetworkCookie(networkCookie);
    // Only a value the jar still holds goes; the jar may have a newer one already.
    const std::optional<HttpCookie> stored = jarCookieLike(cookie);
    if (!stored || !sameContent(*stored, cookie))
        return;
    // The engine reports changes in order, so a barrier not yet reported comes after this removal
    // and after the add that would make it an overwrite.
    if (m_barriersReached == m_barriersRequested) {
        ++m_barriersRequested;
        QNetworkCookie barrier(barrierName, m_barrierPrefix + QByteArray::number(m_barriersRequested));
        barrier.setPath(QStringLiteral("/"));
        barrier.setSecure(true);
        barrier.setHttpOnly(true);
        m_engine->setCookie(barrier, barrierOrigin());
    }
    m_pendingRemovals.insert(keyOf(cookie), {*stored, m_barriersRequested});
}

void CookieSync::barrierReached(quint64 barrier)
{
    if (barrier <= m_barriersReached || barrier > m_barriersRequested)
        return;
    m_barriersReached = barrier;
    for (auto it = m_pendingRemovals.begin(); it != m_pendingRemovals.end();) {
        if (it->barrier > barrier) {
            ++it;
            continue;
        }
        // No add followed: the engine no longer holds the cookie. A value the jar changed since
        // stays.
        const HttpCookie removed = it->cookie;
        it = m_pendingRemovals.erase(it);
        const std::optional<HttpCookie> stored = jarCookieLike(removed);
        if (stored && sameContent(*stored, removed)) {
            applyingEngineChange = true;
            m_store->deleteCookie(removed);
            applyingEngineChange = false;
        }
    }
    if (m_barriersReached == m_barriersRequested)
        m_engine->deleteCookie(QNetworkCookie(barrierName), barrierOrigin());
}

} // namespace platform::web
