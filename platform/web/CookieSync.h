#pragma once

#include <net/CookieStore.h>

#include <QObject>

class QNetworkCookie;
class QWebEngineCookieStore;
class QWebEngineProfile;

namespace platform::web {

// Keeps a web profile's cookies and the app's cookie jar the same: a cookie the app puts in the
// jar is visible to pages (document.cookie), and a cookie a page sets by script lands in the jar.
// Cookies from Set-Cookie answers reach both through the bridge.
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

    CookieStore *m_store;
    QWebEngineCookieStore *m_engine;
    CookieStore::ObserverToken m_observer;
};

} // namespace platform::web
