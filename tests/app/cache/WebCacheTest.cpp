// A card page in a web view, through the loopback bridge and the interceptor: loaded once online,
// then shown offline from the response cache.
#include "CacheTestSupport.h"
#include "SessionTestSupport.h"
#include "WebEngineEnvironment.h"

#include <app/cache/UrlProtocol.h>
#include <app/shell/Constants.h>

#include <platform/net/Reachability.h>
#include <platform/webview/WebView.h>

#include <QTest>

#include <gtest/gtest.h>

using namespace svk;
using sessiontest::Backend;

namespace {

const bool webCacheWebEngine = sessiontest::registerWebEngineEnvironment();

struct Loads : platform::web::WebView::Delegate {
    QList<int> finished;
    QStringList failures;
    void didFinishLoad(platform::web::WebView &, int status) override { finished.append(status); }
    void didFailLoad(platform::web::WebView &, const QString &error) override { failures.append(error); }
};

// Loads `url` in a new view and returns the page's title element text ("" when it did not load).
QString showCard(const QUrl &url, QString *cachedAt = nullptr)
{
    platform::web::WebView view;
    Loads loads;
    view.setDelegate(&loads);
    view.resize(390, 844);
    view.show();
    view.loadRequest(url);
    if (!QTest::qWaitFor([&]() { return !loads.finished.isEmpty() || !loads.failures.isEmpty(); }, 30000) || loads.finished.isEmpty())
        return QString();
    if (cachedAt) {
        // The document's own answer, asked again from the page: the cache marks what it answers.
        *cachedAt = view.evaluateJavaScriptAndWait(
                            "var x = new XMLHttpRequest(); x.open('GET', location.href, false); x.send();"
                            "x.getResponseHeader('X-Date-Cached') || ''")
                        .toString();
    }
    const QString title = view.evaluateJavaScriptAndWait("document.getElementById('tittel').textContent").toString();
    view.setDelegate(nullptr);
    return title;
}

} // namespace

TEST(WebCache, CardPageShowsOfflineFromTheCache)
{
    cachetest::TempCache cache;
    UrlProtocol::setCacheManager(&cache.manager);
    platform::UrlProtocol::registerClass<svk::UrlProtocol>();
    platform::Reachability::setOverride(true);
    Backend::shared().clearRequests();

    const QUrl card(Constants::URLs::BASE() + "_public/session-kort/reise.html");
    EXPECT_EQ(showCard(card), "Reiseforsikring");
    EXPECT_EQ(Backend::shared().requestsTo("/_public/session-kort/reise.html").size(), 1);
    EXPECT_TRUE(cachetest::storedSoon(cache.manager, card.toString()));
    EXPECT_TRUE(cachetest::storedSoon(cache.manager, Constants::URLs::BASE() + "_public/session-kort/kort.css"));

    platform::Reachability::setOverride(false);
    Backend::shared().clearRequests();
    QString cachedAt;
    EXPECT_EQ(showCard(card, &cachedAt), "Reiseforsikring");
    EXPECT_FALSE(cachedAt.isEmpty());
    EXPECT_TRUE(Backend::shared().requests().isEmpty());

    platform::Reachability::setOverride(std::nullopt);
    platform::UrlProtocol::unregisterClass<svk::UrlProtocol>();
    UrlProtocol::setCacheManager(nullptr);
}
