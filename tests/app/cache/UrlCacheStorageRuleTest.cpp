// What the shared URL cache keeps of the customer: the app's rule, and a sign-in and "Logg ut"
// through the URL-loading system against the sandbox, with the URL cache's folder scanned after.
#include "CacheTestSupport.h"
#include "QtPrinters.h"
#include "SessionTestSupport.h"

#include <app/cache/UrlCacheStorageRule.h>
#include <app/cache/UrlProtocol.h>
#include <app/cards/ReisekortRetriever.h>
#include <app/session/KeychainManager.h>
#include <app/session/TokenController.h>
#include <app/session/UserManager.h>
#include <app/shell/Constants.h>
#include <app/shell/NotificationNames.h>

#include <platform/net/CookieStore.h>
#include <platform/net/Reachability.h>
#include <platform/net/UrlCache.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace svk;
using platform::UrlCacheStoragePolicy;
using sessiontest::Backend;
using sessiontest::NotificationRecorder;

namespace urlcachestorageruletest {

platform::UrlRequest get(const QString &address)
{
    return platform::UrlRequest(QUrl(address));
}

platform::HttpResponse answerFrom(const QString &address)
{
    return platform::HttpResponse(QUrl(address), 200, {});
}

TEST(UrlCacheStorageRule, WhatMayReachTheDisk)
{
    const QString base = Constants::URLs::BASE();
    const QString publicPage = base + "_public/shared/application/tarnvik-mobilapp-web/1.0.0/cards/bank/index.html";
    struct Case {
        const char *what;
        QString request;
        QString answeredBy;
        const char *header;
        UrlCacheStoragePolicy policy;
    };
    const Case cases[] = {
        {"a public card page", publicPage, publicPage, nullptr, UrlCacheStoragePolicy::Allowed},
        {"a cms page", base + "cms/artikkel", base + "cms/artikkel", nullptr, UrlCacheStoragePolicy::Allowed},
        {"the exchange rates", Constants::URLs::EXCHANGE_RATES() + "/kurser", Constants::URLs::EXCHANGE_RATES() + "/kurser",
         nullptr, UrlCacheStoragePolicy::Allowed},
        {"another host", "https://tiles.example/1/2/3.png", "https://tiles.example/1/2/3.png", nullptr,
         UrlCacheStoragePolicy::Allowed},
        {"the CSRF token", Constants::URLs::CSRF_TOKEN(), Constants::URLs::CSRF_TOKEN(), nullptr, UrlCacheStoragePolicy::NotAllowed},
        {"the CSRF token with a query", Constants::URLs::CSRF_TOKEN() + "?t=1", Constants::URLs::CSRF_TOKEN() + "?t=1", nullptr,
         UrlCacheStoragePolicy::NotAllowed},
        {"the travel cards", Constants::URLs::REISEKORT(), Constants::URLs::REISEKORT(), nullptr,
         UrlCacheStoragePolicy::AllowedInMemoryOnly},
        {"the deck (the signed-in one has the customer)", Constants::URLs::KORTSTOKK(), Constants::URLs::KORTSTOKK(), nullptr,
         UrlCacheStoragePolicy::AllowedInMemoryOnly},
        {"the login service", Constants::URLs::EAI() + "op", Constants::URLs::EAI() + "op", nullptr,
         UrlCacheStoragePolicy::AllowedInMemoryOnly},
        {"the host in capitals", "https://WWW.SOLVARKIN.TEST/ip-web/kunde/oversikt", "https://WWW.SOLVARKIN.TEST/ip-web/kunde/oversikt",
         nullptr, UrlCacheStoragePolicy::AllowedInMemoryOnly},
        {"a public address the login service answered", publicPage, Constants::URLs::EAI() + "op", nullptr,
         UrlCacheStoragePolicy::AllowedInMemoryOnly},
        {"a public page asked with the session's token", publicPage, publicPage, "token",
         UrlCacheStoragePolicy::AllowedInMemoryOnly},
        {"another host asked with the session's device", "https://tiles.example/a", "https://tiles.example/a", "devid",
         UrlCacheStoragePolicy::AllowedInMemoryOnly},
    };
    for (const Case &c : cases) {
        platform::UrlRequest request = get(c.request);
        if (c.header)
            request.setValue(QStringLiteral("verdi"), QString::fromLatin1(c.header));
        EXPECT_EQ(rawValue(UrlCacheStorageRule::policyFor(request, answerFrom(c.answeredBy))), rawValue(c.policy)) << c.what;
    }
}

// The bytes of every file below `folder` that hold `marker`, as the answer's body holds it (UTF-8)
// or as the file's text fields do (UTF-16).
QStringList filesHolding(const QString &folder, const QString &marker)
{
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        QByteArray utf16;
        for (const QChar c : marker)
            utf16 += char(c.unicode() >> 8), utf16 += char(c.unicode() & 0xff);
        if (bytes.contains(marker.toUtf8()) || bytes.contains(utf16))
            found << QFileInfo(file).fileName();
    }
    return found;
}

class UrlCacheOfTheCustomer : public ::testing::Test {
protected:
    void SetUp() override
    {
        Backend::shared().startClean();
        UrlProtocol::setCacheManager(&responseCache.manager);
        platform::UrlProtocol::registerClass<svk::UrlProtocol>();
        platform::Reachability::setOverride(true);
        previous = platform::UrlCache::shared();
        // As the app installs it, in a folder of the test's own.
        platform::UrlCache::setShared(
            std::make_shared<platform::UrlCache>(1 << 22, 1 << 24, urlCacheFolder(), UrlCacheStorageRule::policyFor));
    }
    void TearDown() override
    {
        platform::UrlCache::setShared(previous);
        platform::Reachability::setOverride(std::nullopt);
        platform::UrlProtocol::unregisterClass<svk::UrlProtocol>();
        UrlProtocol::setCacheManager(nullptr);
        KeychainManager::sharedManager().clear();
    }

    QString urlCacheFolder() const { return folder.filePath(QStringLiteral("UrlCache")); }

    QTemporaryDir folder;
    cachetest::TempCache responseCache;
    std::shared_ptr<platform::UrlCache> previous;
};

// A plain sign-in (the web session, the CSRF token, the registration), the travel cards and the
// signed-in deck fetched, "Logg ut", the app closed: the URL cache's folder holds nothing of the
// customer or the session, and the public card page stays stored in both caches.
TEST_F(UrlCacheOfTheCustomer, NothingOfASignInStaysInTheFolderAfterTheSignOut)
{
    const QString publicPage = Constants::URLs::BASE() + "_public/shared/application/tarnvik-mobilapp-web/1.0.0/cards/bank/index.html";
    ASSERT_EQ(sessiontest::send(get(publicPage)).response->statusCode, 200);

    Backend::shared().signInOnTheWeb();
    NotificationRecorder posted({QString::fromLatin1(Notification::TOKEN_CREATED), QString::fromLatin1(Notification::REISEKORT_RETRIEVED),
                                 QString::fromLatin1(Notification::LOGOUT_EVENT)});
    TokenController::create()->registerDevice();
    ASSERT_TRUE(posted.waitFor(QString::fromLatin1(Notification::TOKEN_CREATED), 1, 30000));
    ASSERT_TRUE(UserManager::sharedInstance().isLoggedIn());
    ReisekortRetriever::create()->alleReisekort();
    ASSERT_TRUE(posted.waitFor(QString::fromLatin1(Notification::REISEKORT_RETRIEVED), 1, 30000));
    const sessiontest::Reply deck = sessiontest::send(get(Constants::URLs::KORTSTOKK() + "?platform=iOS"));
    ASSERT_TRUE(deck.data && deck.data->contains("1000234567")) << "not the signed-in deck";
    ASSERT_EQ(Backend::shared().requestsTo("/ip-web/kunde/csrf-token").size(), 1);

    UserManager::sharedInstance().unregisterDevice();
    ASSERT_TRUE(posted.waitFor(QString::fromLatin1(Notification::LOGOUT_EVENT), 1, 30000));
    platform::UrlCache::setShared(previous); // the app closed: only the folder is left

    const QStringList markers{"01020312345", "Kari Nordmann", "R-7100231", "sandbox-csrf-token", "csrfToken", "1000234567"};
    for (const QString &marker : markers)
        EXPECT_EQ(filesHolding(urlCacheFolder(), marker), QStringList()) << marker.toStdString();

    // What the offline mode reads is kept as before: the public page, in the URL cache's folder and
    // in the response cache, which answers it offline.
    EXPECT_EQ(filesHolding(urlCacheFolder(), "tarnvik-mobilapp-web/1.0.0/cards/bank/index.html").size(), 1);
    platform::Reachability::setOverride(false);
    const sessiontest::Reply offline = sessiontest::send(get(publicPage));
    ASSERT_TRUE(offline.response);
    EXPECT_EQ(offline.response->statusCode, 200);
    EXPECT_EQ(Backend::shared().requestsTo("/_public/shared/application/tarnvik-mobilapp-web/1.0.0/cards/bank/index.html").size(), 1);
}

} // namespace urlcachestorageruletest
