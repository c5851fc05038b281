#pragma once

#include "platform/net/HttpCookie.h"
#include "platform/net/HttpHeaders.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

// A change of the cookie jar, as observers see it.
struct CookieChange {
    enum class Kind { Added, Removed };
    Kind kind = Kind::Added;
    HttpCookie cookie;
};

// The cookie jar. `shared()` is the one jar of the process: every load of the URL-loading system
// sends its matching cookies and stores what Set-Cookie answers say. Cookies with an expiry are
// kept across runs in a file in the app's data folder (written atomically); session cookies live
// until the process ends. Safe to use from any thread.
class CookieStore {
public:
    using ObserverToken = std::shared_ptr<void>;
    using Observer = std::function<void(const CookieChange &)>;

    static CookieStore &shared();
    // A jar persisted in `filePath` (empty: kept in memory only). Loads what the file holds.
    explicit CookieStore(QString filePath = {});
    ~CookieStore();
    CookieStore(const CookieStore &) = delete;
    CookieStore &operator=(const CookieStore &) = delete;

    // Stores the cookie, replacing one of the same name, domain and path. A cookie whose expiry
    // lies in the past removes that one instead.
    void setCookie(const HttpCookie &cookie);
    // Every cookie in the jar (expired ones dropped).
    QList<HttpCookie> cookies() const;
    // The cookies sent with a request to `url`, longest path first.
    QList<HttpCookie> cookiesForUrl(const QUrl &url) const;
    void deleteCookie(const HttpCookie &cookie);
    void deleteAllCookies();

    // Stores every acceptable Set-Cookie field of an answer from `url`.
    void setCookiesFromResponseHeaders(const HttpHeaders &headers, const QUrl &url);
    // The Cookie header value for a request to `url`, or none when no cookie matches.
    std::optional<QString> cookieHeaderForUrl(const QUrl &url) const;

    // The observer runs on the thread that changed the jar, after the change, without the jar's
    // lock held. Dropping the token stops delivery.
    ObserverToken addObserver(Observer observer);

    QString filePath() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
