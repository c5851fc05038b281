/*
 * Keeps cookies in one list behind a mutex and mirrors those with an expiry to a JSON file, read
 * once on construction. A change is made under the lock in a fixed order: edit the list, rewrite
 * the file if a persistent cookie is involved, collect the live observers. The observers are
 * called only after the lock is released, on the changing thread, because the mutex is not
 * recursive and an observer may call back into the store. Cookies from response headers take the
 * same path, one by one.
 */
#include "platform/net/CookieStore.h"

#include "platform/core/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace platform {

namespace {

QJsonObject toJson(const HttpCookie &cookie)
{
    QJsonObject object;
    object.insert(QStringLiteral("name"), cookie.name);
    object.insert(QStringLiteral("value"), cookie.value);
    object.insert(QStringLiteral("domain"), cookie.domain);
    object.insert(QStringLiteral("path"), cookie.path);
    object.insert(QStringLiteral("hostOnly"), cookie.hostOnly);
    object.insert(QStringLiteral("secure"), cookie.secure);
    object.insert(QStringLiteral("httpOnly"), cookie.httpOnly);
    object.insert(QStringLiteral("sameSite"), cookie.sameSite);
    if (cookie.expiresDate)
        object.insert(QStringLiteral("expires"), cookie.expiresDate->toMSecsSinceEpoch());
    return object;
}

std::optional<HttpCookie> fromJson(const QJsonObject &object)
{
    HttpCookie cookie;
    cookie.name = object.value(QStringLiteral("name")).toString();
    cookie.value = object.value(QStringLiteral("value")).toString();
    cookie.domain = object.value(QStringLiteral("domain")).toString();
    // A missing path reads as the whole site.
    cookie.path = object.value(QStringLiteral("path")).toString(QStringLiteral("/"));
    cookie.hostOnly = object.value(QStringLiteral("hostOnly")).toBool();
    cookie.secure = object.value(QStringLiteral("secure")).toBool();
    cookie.httpOnly = object.value(QStringLiteral("httpOnly")).toBool();
    cookie.sameSite = object.value(QStringLiteral("sameSite")).toString();
    const QJsonValue expires = object.value(QStringLiteral("expires"));
    if (!expires.isDouble() || cookie.name.isEmpty() || cookie.domain.isEmpty())
        return std::nullopt; // only cookies with an expiry are written
    // Milliseconds beyond the 64-bit range are no time we wrote: the cookie is dropped.
    const double milliseconds = expires.toDouble();
    // Converting a double outside the qint64 range is undefined, so the check comes before the
    // cast. Written as a negated "less than", it turns away NaN as well.
    if (!(std::abs(milliseconds) < 0x1p63))
        return std::nullopt;
    cookie.expiresDate = QDateTime::fromMSecsSinceEpoch(qint64(milliseconds), Qt::UTC);
    return cookie;
}

QString defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Cookies.json");
}

} // namespace

struct CookieStore::Private {
    QString filePath;
    mutable std::mutex mutex;
    QList<HttpCookie> cookies; // in the order they were first set
    // Held weakly: the token given to the caller owns the callback.
    std::vector<std::weak_ptr<Observer>> observers;

    void dropExpired()
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        cookies.removeIf([&now](const HttpCookie &cookie) { return cookie.isExpired(now); });
    }

    // Caller holds the lock.
    void save() const
    {
        // An empty path makes a store that lives in memory only.
        if (filePath.isEmpty())
            return;
        QJsonArray array;
        for (const auto &cookie : cookies) {
            if (!cookie.isSessionOnly())
                array.append(toJson(cookie));
        }
        // QSaveFile does not create missing folders, so this comes before the open.
        makePrivateFolder(QFileInfo(filePath).absolutePath());
        // The data goes to a temporary file that replaces the old one at commit, so a write that
        // fails midway leaves the previous cookies in place.
        QSaveFile file(filePath);
        if (!file.open(QIODevice::WriteOnly))
            return;
        // Set before the first byte, so the values are not written first and closed off
        // afterwards.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(QJsonDocument(array).toJson(QJsonDocument::Compact));
        file.commit();
    }

    void load()
    {
        if (filePath.isEmpty())
            return;
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            return;
        // Text that is not a JSON array gives an empty one, and the store then starts without
        // cookies.
        const QJsonArray array = QJsonDocument::fromJson(file.readAll()).array();
        for (const auto &value : array) {
            if (auto cookie = fromJson(value.toObject()))
                cookies.append(*cookie);
        }
        // Trims the list only; expired entries stay in the file until the next save.
        dropExpired();
    }

    // Drops observers whose token is gone and returns strong references to the rest, which keep
    // the callbacks alive once the lock is released. An observer removed in between can therefore
    // still receive that change. The caller holds the lock.
    std::vector<std::shared_ptr<Observer>> liveObservers()
    {
        std::vector<std::shared_ptr<Observer>> live;
        std::erase_if(observers, [&live](const std::weak_ptr<Observer> &weak) {
            auto observer = weak.lock();
            if (!observer)
                return true;
            live.push_back(std::move(observer));
            return false;
        });
        return live;
    }
};

CookieStore &CookieStore::shared()
{
    static CookieStore store(defaultFilePath());
    return store;
}

CookieStore::CookieStore(QString filePath)
    : d(std::make_unique<Private>())
{
    d->filePath = std::move(filePath);
    // No lock is needed, as no other thread can know the store yet.
    d->load();
}

CookieStore::~CookieStore() = default;

QString CookieStore::filePath() const
{
    return d->filePath;
}

// Adds a cookie, replaces the same one in its place in the list, or, when the given cookie has
// already expired, deletes the stored one.
void CookieStore::setCookie(const HttpCookie &cookie)
{
    std::vector<CookieChange> changes;
    std::vector<std::shared_ptr<Observer>> observers;
    {
        std::lock_guard lock(d->mutex);
        bool persistentChange = !cookie.isSessionOnly();
        const auto existing = std::find_if(d->cookies.begin(), d->cookies.end(),
                                           [&cookie](const HttpCookie &other) { return other.isSameCookie(cookie); });
        if (existing != d->cookies.end()) {
            // Setting an identical cookie again neither writes the file nor calls observers.
            if (*existing == cookie)
                return;
            // A session cookie that replaces a persistent one must also cause a save, or the old
            // one would come back at the next load.
            persistentChange = persistentChange || !existing->isSessionOnly();
            // Copied before the entry is overwritten or erased. Observers see a replacement as
            // Removed, then Added.
            changes.push_back({CookieChange::Kind::Removed, *existing});
            if (cookie.isExpired())
                d->cookies.erase(existing);
            else
                *existing = cookie;
        } else if (!cookie.isExpired()) {
            d->cookies.append(cookie);
        }
        if (!cookie.isExpired())
            changes.push_back({CookieChange::Kind::Added, cookie});
        // An expired cookie that matched nothing has changed nothing.
        if (changes.empty())
            return;
        if (persistentChange)
            d->save();
        observers = d->liveObservers();
    }
    for (const auto &change : changes) {
        for (const auto &observer : observers)
            (*observer)(change);
    }
}

QList<HttpCookie> CookieStore::cookies() const
{
    std::lock_guard lock(d->mutex);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<HttpCookie> result;
    for (const auto &cookie : d->cookies) {
        // Expired cookies are left out of the result but not removed from the list.
        if (!cookie.isExpired(now))
            result.append(cookie);
    }
    return result;
}

QList<HttpCookie> CookieStore::cookiesForUrl(const QUrl &url) const
{
    QList<HttpCookie> result;
    {
        std::lock_guard lock(d->mutex);
        for (const auto &cookie : d->cookies) {
            if (cookie.matches(url))
                result.append(cookie);
        }
    }
    // Longer paths go first, so "/account" comes before "/"; the stable sort keeps cookies with
    // paths of equal length in the order they were first set.
    std::stable_sort(result.begin(), result.end(),
                     [](const HttpCookie &a, const HttpCookie &b) { return a.path.size() > b.path.size(); });
    return result;
}

void CookieStore::deleteCookie(const HttpCookie &cookie)
{
    std::vector<std::shared_ptr<Observer>> observers;
    HttpCookie removed;
    {
        std::lock_guard lock(d->mutex);
        const auto existing = std::find_if(d->cookies.begin(), d->cookies.end(),
                                           [&cookie](const HttpCookie &other) { return other.isSameCookie(cookie); });
        if (existing == d->cookies.end())
            return;
        // Observers get the stored cookie, which may differ from the argument in its value, and
        // erasing it invalidates the iterator.
        removed = *existing;
        d->cookies.erase(existing);
        if (!removed.isSessionOnly())
            d->save();
        observers = d->liveObservers();
    }
    for (const auto &observer : observers)
        (*observer)({CookieChange::Kind::Removed, removed});
}

void CookieStore::deleteAllCookies()
{
    std::vector<std::shared_ptr<Observer>> observers;
    QList<HttpCookie> removed;
    {
        std::lock_guard lock(d->mutex);
        // The swap empties the list and keeps the old cookies for the observers; the save then
        // writes an empty array.
        removed.swap(d->cookies);
        d->save();
        observers = d->liveObservers();
    }
    for (const auto &cookie : removed) {
        for (const auto &observer : observers)
            (*observer)({CookieChange::Kind::Removed, cookie});
    }
}

void CookieStore::setCookiesFromResponseHeaders(const HttpHeaders &headers, const QUrl &url)
{
    for (const QString &header : headers.values(QStringLiteral("Set-Cookie"))) {
        if (auto cookie = HttpCookie::fromSetCookieHeader(header, url)) {
            // A Secure cookie may only come over https.
            if (cookie->secure && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
                continue;
            // Takes the lock for each cookie, so it must not be held here. A header with a past
            // expiry deletes its cookie this way.
            setCookie(*cookie);
        }
    }
}

std::optional<QString> CookieStore::cookieHeaderForUrl(const QUrl &url) const
{
    const QList<HttpCookie> matching = cookiesForUrl(url);
    // None lets the caller tell "send no Cookie header" from an empty one.
    if (matching.isEmpty())
        return std::nullopt;
    return HttpCookie::requestHeaderValue(matching);
}

CookieStore::ObserverToken CookieStore::addObserver(Observer observer)
{
    auto shared = std::make_shared<Observer>(std::move(observer));
    std::lock_guard lock(d->mutex);
    d->observers.push_back(shared);
    // The returned token is the only strong reference: the caller must keep it, and letting it go
    // ends the observation.
    return shared;
}

} // namespace platform
