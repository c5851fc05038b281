// Card pages seen once online show again from the response cache after the back end has gone: the
// carousel loads the deck against a sandbox of its own, the sandbox is taken away, the web
// engine's own cache emptied, and a carousel started again shows the same pages.
#include "CacheTestSupport.h"
#include "DeckTestSupport.h"
#include "SandboxProcess.h"
#include "SessionTestSupport.h"
#include "WebEngineEnvironment.h"

#include <app/cache/UrlProtocol.h>
#include <app/cards/CardStore.h>
#include <app/deck/JavascriptExecutor.h>
#include <app/shell/Constants.h>

#include <platform/core/DevelopmentOverrides.h>
#include <platform/webview/WebView.h>

#include <QTest>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

using namespace svk;
using decktest::DeckWindow;

namespace {

const bool webEngine = sessiontest::registerWebEngineEnvironment();

// The heading of the card page in each of the carousel's first two cells.
QStringList shownCards(DeckWindow &deck)
{
    QStringList headings;
    for (int row = 0; row < 2; ++row) {
        if (!deck.waitForCardPage(row))
            return headings;
        auto *cell = qobject_cast<CardCollectionViewCell *>(
            deck.carousel->cardCollectionView()->cellForItem(platform::IndexPath::forItem(row)));
        headings << decktest::evaluate(cell->webView(), "document.querySelector('h1').textContent").toString();
    }
    return headings;
}

} // namespace

TEST(OfflineCards, TheDeckSeenOnlineShowsAgainWithoutTheBackEnd)
{
    sessiontest::Backend::shared().startClean();
    ASSERT_EQ(CardStore::sharedInstance().cards().size(), 5);
    cachetest::TempCache cache;
    UrlProtocol::setCacheManager(&cache.manager);
    platform::UrlProtocol::registerClass<svk::UrlProtocol>();
    platform::DevelopmentOverrides &overrides = platform::DevelopmentOverrides::shared();
    const QStringList shared = overrides.connectTo;
    auto sandbox = std::make_unique<testsupport::SandboxProcess>();
    ASSERT_TRUE(sandbox->isRunning());
    overrides.connectTo = {QStringLiteral("%1:443:127.0.0.1:%2").arg(Constants::WEB_HOST()).arg(sandbox->port())};
    QWebEngineProfile::defaultProfile()->clearHttpCache();

    QStringList online;
    {
        decktest::HookRecorder hooks;
        DeckWindow deck;
        online = shownCards(deck);
        ASSERT_EQ(online, (QStringList{"Logg inn", "Velkommen til Solvarkin"}));
        EXPECT_FALSE(sandbox->requests().isEmpty()) << "the pages came from the back end";
        for (int row = 0; row < 2; ++row)
            EXPECT_TRUE(cachetest::storedSoon(cache.manager, CardStore::sharedInstance().cards().at(row)->cardURL().toString()));
        EXPECT_TRUE(cachetest::storedSoon(
            cache.manager, Constants::URLs::BASE() + "_public/shared/application/tarnvik-mobilapp-web/1.0.0/cards/felles/kort.js"));
    }
    JavascriptExecutor::sharedInstance().reset();

    sandbox.reset();
    QWebEngineProfile::defaultProfile()->clearHttpCache();
    {
        decktest::HookRecorder hooks;
        DeckWindow deck;
        EXPECT_EQ(shownCards(deck), online);
    }

    overrides.connectTo = shared;
    platform::UrlProtocol::unregisterClass<svk::UrlProtocol>();
    UrlProtocol::setCacheManager(nullptr);
    JavascriptExecutor::sharedInstance().reset();
}
