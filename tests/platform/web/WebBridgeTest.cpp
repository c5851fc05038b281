/*
 * Drives a real WebView through the bridge to the sandbox and compares what the page, the
 * delegate, the app's cookie jar, the registered protocols and the server each saw. The fixture
 * records delegate callbacks, and its helpers turn the asynchronous engine into blocking steps by
 * running the event loop until a result shows up. The protocol classes stand in for handlers an
 * app could register, and count, answer or fail requests. The cookie jar, the protocol registry
 * and the sandbox's request log are shared by the whole process, so whatever a test leaves there
 * reaches the next one.
 */
#include "WebBridgeEnvironment.h"

#include <platform/net/CookieStore.h>
#include <platform/net/UrlProtocol.h>
#include <platform/webview/WebView.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <map>
#include <mutex>

using platform::CookieStore;
using platform::HttpCookie;
using platform::UrlProtocol;
using platform::UrlRequest;
using platform::web::WebView;
using webtest::sandbox;
using webtest::webUrl;

// Readable failure messages.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace webbridgetest {

// Keeps every callback in order of arrival, so a test can note a list's size, act, and wait for
// the list to grow.
struct Recorder : WebView::Delegate {
    struct Navigation {
        QUrl url;
        WebView::NavigationType type;
        bool mainFrame;
    };
    QList<Navigation> navigations;
    int started = 0;
    QList<int> finished;
    QStringList failures;

    bool shouldStartLoad(WebView &, const QUrl &url, WebView::NavigationType type, bool mainFrame) override
    {
        // Recorded before the decision, so that refused navigations can be checked too.
        navigations.append({url, type, mainFrame});
        return url.scheme() == QLatin1String("https");
    }
    void didStartLoad(WebView &) override { ++started; }
    void didFinishLoad(WebView &, int status) override { finished.append(status); }
    void didFailLoad(WebView &, const QString &error) override { failures.append(error); }
};

// Googletest builds a new fixture for each test, so the view and its recorder start fresh, while
// the sandbox and the bridge stay the same.
class WebBridge : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.setDelegate(&recorder);
        view.resize(390, 844);
        view.show();
        // The log is shared by the whole program; without this, the checks for exactly one request
        // would count those of earlier tests.
        sandbox().clearRequests();
    }

    // Loads and waits for the delegate's verdict; returns the HTTP status, 0 on failure, -1 when
    // nothing came.
    int load(const QUrl &url)
    {
        // Sizes are taken before the request, so the verdict of an earlier load in the same test
        // cannot satisfy the wait.
        const qsizetype finishedBefore = recorder.finished.size();
        const qsizetype failuresBefore = recorder.failures.size();
        view.loadRequest(url);
        if (!QTest::qWaitFor([&] {
                return recorder.finished.size() > finishedBefore || recorder.failures.size() > failuresBefore;
            }, 20000))
            return -1;
        // A failure takes precedence over a finish that came in the same wait. An HTTP error is no
        // failure here: a 404 page returns 404.
        return recorder.failures.size() > failuresBefore ? 0 : recorder.finished.last();
    }

    QVariant js(const QString &script) { return view.evaluateJavaScriptAndWait(script); }

    // Runs an async script that stores its outcome in window.outcome, and waits for it.
    QVariant jsAsync(const QString &body)
    {
        // The evaluation does not wait for a promise, so the result is parked in a window property
        // and polled. It is reset first, or the outcome of an earlier script would be taken for
        // this one. A rejection becomes an "error: ..." string, which fails the caller's
        // comparison at once instead of running into the time-out.
        js(QStringLiteral("window.outcome = undefined; (async () => { %1 })().then(v => window.outcome = v,"
                          " e => window.outcome = 'error: ' + e);")
               .arg(body));
        QVariant outcome;
        // An undefined outcome arrives as an invalid QVariant, so the body must return a defined
        // value or this waits the full 20 seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            outcome = js(QStringLiteral("window.outcome"));
            return outcome.isValid();
        }, 20000)) << "no outcome of: " << qPrintable(body);
        return outcome;
    }

    QList<QJsonObject> sandboxRequests(const QString &path)
    {
        QList<QJsonObject> matching;
        for (const auto &entry : sandbox().requests()) {
            if (entry.toObject().value(QStringLiteral("path")).toString() == path)
                matching.append(entry.toObject());
        }
        return matching;
    }

    // Declared before the view and therefore destroyed after it, since the view was given its
    // address as delegate.
    Recorder recorder;
    WebView view;
};

// Matches by name alone and returns the first hit, whatever its domain or path, so the tests need
// cookie names that nothing else uses.
std::optional<HttpCookie> jarCookie(const QString &name)
{
    for (const HttpCookie &cookie : CookieStore::shared().cookies()) {
        if (cookie.name == name)
            return cookie;
    }
    return std::nullopt;
}

// Sees every request of the loading system, takes none.
class WatchingProtocol : public UrlProtocol {
public:
    using UrlProtocol::UrlProtocol;
    static bool canInitWithRequest(const UrlRequest &request)
    {
        // Requests may be offered on another thread than the test's, which clears and reads the
        // same list.
        std::lock_guard lock(mutex);
        seen.append(request.url);
        // Declining leaves the request to the normal way of loading, so the page still comes from
        // the sandbox.
        return false;
    }
    void startLoading() override {}
    void stopLoading() override {}

    static inline std::mutex mutex;
    static inline QList<QUrl> seen;
};

// Answers /memory/<name> from memory, cacheable by its headers; the storage policy it gives
// depends on the name.
class MemoryProtocol : public UrlProtocol {
public:
    using UrlProtocol::UrlProtocol;
    static bool canInitWithRequest(const UrlRequest &request)
    {
        // Only this folder is claimed; the page that runs the fetches still comes from the
        // sandbox.
        return request.url.host() == QLatin1String("www.solvarkin.test")
            && request.url.path().startsWith(QLatin1String("/memory/"));
    }
    void startLoading() override
    {
        const QString path = request().url.path();
        {
            // The lock has a block of its own, so it is released before the client is called and
            // other code runs.
            std::lock_guard lock(mutex);
            ++starts[path];
        }
        platform::HttpResponse response(request().url, 200,
                                        {{QStringLiteral("Content-Type"), QStringLiteral("text/plain")},
                                         {QStringLiteral("Cache-Control"), QStringLiteral("max-age=600")}});
        // Both kinds of answer carry the same max-age=600 header, so a difference in what the page
        // sees can come only from this policy.
        client()->urlProtocolDidReceiveResponse(response, path.endsWith(QLatin1String("forbidden.txt"))
                                                              ? platform::UrlCacheStoragePolicy::NotAllowed
                                                              : platform::UrlCacheStoragePolicy::Allowed);
        client()->urlProtocolDidLoadData("from memory");
        client()->urlProtocolDidFinishLoading();
    }
    void stopLoading() override {}

    // Counts how often the protocol was really asked; an answer out of the engine's cache does not
    // add to it. A path never asked for gives 0.
    static int startsFor(const QString &path)
    {
        std::lock_guard lock(mutex);
        return starts[path];
    }

    static inline std::mutex mutex;
    static inline std::map<QString, int> starts;
};

// Fails every load under /offline/ as the loading system does without a connection.
class OfflineProtocol : public UrlProtocol {
public:
    using UrlProtocol::UrlProtocol;
    static bool canInitWithRequest(const UrlRequest &request)
    {
        return request.url.path().startsWith(QLatin1String("/offline/"));
    }
    void startLoading() override
    {
        // No response comes before the error, so there is no HTTP status for the engine to show.
        client()->urlProtocolDidFailWithError(
            platform::NetError(platform::UrlErrorCode::NotConnectedToInternet, request().url));
    }
    void stopLoading() override {}
};

// The first load checks origin, secure context and sub-resources; the reload then checks that
// storage written by the first visit is still there for the second.
TEST_F(WebBridge, CardPageLoadsAtTheWebHostsAddressWithEverySubResourceAndKeepsItsLocalStorage)
{
    ASSERT_EQ(load(webUrl(QStringLiteral("/test-cards/card.html"))), 200) << recorder.failures.join(' ').toStdString();
    EXPECT_EQ(js(QStringLiteral("location.origin")).toString(), QStringLiteral("https://www.solvarkin.test"));
    EXPECT_EQ(js(QStringLiteral("window.isSecureContext")).toBool(), true);
    // A finished load does not say that the page's script is done, so the test polls the flag the
    // script sets.
    ASSERT_TRUE(QTest::qWaitFor([&] { return js(QStringLiteral("window.cardReady === true")).toBool(); }, 10000));
    EXPECT_EQ(js(QStringLiteral("window.imagesLoaded")).toInt(), 8);
    // No default style gives this colour, so it shows that a stylesheet was applied and not merely
    // requested.
    EXPECT_EQ(js(QStringLiteral("getComputedStyle(document.getElementById('heading')).color")).toString(),
              QStringLiteral("rgb(1, 2, 3)"));
    const auto pageRequests = sandboxRequests(QStringLiteral("/test-cards/card.html"));
    ASSERT_EQ(pageRequests.size(), 1);
    // The server sees the public name without the bridge's port, as if it had been asked directly.
    EXPECT_EQ(pageRequests.first().value(QStringLiteral("headers")).toObject().value(QStringLiteral("host")).toString(),
              QStringLiteral("www.solvarkin.test"));

    // Only the increase is compared, for example from 1 to 2, so the starting count does not
    // matter.
    const QString visits = js(QStringLiteral("localStorage.getItem('visits')")).toString();
    // Cleared so that the wait after the reload cannot be met by the old document's flag.
    js(QStringLiteral("window.cardReady = false"));
    const qsizetype finishedBefore = recorder.finished.size();
    view.reload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.finished.size() > finishedBefore; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return js(QStringLiteral("window.cardReady === true")).toBool(); }, 10000));
    EXPECT_EQ(js(QStringLiteral("localStorage.getItem('visits')")).toInt(), visits.toInt() + 1);
}

// Follows cookies from three origins, the app, the server and a script, and ends with one request
// that must carry them all.
TEST_F(WebBridge, CookiesTravelBetweenTheAppsJarThePageAndTheServer)
{
    HttpCookie fromApp;
    fromApp.name = QStringLiteral("app_cookie");
    fromApp.value = QStringLiteral("A1");
    fromApp.domain = QStringLiteral("www.solvarkin.test");
    fromApp.hostOnly = true;
    fromApp.secure = true;
    // Set before the load, because the very first page request is expected to carry it.
    CookieStore::shared().setCookie(fromApp);

    ASSERT_EQ(load(webUrl(QStringLiteral("/test-cards/card.html"))), 200);
    EXPECT_TRUE(js(QStringLiteral("document.cookie")).toString().contains(QLatin1String("app_cookie=A1")));
    const auto pageRequests = sandboxRequests(QStringLiteral("/test-cards/card.html"));
    ASSERT_EQ(pageRequests.size(), 1);
    EXPECT_TRUE(pageRequests.first()
                    .value(QStringLiteral("headers")).toObject().value(QStringLiteral("cookie")).toString()
                    .contains(QLatin1String("app_cookie=A1")));

    // Set by the server: the jar gets both, the page sees the one that is not HttpOnly.
    EXPECT_EQ(jsAsync(QStringLiteral("return (await fetch('/test-cards/set-cookie')).status;")).toInt(), 200);
    // Checked without waiting: a cookie set by a response must be in the jar by the time the
    // script has its answer. The cookie set by script further down gets up to 5 seconds instead.
    ASSERT_TRUE(jarCookie(QStringLiteral("sandbox_js")));
    ASSERT_TRUE(jarCookie(QStringLiteral("sandbox_http")));
    EXPECT_TRUE(jarCookie(QStringLiteral("sandbox_http"))->httpOnly);
    const QString pageCookies = js(QStringLiteral("document.cookie")).toString();
    EXPECT_TRUE(pageCookies.contains(QLatin1String("sandbox_js=S1")));
    EXPECT_FALSE(pageCookies.contains(QLatin1String("sandbox_http")));

    // Set by script: sent at once, and kept in the jar.
    EXPECT_EQ(jsAsync(QStringLiteral("document.cookie = 'js_cookie=J1; path=/; secure';"
                                     "return (await fetch('/test-cards/echo', {method: 'POST', body: 'x'})).status;"))
                  .toInt(),
              200);
    const auto echoRequests = sandboxRequests(QStringLiteral("/test-cards/echo"));
    ASSERT_EQ(echoRequests.size(), 1);
    const QString sent = echoRequests.first().value(QStringLiteral("headers")).toObject().value(QStringLiteral("cookie")).toString();
    // The HttpOnly cookie is hidden from document.cookie but must still be sent to the server.
    for (const char *expected : {"js_cookie=J1", "sandbox_http=H1", "sandbox_js=S1", "app_cookie=A1"})
        EXPECT_TRUE(sent.contains(QLatin1String(expected))) << expected << " in " << sent.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([] { return jarCookie(QStringLiteral("js_cookie")).has_value(); }, 5000));

    // The jar outlives the test. A cookie that never arrived is skipped, so the clean-up also
    // works after a failed expectation.
    for (const char *name : {"app_cookie", "sandbox_js", "sandbox_http", "js_cookie"}) {
        if (const auto cookie = jarCookie(QString::fromLatin1(name)))
            CookieStore::shared().deleteCookie(*cookie);
    }
}

TEST_F(WebBridge, RegisteredProtocolsSeeThePageAndItsSubResources)
{
    {
        // The block ends the lock before the load starts; canInitWithRequest takes the same
        // non-recursive mutex and would otherwise block.
        std::lock_guard lock(WatchingProtocol::mutex);
        WatchingProtocol::seen.clear();
    }
    UrlProtocol::registerClass<WatchingProtocol>();
    const int status = load(webUrl(QStringLiteral("/test-cards/card.html")));
    const bool ready = QTest::qWaitFor([&] { return js(QStringLiteral("window.cardReady === true")).toBool(); }, 10000);
    // Unregistered before the assertions, since a failing one returns from the test at once and
    // would leave the protocol in place for the tests after it.
    UrlProtocol::unregisterClass<WatchingProtocol>();
    ASSERT_EQ(status, 200);
    ASSERT_TRUE(ready) << "the card's script never ran";

    std::lock_guard lock(WatchingProtocol::mutex);
    QStringList expected{QStringLiteral("card.html"), QStringLiteral("card.css"), QStringLiteral("card.js")};
    // With the eight tiles, eleven addresses are expected. They are compared as public https
    // addresses, so a protocol must not be shown the bridge's local one.
    for (int i = 1; i <= 8; ++i)
        expected.append(QStringLiteral("tile-%1.png").arg(i));
    for (const QString &name : expected)
        EXPECT_TRUE(WatchingProtocol::seen.contains(webUrl(QStringLiteral("/test-cards/") + name))) << name.toStdString();
}

TEST_F(WebBridge, AProtocolThatForbidsStorageKeepsTheEnginesCacheFromAnsweringForIt)
{
    UrlProtocol::registerClass<MemoryProtocol>();
    ASSERT_EQ(load(webUrl(QStringLiteral("/test-cards/second.html"))), 200);
    // The fetches run one after the other and each body is read to its end, so the second request
    // for a name can be answered from the cache. Each entry joins the body and the cache-control
    // header the page saw.
    const QVariant outcome = jsAsync(QStringLiteral(
        "const out = [];"
        "for (const name of ['allowed.txt', 'allowed.txt', 'forbidden.txt', 'forbidden.txt']) {"
        "  const response = await fetch('/memory/' + name);"
        "  out.push(await response.text() + '|' + response.headers.get('cache-control'));"
        "}"
        "return out.join(',');"));
    UrlProtocol::unregisterClass<MemoryProtocol>();

    // The protocol sent max-age=600 for both names; for the forbidden one the page must see
    // no-store, the header that keeps the engine from storing it.
    EXPECT_EQ(outcome.toString(), QStringLiteral("from memory|max-age=600,from memory|max-age=600,"
                                                 "from memory|no-store,from memory|no-store"));
    // The engine's cache answered the second request for the cacheable answer, never for the other.
    EXPECT_EQ(MemoryProtocol::startsFor(QStringLiteral("/memory/allowed.txt")), 1);
    // Four fetches thus make three starts: one for the allowed name and two for the forbidden one.
    EXPECT_EQ(MemoryProtocol::startsFor(QStringLiteral("/memory/forbidden.txt")), 2);
}

TEST_F(WebBridge, RedirectsStatusesAndBodiesReachTheEngineUnchanged)
{
    // The status is that of the page at the end of the redirect, and the view's address must have
    // moved there with it.
    ASSERT_EQ(load(webUrl(QStringLiteral("/test-cards/redirect"))), 200);
    EXPECT_EQ(view.url(), webUrl(QStringLiteral("/test-cards/second.html?from=redirect")));
    // A fetch with manual redirects reports this type only when it receives the redirect itself;
    // had it been followed on the way, the page would see an ordinary answer.
    EXPECT_EQ(jsAsync(QStringLiteral("return (await fetch('/test-cards/redirect', {redirect: 'manual'})).type;")).toString(),
              QStringLiteral("opaqueredirect"));

    EXPECT_EQ(load(webUrl(QStringLiteral("/test-cards/non-authoritative"))), 203);
    EXPECT_EQ(load(webUrl(QStringLiteral("/test-cards/missing.html"))), 404);
    // An error status with a body, like the 404 above, is a finished load and not a failed one.
    EXPECT_TRUE(recorder.failures.isEmpty());

    // Bodies come back byte for byte: every byte value in one larger than a read, and a form
    // larger than what the HTTP library would read as a form.
    ASSERT_EQ(load(webUrl(QStringLiteral("/test-cards/second.html"))), 200);
    // Each makeBody script must define a constant named body, which the shared script below sends.
    // A size of 0 skips the check of the bytes the server logged.
    const struct {
        const char *method;
        const char *makeBody;
        const char *contentType;
        qsizetype size;
    } cases[] = {
        {"PUT", "const body = new Blob([Uint8Array.from({length: 300000}, (_, i) => (i * 7) % 256)],"
                "  {type: 'application/octet-stream'});",
         "application/octet-stream", 300000},
        {"POST", "const body = new URLSearchParams({a: 'x y&z=1/ø'.repeat(2000)});",
         "application/x-www-form-urlencoded;charset=UTF-8", 0},
    };
    for (const auto &testCase : cases) {
        // Cleared for each case, so that exactly one echo request is expected every time.
        sandbox().clearRequests();
        // The page serializes the body itself and compares the echo with that. The lengths are
        // compared as well, because every() alone would accept an echo cut short. The form encodes
        // to 40002 bytes: 2 for "a=" and 20 for each of the 2000 repeats.
        const QVariant echoed = jsAsync(QStringLiteral(
            "%1"
            "const sent = new Uint8Array(await new Response(body).arrayBuffer());"
            "const response = await fetch('/test-cards/echo', {method: '%2', body});"
            "const back = new Uint8Array(await response.arrayBuffer());"
            "return [response.status, response.headers.get('x-echo-method'), response.headers.get('x-echo-content-type'),"
            "  back.length === sent.length && back.every((value, i) => value === sent[i])].join(' ');")
                                        .arg(QLatin1String(testCase.makeBody), QLatin1String(testCase.method)));
        EXPECT_EQ(echoed.toString(), QStringLiteral("200 %1 %2 true")
                                         .arg(QLatin1String(testCase.method), QLatin1String(testCase.contentType)));
        const auto echoRequests = sandboxRequests(QStringLiteral("/test-cards/echo"));
        ASSERT_EQ(echoRequests.size(), 1);
        if (testCase.size > 0) {
            // Checks the way up on its own, from what the server logged. The last byte has index
            // 299999, and 299999 * 7 % 256 is 25; the casts are needed because char may be signed.
            const QByteArray received =
                QByteArray::fromBase64(echoRequests.first().value(QStringLiteral("bodyBase64")).toString().toLatin1());
            ASSERT_EQ(received.size(), testCase.size);
            EXPECT_EQ(quint8(received.at(testCase.size - 1)), quint8(((testCase.size - 1) * 7) % 256));
        }
    }
}

TEST_F(WebBridge, AFailedLoadIsAFailureForThePageAndItsScripts)
{
    UrlProtocol::registerClass<OfflineProtocol>();
    ASSERT_EQ(load(webUrl(QStringLiteral("/test-cards/second.html"))), 200);
    // By the Fetch standard a network error rejects with a TypeError, while any HTTP status, even
    // an error one, would resolve and return "answered".
    EXPECT_EQ(jsAsync(QStringLiteral("try { await fetch('/offline/data.json'); return 'answered'; }"
                                     " catch (error) { return error.name; }")).toString(),
              QStringLiteral("TypeError"));
    EXPECT_EQ(load(webUrl(QStringLiteral("/offline/card.html"))), 0);
    UrlProtocol::unregisterClass<OfflineProtocol>();
    // One failure, from the page load alone: the failed fetch before it belongs to a script and
    // must not reach the delegate.
    EXPECT_EQ(recorder.failures.size(), 1);
}

TEST_F(WebBridge, AppLinksFromScriptReachTheDecisionHookAndAreNotLoaded)
{
    const QUrl card = webUrl(QStringLiteral("/test-cards/card.html"));
    ASSERT_EQ(load(card), 200);
    const int startedBefore = recorder.started;
    const qsizetype finishedBefore = recorder.finished.size();
    // Collects what the engine itself reports as ended, apart from the delegate's callbacks, to
    // tell when the refused navigations are over.
    QList<QUrl> engineEnded;
    QObject::connect(view.engineView()->page(), &QWebEnginePage::loadingChanged, &view,
                     [&engineEnded](const QWebEngineLoadingInfo &info) {
                         if (info.status() == QWebEngineLoadingInfo::LoadStoppedStatus
                             || info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
                             engineEnded.append(info.url());
                     });
    // Covers addresses with and without slashes after the scheme, and schemes that carry a whole
    // https address; each must reach the delegate unchanged.
    const QStringList links{QStringLiteral("svk-open://card?x=1"), QStringLiteral("svk-open:reisekort?land=se"),
                            QStringLiteral("svk-open-app://solvarkin-meld-skade"),
                            QStringLiteral("browser:https://www.solvarkin.test/test-cards/second.html"),
                            QStringLiteral("browser-external:https://www.example.com/")};
    for (const QString &link : links) {
        // Links go one at a time, each waiting for its callback, so that a new navigation cannot
        // replace one still undecided.
        const qsizetype before = recorder.navigations.size();
        js(QStringLiteral("location.href = '%1'").arg(link));
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.navigations.size() > before; }, 5000)) << link.toStdString();
        const auto &navigation = recorder.navigations.last();
        EXPECT_EQ(navigation.url.toString(), link);
        EXPECT_TRUE(navigation.mainFrame);
    }
    // A tap on a link of the page takes the same way.
    const qsizetype before = recorder.navigations.size();
    js(QStringLiteral("document.getElementById('app-link').click()"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.navigations.size() > before; }, 5000));
    // The type tells a click on a link apart from other navigations; the script-set addresses
    // above are not checked for theirs.
    EXPECT_EQ(recorder.navigations.last().type, WebView::NavigationType::LinkClicked);

    // Refused navigations neither start nor end a load. The engine still starts and then stops
    // each of them on its own; once it has stopped the last one, all of them are over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineEnded.size() == links.size() + 1; }, 10000))
        << engineEnded.size();
    EXPECT_EQ(recorder.started, startedBefore);
    EXPECT_EQ(recorder.finished.size(), finishedBefore);
    EXPECT_EQ(view.url(), card);
    // The address alone could be kept while the content was replaced; the title shows that the
    // card's document is still there.
    EXPECT_EQ(js(QStringLiteral("document.title")).toString(), QStringLiteral("Testkort"));
    EXPECT_TRUE(recorder.failures.isEmpty()) << recorder.failures.join(' ').toStdString();
}

} // namespace webbridgetest
