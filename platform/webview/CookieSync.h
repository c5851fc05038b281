#pragma once

#include <platform/net/CookieStore.h>

#include <QByteArray>
#include <QHash>
#include <QObject>

#include <optional>

class QNetworkCookie;
class QWebEngineCookieStore;
class QWebEngineProfile;

namespace platform::web {

// Keeps a web profile's cookies and the app's cookie jar the same: a cookie the app puts in the
// jar is visible to pages (document.cookie), and a cookie a page sets by script lands in the jar.
// Cookies from Set-Cookie answers reach both through the bridge.
//
// The engine reports a cookie that is set again (same value or a new one) as removed and then
// added, in two separate signals. A removal is therefore held back until the engine has reported
// everything it did up to it: it goes on to the jar only if no add of the same cookie followed.
// To learn that point, the sync changes a cookie of its own on a host no page uses; the engine
// reports changes in the order it makes them, so its report of that change closes the batch.
class CookieSync : public QObject {
    Q_OBJECT
public:
    // Once per profile; later calls do nothing. store null: CookieStore::shared().
    static void attach(QWebEngineProfile *profile, CookieStore *store = nullptr);

    static QNetworkCookie toNetworkCookie(const HttpCookie &cookie);
    static HttpCookie fromNetworkCookie(const QNetworkCookie &cookie);

private:
    CookieSync(QWebEngineProfile *profile, CookieStore *store);
    void engineAdded(const QNetworkCookie &cookie);
    void engineRemoved(const QNetworkCookie &cookie);
    void applyToEngine(const CookieChange &change);
    void barrierReached(quint64 barrier);
    std::optional<HttpCookie> jarCookieLike(const HttpCookie &cookie) const;

    struct PendingRemoval {
        HttpCookie cookie;
        quint64 barrier = 0; // settled once the engine reports this barrier
    };

    CookieStore *m_store;
    QWebEngineCookieStore *m_engine;
    CookieStore::ObserverToken m_observer;
    // By name, domain and path.
    QHash<QString, PendingRemoval> m_pendingRemovals;
    // Set anew for each sync, so a barrier the engine kept from another run never counts.
    QByteArray m_barrierPrefix;
    quint64 m_barriersRequested = 0;
    quint64 m_barriersReached = 0;
};

} // namespace platform::web
