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
#include <app/cards/CardStoreFactory.h>
#include <app/deck/JavascriptExecutor.h>
#include <app/shell/Constants.h>

#include <platform/core/DevelopmentOverrides.h>
#include <platform/webview/WebView.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

using namespace svk;
using decktest::DeckWindow;

namespace {

const bool offlineCardsWebEngine = sessiontest::registerWebEngineEnvironment();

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

TEST(OfflineCards, TheAppKeepsThePagesItShowedWhenItQuitsSoon)
{
    // The app against a sandbox of its own, in a home of its own; it quits once its first screen has
    // rendered, long before the response cache's 10-second save.
    testsupport::SandboxProcess backEnd;
    ASSERT_TRUE(backEnd.isRunning());
    QTemporaryDir home;
    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", home.filePath(".local/share"));
    environment.insert("XDG_CONFIG_HOME", home.filePath(".config"));
    environment.insert("XDG_CACHE_HOME", home.filePath(".cache"));
    // A session of its own: the app runs once per session.
    QDir(home.path()).mkdir("runtime");
    QFile::setPermissions(home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(SOLVARKIN_PROGRAM),
              {"--screenshot", home.filePath("first.png"), "--ca-file", testsupport::SandboxProcess::caFile(), "--connect-to",
               QStringLiteral("%1:443:127.0.0.1:%2").arg(Constants::WEB_HOST()).arg(backEnd.port())});
    ASSERT_TRUE(app.waitForFinished(120000));
    ASSERT_EQ(app.exitCode(), 0);
    bool loginCardServed = false;
    for (const QJsonValue &request : backEnd.requests())
        loginCardServed = loginCardServed || request.toObject().value("path").toString().endsWith("innlogging/index.html");
    ASSERT_TRUE(loginCardServed);

    QDirIterator found(home.path(), {"Prepopulated_prod.sqlite"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    ASSERT_TRUE(found.hasNext());
    const QString library = QFileInfo(found.next()).absolutePath();
    CacheManagedObjectContext stack(CacheLocations{library, std::nullopt}, 3600);
    CacheManager stored(stack.managedObjectContext());
    // The login card's address from the signed-out deck's file, not from the card store, whose
    // making would fetch the deck again as the test ends.
    const CardList signedOut = CardStoreFactory::create()->createCardsFromFile(false);
    ASSERT_FALSE(signedOut.empty());
    EXPECT_TRUE(stored.cachedExactVersionForUrl(signedOut.at(0)->cardURL().toString()));
}
