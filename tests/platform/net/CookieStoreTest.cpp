/*
 * Checks how a Set-Cookie line becomes a cookie, which addresses that cookie is sent to, and how a
 * store replaces, reports and persists what it holds. The parsing and matching tests work on
 * cookies alone, while the store tests feed cookies in directly, through response headers or from
 * a hand-written file, and read back the list. Persistence is checked by opening a file with a
 * store that did not write its contents, so only what reached the disk counts. Each test builds
 * its own store, and the file-based ones their own temporary folder.
 */
#include <platform/net/CookieStore.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform;

namespace {

const QUrl kPage(QStringLiteral("https://www.solvarkin.test/ip-web/kunde/side"));

TEST(HttpCookieTest, SetCookieFieldsAreReadByTheRules)
{
    struct Case {
        const char *header;
        bool accepted;
        const char *domain;
        bool hostOnly;
        const char *path;
        bool secure;
        bool httpOnly;
        bool session;
    };
    // A leading dot and capitals in Domain are normalised, and a relative Path falls back to the
    // default. The domain "test" is refused although the page's host ends with it, as is a pair
    // with an empty name or no equals sign. In refused rows the remaining columns are fillers that
    // the loop never reads.
    const Case cases[] = {
        {"a=1", true, "www.solvarkin.test", true, "/ip-web/kunde", false, false, true},
        {"a=1; Path=/; Secure; HttpOnly; SameSite=Lax", true, "www.solvarkin.test", true, "/", true, true, true},
        {"a=1; Domain=.solvarkin.test", true, "solvarkin.test", false, "/ip-web/kunde", false, false, true},
        {"a=1; Domain=WWW.Solvarkin.test; Max-Age=60", true, "www.solvarkin.test", false, "/ip-web/kunde", false, false, false},
        {"a=1; Expires=Wed, 21 Oct 2099 07:28:00 GMT", true, "www.solvarkin.test", true, "/ip-web/kunde", false, false, false},
        {"a=1; Path=relative", true, "www.solvarkin.test", true, "/ip-web/kunde", false, false, true},
        {"a=1; Domain=annen.test", false, "", false, "", false, false, false},
        {"a=1; Domain=test", false, "", false, "", false, false, false},
        {"=1", false, "", false, "", false, false, false},
        {"uten-likhetstegn", false, "", false, "", false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header);
        const auto cookie = HttpCookie::fromSetCookieHeader(QString::fromLatin1(c.header), kPage);
        ASSERT_EQ(cookie.has_value(), c.accepted);
        if (!cookie)
            continue;
        EXPECT_EQ(cookie->name, "a");
        EXPECT_EQ(cookie->value, "1");
        EXPECT_EQ(cookie->domain, c.domain);
        EXPECT_EQ(cookie->hostOnly, c.hostOnly);
        EXPECT_EQ(cookie->path, c.path);
        EXPECT_EQ(cookie->secure, c.secure);
        EXPECT_EQ(cookie->httpOnly, c.httpOnly);
        EXPECT_EQ(cookie->isSessionOnly(), c.session);
    }
    // An age of zero still yields a cookie, already expired, instead of a refusal.
    const auto gone = HttpCookie::fromSetCookieHeader(QStringLiteral("a=1; Max-Age=0"), kPage);
    ASSERT_TRUE(gone);
    EXPECT_TRUE(gone->isExpired());
}

TEST(HttpCookieTest, CookieIsSentOnlyWhereDomainPathAndSchemeAllow)
{
    HttpCookie domainCookie;
    domainCookie.name = QStringLiteral("d");
    domainCookie.domain = QStringLiteral("solvarkin.test");
    domainCookie.path = QStringLiteral("/ip-web");
    HttpCookie secureHostCookie = domainCookie;
    secureHostCookie.domain = QStringLiteral("www.solvarkin.test");
    secureHostCookie.hostOnly = true;
    secureHostCookie.secure = true;
    secureHostCookie.path = QStringLiteral("/");

    struct Case {
        const char *url;
        bool domainMatch;
        bool secureHostMatch;
    };
    // Matches stop at whole labels and whole path segments: /ip-web covers /ip-web and /ip-web/x
    // but not /ip-webside, and evilsolvarkin.test is no subdomain of solvarkin.test. Plain http
    // rules out the secure cookie only.
    for (const Case &c : {Case{"https://www.solvarkin.test/ip-web/x", true, true},
                          Case{"https://valuta.solvarkin.test/ip-web", true, false},
                          Case{"https://solvarkin.test/ip-web/", true, false},
                          Case{"http://www.solvarkin.test/ip-web/x", true, false},
                          Case{"https://www.solvarkin.test/ip-webside", false, true},
                          Case{"https://www.solvarkin.test/", false, true},
                          Case{"https://evilsolvarkin.test/ip-web", false, false}}) {
        SCOPED_TRACE(c.url);
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(domainCookie.matches(url), c.domainMatch);
        EXPECT_EQ(secureHostCookie.matches(url), c.secureHostMatch);
    }
}

TEST(CookieStoreTest, ReplacesDeletesAndTellsObservers)
{
    CookieStore store;
    QStringList seen;
    // Observation lasts as long as the token is held. The list is declared before the token, so it
    // outlives the callback that refers to it.
    auto token = store.addObserver([&seen](const CookieChange &change) {
        seen.append((change.kind == CookieChange::Kind::Added ? QStringLiteral("+") : QStringLiteral("-"))
                    + change.cookie.name + QLatin1Char('=') + change.cookie.value);
    });

    HttpCookie loggedIn;
    loggedIn.name = QStringLiteral("isLoggedIn");
    loggedIn.value = QStringLiteral("true");
    loggedIn.domain = QStringLiteral("www.solvarkin.test");
    store.setCookie(loggedIn);
    // Name, domain and path are unchanged, so this replaces the first cookie, and observers see
    // the old value removed before the new one is added.
    loggedIn.value = QStringLiteral("false");
    store.setCookie(loggedIn);
    ASSERT_EQ(store.cookies().size(), 1);
    EXPECT_EQ(store.cookies().first().value, "false");
    EXPECT_EQ(*store.cookieHeaderForUrl(kPage), "isLoggedIn=false");

    // The copy carries over the value "false", hence "+annet=false" in the expected events.
    HttpCookie other = loggedIn;
    other.name = QStringLiteral("annet");
    other.domain = QStringLiteral("valuta.solvarkin.test");
    store.setCookie(other);
    store.deleteCookie(loggedIn);
    // The store still holds the other cookie here, but its domain does not match the page, so
    // there is no header at all.
    EXPECT_FALSE(store.cookieHeaderForUrl(kPage));
    store.deleteAllCookies();
    EXPECT_TRUE(store.cookies().isEmpty());
    store.deleteAllCookies(); // nothing to do

    EXPECT_EQ(seen, QStringList({"+isLoggedIn=true", "-isLoggedIn=true", "+isLoggedIn=false", "+annet=false",
                                 "-isLoggedIn=false", "-annet=false"}));
    token.reset();
    store.setCookie(other);
    // The count stays at six although a cookie was just added, because the observer is gone.
    EXPECT_EQ(seen.size(), 6);
}

TEST(CookieStoreTest, KeepsCookiesWithAnExpiryAcrossRunsInAPrivateFile)
{
    QTemporaryDir folder;
    // The data subfolder does not exist yet, so the store has to create it.
    const QString file = folder.path() + QStringLiteral("/data/Cookies.json");
    {
        // The inner scope destroys this store before the file is examined and reopened.
        CookieStore store(file);
        store.setCookiesFromResponseHeaders(
            HttpHeaders{{QStringLiteral("Set-Cookie"), QStringLiteral("varig=1; Path=/; Max-Age=3600; Secure")},
                        {QStringLiteral("Set-Cookie"), QStringLiteral("sesjon=2; Path=/")},
                        {QStringLiteral("Set-Cookie"), QStringLiteral("utlopt=3; Path=/; Max-Age=3600")}},
            kPage);
        // An expiry in the past deletes the stored cookie of the same name, taking three cookies
        // down to two. The lower-case header name shows that case does not matter.
        store.setCookiesFromResponseHeaders(
            HttpHeaders{{QStringLiteral("set-cookie"), QStringLiteral("utlopt=3; Path=/; Expires=Thu, 01 Jan 1970 00:00:01 GMT")}},
            kPage);
        EXPECT_EQ(store.cookies().size(), 2);
        // A Secure cookie offered over plain http is refused.
        store.setCookiesFromResponseHeaders(HttpHeaders{{QStringLiteral("Set-Cookie"), QStringLiteral("s=1; Secure")}},
                                            QUrl(QStringLiteral("http://www.solvarkin.test/")));
        EXPECT_EQ(store.cookies().size(), 2);
    }
    // Equality, not a subset test: any group or other permission would fail it.
    EXPECT_EQ(QFile::permissions(file), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

    CookieStore reopened(file);
    const QList<HttpCookie> kept = reopened.cookies();
    // The session cookie counted above lived in memory only, having no expiry to be stored with.
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().name, "varig");
    EXPECT_TRUE(kept.first().secure);
    EXPECT_FALSE(kept.first().isSessionOnly());
}

TEST(CookieStoreTest, AStoredExpiryBeyondAnyTimeDropsThatCookieAlone)
{
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/Cookies.json");
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    const QByteArray entry = R"({"name": "%1", "value": "1", "domain": "www.solvarkin.test", "path": "/", "expires": %2})";
    QByteArrayList entries;
    // Expiries are milliseconds since 1970. 9.3e18 lies just past the largest signed 64-bit
    // integer, about 9.22e18, and 1e300 far beyond it. Each name repeats its number, so the
    // survivor can be told apart.
    for (const char *expires : {"1e300", "-1e300", "9.3e18", "4102444800000"}) // the last: 2100-01-01
        entries << QByteArray(entry).replace("%1", QByteArray("c") + expires).replace("%2", expires);
    written.write("[" + entries.join(',') + "]");
    // Closing flushes the text to disk before the store reads it.
    written.close();

    const QList<HttpCookie> kept = CookieStore(file).cookies();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().name, "c4102444800000");
    EXPECT_EQ(kept.first().expiresDate, QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC));
}

} // namespace
