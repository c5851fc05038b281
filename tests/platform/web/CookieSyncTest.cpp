// The web profile's cookie store and the app's jar kept in step, with changes made on the engine's
// side: a cookie the engine still holds never leaves the jar, a real removal still does.
#include <platform/net/CookieStore.h>
#include <platform/webview/CookieSync.h>

#include <QDateTime>
#include <QNetworkCookie>
#include <QTest>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using platform::CookieChange;
using platform::CookieStore;
using platform::HttpCookie;
using platform::web::CookieSync;

namespace cookiesynctest {

const QUrl origin(QStringLiteral("https://www.solvarkin.test/"));

QNetworkCookie engineCookie(const QByteArray &name, const QByteArray &value)
{
    QNetworkCookie cookie(name, value);
    cookie.setPath(QStringLiteral("/"));
    cookie.setSecure(true);
    cookie.setHttpOnly(true);
    return cookie;
}

// An off-the-record profile synchronised with a jar of its own, and a watch on both.
class CookieSyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        profile = std::make_unique<QWebEngineProfile>();
        page = std::make_unique<QWebEnginePage>(profile.get());
        // The profile's cookie store works once the engine has started a page of it.
        bool loaded = false;
        QObject::connect(page.get(), &QWebEnginePage::loadFinished, page.get(), [&loaded](bool) { loaded = true; });
        page->load(QUrl(QStringLiteral("about:blank")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, 10000));
        CookieSync::attach(profile.get(), &jar);
        engine = profile->cookieStore();
        QObject::connect(engine, &QWebEngineCookieStore::cookieAdded, engine,
                         [this](const QNetworkCookie &cookie) {
                             ++engineAdds;
                             if (cookie.name() == "session")
                                 engineSession = QString::fromUtf8(cookie.value());
                         });
        QObject::connect(engine, &QWebEngineCookieStore::cookieRemoved, engine,
                         [this](const QNetworkCookie &) { ++engineRemoves; });
        // Checked after every change of the jar, on whatever thread made it.
        watch = jar.addObserver([this](const CookieChange &) {
            if (!jarValue("session"))
                sessionMissing = true;
        });
    }

    void TearDown() override
    {
        watch.reset();
        page.reset();
        profile.reset();
    }

    std::optional<QString> jarValue(const QString &name) const
    {
        for (const HttpCookie &cookie : jar.cookies()) {
            if (cookie.name == name)
                return cookie.value;
        }
        return std::nullopt;
    }

    bool waitForJar(const QString &name, const std::optional<QString> &value)
    {
        return QTest::qWaitFor([&] { return jarValue(name) == value; }, 10000);
    }

    CookieStore jar;
    std::unique_ptr<QWebEngineProfile> profile;
    std::unique_ptr<QWebEnginePage> page;
    QWebEngineCookieStore *engine = nullptr;
    CookieStore::ObserverToken watch;
    int engineAdds = 0;
    int engineRemoves = 0;
    QString engineSession; // the value the engine last reported added
    std::atomic<bool> sessionMissing = false;
};

// The engine reports a cookie that is set again as removed and then added. A request sent from the
// jar in between must still carry it; a removal that no add follows is real and reaches the jar.
TEST_F(CookieSyncTest, ACookieSetAgainStaysInTheJarWhileRealRemovalsReachIt)
{
    engine->setCookie(engineCookie("session", "S1"), origin);
    engine->setCookie(engineCookie("marker", "M1"), origin);
    ASSERT_TRUE(waitForJar("session", QStringLiteral("S1")));
    ASSERT_TRUE(waitForJar("marker", QStringLiteral("M1")));
    sessionMissing = false;

    const int addsBefore = engineAdds;
    const int removesBefore = engineRemoves;
    engine->setCookie(engineCookie("session", "S1"), origin);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineAdds > addsBefore; }, 10000));
    ASSERT_GT(engineRemoves, removesBefore) << "the engine no longer reports an overwrite as remove and add";
    engine->setCookie(engineCookie("session", "S2"), origin);
    ASSERT_TRUE(waitForJar("session", QStringLiteral("S2")));

    // Two kinds of real removal: a deletion, and an expiry set over the cookie. Once the marker is
    // gone, anything the sync held back about the session has been settled too.
    QNetworkCookie expired = engineCookie("session_old", "O1");
    engine->setCookie(expired, origin);
    ASSERT_TRUE(waitForJar("session_old", QStringLiteral("O1")));
    expired.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(-1));
    engine->setCookie(expired, origin);
    engine->deleteCookie(engineCookie("marker", "M1"), origin);
    EXPECT_TRUE(waitForJar("session_old", std::nullopt));
    EXPECT_TRUE(waitForJar("marker", std::nullopt));

    EXPECT_EQ(jarValue("session"), QStringLiteral("S2"));
    EXPECT_FALSE(sessionMissing);
}

// The app replacing a cookie in the jar while the engine holds the old value: the engine ends with
// the new value and the jar never goes without it.
TEST_F(CookieSyncTest, AValueTheAppReplacesReachesTheEngineWithoutAGapInTheJar)
{
    HttpCookie session;
    session.name = QStringLiteral("session");
    session.value = QStringLiteral("A1");
    session.domain = QStringLiteral("www.solvarkin.test");
    session.hostOnly = true;
    session.secure = true;
    jar.setCookie(session);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineSession == QStringLiteral("A1"); }, 10000));
    sessionMissing = false;

    session.value = QStringLiteral("A2");
    jar.setCookie(session);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineSession == QStringLiteral("A2"); }, 10000));
    // Settled: a removal made after it has gone through.
    engine->setCookie(engineCookie("marker", "M1"), origin);
    ASSERT_TRUE(waitForJar("marker", QStringLiteral("M1")));
    engine->deleteCookie(engineCookie("marker", "M1"), origin);
    ASSERT_TRUE(waitForJar("marker", std::nullopt));

    EXPECT_EQ(jarValue("session"), QStringLiteral("A2"));
    EXPECT_FALSE(sessionMissing);
}

} // namespace cookiesynctest
