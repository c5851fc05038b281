/*
 * Checks the response cache from storing an answer to erasing it: which addresses count as
 * customer data, how a stored item becomes an HTTP answer again, which of several stored versions
 * a lookup picks, and what the clearing jobs leave behind. The tests that need a store make their
 * own TempCache, but the sign-in token, the TZ variable and the stored preferences belong to the
 * whole process and carry over between tests. Item values are read inside the manager's perform,
 * and results are copied out to locals. The last tests also read the store's raw files, because a
 * row that no query finds can still have its bytes on disk.
 */
#include "CacheTestSupport.h"

#include <app/cache/CacheModel.h>
#include <app/cache/CachedResponseBuilder.h>
#include <app/cache/CachedResponseMapper.h>
#include <app/session/CustomerDataStores.h>
#include <app/session/KeychainManager.h>
#include <app/session/StoredPreferences.h>
#include <app/session/TokenStore.h>
#include <app/shell/Constants.h>
#include <app/shell/IsoDate.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace svk;
using cachetest::TempCache;
using Constants::URLs::BASE;

namespace cachemanagertest {
// The content type carries both a type and a charset, which the cache stores apart: "text/html;
// charset=utf-8" becomes mimeType "text/html" and encoding "utf-8".
platform::HttpResponse answer(const QString &url, int status = 200, const QString &contentType = "text/html; charset=utf-8")
{
    return platform::HttpResponse(QUrl(url), status, {{"Content-Type", contentType}});
}

// The same card in two versions: the addresses differ only in the version segment, which is what
// lets a lookup for one find the other.
const QString card190 = BASE() + "_public/app/1.9.0/cards/reise.html";
const QString card201 = BASE() + "_public/app/2.0.1/cards/reise.html";

// Copies the bytes out while inside perform, so the caller needs no access to the managed object.
// The item must not be null: a lookup that found nothing has to be caught before it is passed
// here.
QByteArray body(CacheManager &manager, const CachedItem &item)
{
    QByteArray data;
    manager.perform([&]() { data = item->value("data").toByteArray(); });
    return data;
}

// A token left in the keychain would let the next test store customer data, so it is cleared on
// both sides of each test. Tests declared with plain TEST do not get this and must not depend on
// being signed in or out.
class SignedOut : public ::testing::Test {
protected:
    void SetUp() override { KeychainManager::sharedManager().clear(); }
    void TearDown() override { KeychainManager::sharedManager().clear(); }
};
using CacheManagerTest = SignedOut;
using CachedResponseBuilderTest = SignedOut;

TEST(CachedResponseBuilder, PublicOrCustomerData)
{
    const QString rates = Constants::URLs::EXCHANGE_RATES();
    struct Case {
        QString url;
        bool kundedata;
    };
    // An address is customer data unless a rule makes it public. The folder name must match as a
    // whole segment and in its exact case: "_public/" is public, while "_publicx/" and "_PUBLIC/"
    // are not. "cms" also counts below another folder, and the exchange-rate service is public.
    const Case cases[] = {
        {BASE() + "_public/kort/a.html", false},
        {BASE() + "x/cms/y", false},
        {BASE() + "_publicx/a.html", true},
        {BASE() + "cmsx/a", true},
        {BASE() + "_PUBLIC/a", true},
        {BASE() + "ip-web/kunde/oversikt", true},
        {BASE(), true},
        {rates + "/kurser", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CachedResponseBuilder::isKundedata(QUrl(c.url)), c.kundedata) << c.url.toStdString();
}

TEST_F(CachedResponseBuilderTest, CustomerDataOnlyWhileSignedIn)
{
    TempCache cache;
    const QString privatePage = BASE() + "ip-web/kunde/oversikt";
    // Signed out, the customer page is refused while the public card is accepted, so the refusal
    // comes from the kind of address and not from the store.
    EXPECT_FALSE(cache.manager.addResponse(QUrl(privatePage), "privat", answer(privatePage)));
    EXPECT_TRUE(cache.manager.addResponse(QUrl(card190), "offentlig", answer(card190)));

    TokenStore::storeToken("t");
    // Status 201 differs from the helper's default of 200, so the check below shows that the
    // answer's own status was stored.
    EXPECT_TRUE(cache.manager.addResponse(QUrl(privatePage), "privat", answer(privatePage, 201)));
    const CachedItem stored = cache.manager.cachedExactVersionForUrl(privatePage);
    ASSERT_TRUE(stored);
    cache.manager.perform([&]() {
        EXPECT_EQ(stored->value("kundedata").toBool(), true);
        EXPECT_EQ(stored->value("statusCode").toLongLong(), 201);
        EXPECT_EQ(stored->value("mimeType").toString(), "text/html");
        EXPECT_EQ(stored->value("encoding").toString(), "utf-8");
        EXPECT_EQ(stored->value("url").toString(), privatePage);
    });
}

TEST(CachedResponseMapper, RebuildsTheAnswer)
{
    TempCache cache;
    const QDateTime noon(QDate(2026, 6, 1), QTime(12, 0), QTimeZone::utc());
    CachedItem item;
    cache.manager.perform([&]() {
        // The item is inserted directly and not through addResponse, so it holds just the fields
        // set here. It has no mimeType, and the mapped answer then has no Content-Type; it has no
        // url either, so the answer's address is the one given to map.
        item = cache.manager.managedObjectContext->insertNewObject(CachedURLResponseEntity::name());
        item->setValue("data", QByteArray("<p>hei</p>"));
        item->setValue("statusCode", 203);
        item->setValue("timestamp", noon);
        item->setValue("encoding", "utf-8");
    });
    std::optional<std::pair<platform::HttpResponse, QByteArray>> mapped;
    cache.manager.perform([&]() { mapped = CachedResponseMapper::map(*item, QUrl(card190)); });
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->second, "<p>hei</p>");
    EXPECT_EQ(mapped->first.statusCode, 203);
    EXPECT_EQ(mapped->first.url, QUrl(card190));
    const platform::HttpHeaders &headers = mapped->first.allHeaderFields;
    EXPECT_FALSE(headers.contains("Content-Type"));
    EXPECT_EQ(headers.value("Content-Encoding"), "utf-8");
    EXPECT_FALSE(headers.contains("Access-Control-Allow-Origin"));
    // The caching time in the device's zone, in the app's date format.
    const QString cached = headers.value("X-Date-Cached");
    // The offset depends on the machine that runs the test, so the pattern takes either Z or a
    // signed offset. The comparison after it is between instants, so noon UTC matches whichever
    // zone it was written in.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(Z|[+-]\\d\\d:\\d\\d)$").match(cached).hasMatch())
        << cached.toStdString();
    EXPECT_EQ(QDateTime::fromString(cached, Qt::ISODate), noon);

    // Answers of the exchange-rate service carry the CORS headers; an item without body maps to none.
    cache.manager.perform([&]() { mapped = CachedResponseMapper::map(*item, QUrl(Constants::URLs::EXCHANGE_RATES().toUpper() + "/kurser")); });
    ASSERT_TRUE(mapped);
    // The address was upper-cased before it was mapped, so these headers must not depend on the
    // letter case in which the service's address is written.
    EXPECT_EQ(mapped->first.allHeaderFields.value("Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(mapped->first.allHeaderFields.value("Access-Control-Expose-Headers"), "X-Date-Cached");
    cache.manager.perform([&]() {
        item->setValue("data", QVariant());
        EXPECT_FALSE(CachedResponseMapper::map(*item, QUrl(card190)));
    });
}

// The caching time follows the device's zone as it is when the answer is made, on both sides of a
// change to and from daylight saving time, in zones with a half-hour offset and in UTC.
TEST(CachedResponseMapper, TheCachingTimeIsInTheDevicesCurrentZone)
{
    TempCache cache;
    CachedItem item;
    cache.manager.perform([&]() {
        item = cache.manager.managedObjectContext->insertNewObject(CachedURLResponseEntity::name());
        item->setValue("data", QByteArray("x"));
        item->setValue("statusCode", 200);
    });
    struct Case {
        const char *zone;
        QDateTime utc;
        QString written;
    };
    const auto at = [](int y, int mo, int d, int h, int mi, int s) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc()); };
    // The Oslo pairs are one second apart. In March 01:59:59+01:00 is followed by 03:00:00+02:00,
    // as the hour from two is skipped. In October 02:59:59+02:00 is followed by 02:00:00+01:00, so
    // that hour occurs twice and only the offset tells the two apart. Kiritimati's +14:00 moves
    // noon UTC to the next date, and UTC is written as Z, not +00:00.
    const Case cases[] = {
        {"Europe/Oslo", at(2024, 3, 31, 0, 59, 59), "2024-03-31T01:59:59+01:00"},
        {"Europe/Oslo", at(2024, 3, 31, 1, 0, 0), "2024-03-31T03:00:00+02:00"},
        {"Europe/Oslo", at(2024, 10, 27, 0, 59, 59), "2024-10-27T02:59:59+02:00"},
        {"Europe/Oslo", at(2024, 10, 27, 1, 0, 0), "2024-10-27T02:00:00+01:00"},
        {"America/St_Johns", at(2024, 1, 15, 12, 0, 0), "2024-01-15T08:30:00-03:30"},
        {"Pacific/Kiritimati", at(2026, 6, 1, 12, 0, 0), "2026-06-02T02:00:00+14:00"},
        {"UTC", at(2026, 6, 1, 12, 0, 0), "2026-06-01T12:00:00Z"},
    };
    const QByteArray zoneBefore = qgetenv("TZ");
    for (const Case &c : cases) {
        // The zone changes between mappings within one process, so a zone remembered from an
        // earlier case would give the wrong offset here.
        qputenv("TZ", c.zone);
        std::optional<std::pair<platform::HttpResponse, QByteArray>> mapped;
        cache.manager.perform([&]() {
            item->setValue("timestamp", c.utc);
            mapped = CachedResponseMapper::map(*item, QUrl(card190));
        });
        ASSERT_TRUE(mapped);
        EXPECT_EQ(mapped->first.allHeaderFields.value("X-Date-Cached"), c.written) << c.zone;
        // Compared while the same TZ is in force: the header and the app's own date format must
        // agree in each zone.
        EXPECT_EQ(mapped->first.allHeaderFields.value("X-Date-Cached"), Date::toISOString(c.utc)) << c.zone;
    }
    qputenv("TZ", zoneBefore);
}

TEST_F(CacheManagerTest, ExactVersionWinsAndOlderVersionsAreReplaced)
{
    TempCache cache;
    ASSERT_TRUE(cache.manager.addResponse(QUrl(card190), "1.9.0", answer(card190)));
    // Only 1.9.0 stored: a request for 2.0.1 finds it (the unsaved item included).
    EXPECT_EQ(body(cache.manager, cache.manager.cachedResponseForUrl(card201)), "1.9.0");

    ASSERT_TRUE(cache.manager.addResponse(QUrl(card201), "2.0.1", answer(card201)));
    EXPECT_TRUE(cache.manager.getAllCachedItems().size() == 1); // 1.9.0 was replaced
    // The request that was answered with "1.9.0" a moment ago now gets the new body.
    EXPECT_EQ(body(cache.manager, cache.manager.cachedResponseForUrl(card201)), "2.0.1");

    // An exact item wins even when an older version is newer.
    ASSERT_TRUE(cache.manager.addResponse(QUrl(card190 + "?x"), "annen", answer(card190 + "?x")));
    // Saved before the lookup, so the choice is also tested on saved items; the first lookup in
    // this test ran on an unsaved one.
    cache.stack->saveContext();
    EXPECT_EQ(body(cache.manager, cache.manager.cachedResponseForUrl(card201)), "2.0.1");
}

TEST_F(CacheManagerTest, NewestOfTwoItemsIsAnsweredAndReplaced)
{
    const QString page = BASE() + "_public/kort/a.html";
    // A folder of its own: a second run of the suite beside this one writes the same name.
    QTemporaryDir seedDir;
    const QString seed = seedDir.filePath("svk-two-items.sqlite");
    // Two items with one address are written straight into a database file, since addResponse
    // replaces an entry it finds and would not leave such a pair. Their ages, two days and one
    // day, decide which is the newest.
    ASSERT_TRUE(writeSeedDatabase(seed, {cachetest::entry(page, "gammel", QDateTime::currentDateTimeUtc().addDays(-2)),
                                         cachetest::entry(page, "nyere", QDateTime::currentDateTimeUtc().addDays(-1))}));
    TempCache cache(seed);
    EXPECT_EQ(body(cache.manager, cache.manager.cachedExactVersionForUrl(page)), "nyere");
    ASSERT_TRUE(cache.manager.addResponse(QUrl(page), "nyest", answer(page)));
    QStringList left = cachetest::values(cache.manager, cache.manager.getAllCachedItems(), "data");
    // Sorted because the order in which the items are returned is not part of what is tested.
    left.sort();
    // Storing replaces one item, the newest: "nyere" gives way to "nyest", while the older
    // duplicate "gammel" stays. Two items remain, not one.
    EXPECT_EQ(left, QStringList({"gammel", "nyest"}));
    QFile::remove(seed);
}

TEST_F(CacheManagerTest, CustomerDataWhileSignedOutLeavesThePreviousEntry)
{
    TokenStore::storeToken("t");
    TempCache cache;
    const QString page = BASE() + "ip-web/kunde/oversikt";
    ASSERT_TRUE(cache.manager.addResponse(QUrl(page), "forrige", answer(page)));
    // Only the token is removed; no sign-out clearing runs. The entry therefore survives, and the
    // refused store that follows must not delete it before giving up.
    KeychainManager::sharedManager().clear();
    EXPECT_FALSE(cache.manager.addResponse(QUrl(page), "ny", answer(page)));
    EXPECT_EQ(body(cache.manager, cache.manager.cachedResponseForUrl(page)), "forrige");
}

TEST_F(CacheManagerTest, MaintenanceJobs)
{
    TokenStore::storeToken("t");
    TempCache cache;
    // A public card of an older version: it has to survive the clearing of customer data and go
    // with the old public data. The four items stored here thus become two, then one, then none.
    const QString oldCard = "https://" + Constants::WEB_HOST() + "/_public/shared/application/tarnvik-mobilapp-web/1.2.3/cards/a.html";
    cache.manager.addResponse(QUrl(oldCard), "gammelt kort", answer(oldCard));
    cache.manager.addResponse(QUrl(card190), "offentlig", answer(card190));
    cache.manager.addResponse(QUrl(BASE() + "ip-web/a"), "privat a", answer(BASE() + "ip-web/a"));
    cache.manager.addResponse(QUrl(BASE() + "ip-web/b"), "privat b", answer(BASE() + "ip-web/b"));

    cache.manager.clearKundedata();
    EXPECT_EQ(cachetest::values(cache.manager, cache.manager.getAllCachedItems(), "data").size(), 2);
    cache.manager.clearKundedata(); // nothing left to clear: still fine

    cache.manager.deleteOldPublicData();
    EXPECT_EQ(cachetest::values(cache.manager, cache.manager.getAllCachedItems(), "data"), QStringList{"offentlig"});
    // Run again with nothing old left: it must neither fail nor take the current card, which the
    // second stack below checks.
    cache.manager.deleteOldPublicData();

    // The jobs saved: a second stack on the same file sees the result.
    svk::CacheManagedObjectContext second(svk::CacheLocations{cache.dir.path(), std::nullopt});
    CacheManager secondManager(second.managedObjectContext());
    EXPECT_EQ(cachetest::values(secondManager, secondManager.getAllCachedItems(), "data"), QStringList{"offentlig"});

    // Unlike the two jobs above, this one takes the current public page as well.
    cache.manager.clearCache();
    EXPECT_TRUE(cache.manager.getAllCachedItems().empty());
}

// The store's files (the database, its write-ahead log) hold no byte of a customer's answer once the
// sign-out has cleared it, while the app still runs, beside a public page that stays.
TEST_F(CacheManagerTest, ClearedCustomerDataIsGoneFromTheStoresFiles)
{
    TokenStore::storeToken("t");
    TempCache cache;
    // Plain text that occurs nowhere else in the store, so that finding it in a file's raw bytes
    // means a customer's answer is there.
    const QByteArray marker = "kunde-7100231-merke";
    cache.manager.addResponse(QUrl(card190), "offentlig", answer(card190));
    for (int i = 0; i < 3; ++i) {
        const QString page = BASE() + QStringLiteral("ip-web/reisekort/%1").arg(i);
        ASSERT_TRUE(cache.manager.addResponse(QUrl(page), marker + QByteArray(4000, 'x'), answer(page)));
    }
    // The names of the store's files that hold `bytes`, comma-separated.
    const auto filesHolding = [&](const QByteArray &bytes) {
        // Searches raw bytes because SQLite may leave a deleted row's content in free space or in
        // the log, where a query no longer shows it. A file that cannot be opened is skipped.
        QStringList found;
        for (const QFileInfo &file : QDir(cache.dir.path()).entryInfoList(QDir::Files)) {
            QFile read(file.filePath());
            if (read.open(QIODevice::ReadOnly) && read.readAll().contains(bytes))
                found << file.fileName();
        }
        return found.join(QStringLiteral(", ")).toStdString();
    };
    // Without this check the test could pass for the wrong reason: had the answers never been
    // written to disk, the search after the clearing would find nothing anyway.
    ASSERT_NE(filesHolding(marker), "") << "the answers never reached the files";

    cache.manager.clearKundedata();
    // There is no wait here: with no other connection open, the bytes must be gone by the time
    // clearKundedata returns.
    EXPECT_EQ(filesHolding(marker), "");
    EXPECT_NE(filesHolding("offentlig"), "") << "the public page went too";
    EXPECT_EQ(cachetest::values(cache.manager, cache.manager.getAllCachedItems(), "data"), QStringList{"offentlig"});
}

// A sign-out's clearing while another connection reads the store (which holds its log): the
// customer's answers are gone from the cache at once, and from the store's files once that
// connection has let go, erased again off the caller's thread.
TEST_F(CacheManagerTest, ClearedCustomerDataIsErasedOnceAnotherReaderOfTheStoreLetsGo)
{
    TokenStore::storeToken("t");
    TempCache cache;
    const QByteArray marker = "kunde-7100232-merke";
    cache.manager.addResponse(QUrl(card190), "offentlig", answer(card190));
    const QString page = BASE() + QStringLiteral("ip-web/reisekort/1");
    ASSERT_TRUE(cache.manager.addResponse(QUrl(page), marker + QByteArray(4000, 'x'), answer(page)));
    const QString store = cache.manager.managedObjectContext->persistentStoreCoordinator()->storePath();
    const auto filesHolding = [&](const QByteArray &bytes) {
        QStringList found;
        for (const QFileInfo &file : QDir(cache.dir.path()).entryInfoList(QDir::Files)) {
            QFile read(file.filePath());
            if (read.open(QIODevice::ReadOnly) && read.readAll().contains(bytes))
                found << file.fileName();
        }
        return found.join(QStringLiteral(", ")).toStdString();
    };

    {
        SQLite::Database reader(store.toStdString(), SQLite::OPEN_READONLY);
        SQLite::Transaction reading(reader);
        // The transaction alone holds nothing, as SQLite takes its read snapshot at the first
        // read. This query is what makes the connection hold the log, so it has to come before the
        // clearing.
        ASSERT_GT(reader.execAndGet("SELECT count(*) FROM sqlite_master").getInt(), 0);
        cache.manager.clearKundedata();
        EXPECT_EQ(cachetest::values(cache.manager, cache.manager.getAllCachedItems(), "data"), QStringList{"offentlig"});
        // Shows that the reader really kept the bytes in place; otherwise the wait below would
        // prove nothing about the later erase.
        EXPECT_NE(filesHolding(marker), "") << "the log was emptied while another connection read the store";
    }
    // The block's end has closed the transaction and then the connection. The wait keeps the event
    // loop running and searches the files again until the bytes are gone, for at most 30 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return filesHolding(marker).empty(); }, 30000))
        << "still in " << filesHolding(marker);
    EXPECT_NE(filesHolding("offentlig"), "") << "the public page went too";
}

// The same as a sign-out's clearing: its note, which a start that finds it finishes, stays while
// the log still holds the customer's answer, and goes once the erase is done.
TEST_F(CacheManagerTest, ASignOutsClearingStaysOwedUntilTheLogIsErased)
{
    TokenStore::storeToken("t");
    TempCache cache;
    // Registers this cache's clearing as the one a sign-out runs. The lambda refers to the cache,
    // so the registration is declared after it and is destroyed first.
    const CustomerDataStores::Installation clearing =
        CustomerDataStores::install(CustomerDataStores::Store::ResponseCache, [&] { cache.manager.clearKundedata(); });
    const QString page = BASE() + QStringLiteral("ip-web/reisekort/2");
    ASSERT_TRUE(cache.manager.addResponse(QUrl(page), "kunde-7100234-merke" + QByteArray(4000, 'x'), answer(page)));
    const QString store = cache.manager.managedObjectContext->persistentStoreCoordinator()->storePath();
    {
        SQLite::Database reader(store.toStdString(), SQLite::OPEN_READONLY);
        SQLite::Transaction reading(reader);
        ASSERT_GT(reader.execAndGet("SELECT count(*) FROM sqlite_master").getInt(), 0);
        // Goes through the sign-out path and not straight to the manager, because it is the
        // sign-out that keeps the note of a clearing still owed.
        CustomerDataStores::clearAtSignOut();
        EXPECT_TRUE(StoredPreferences().customerDataClearingOwed()) << "settled while the log held the customer's answer";
    }
    // Reads the preferences anew at each try; the note may go only after the reader above has
    // closed.
    EXPECT_TRUE(QTest::qWaitFor([] { return !StoredPreferences().customerDataClearingOwed(); }, 30000));
}

TEST(CacheManagerWithoutStore, AnswersNothing)
{
    // A manager without a context must answer each call quietly: lookups find nothing, storing
    // reports false and the clearing jobs simply return. The card is public, so the refusal to
    // store it has nothing to do with being signed out.
    CacheManager manager(nullptr);
    EXPECT_FALSE(manager.cachedResponseForUrl(card190));
    EXPECT_TRUE(manager.getAllCachedItems().empty());
    EXPECT_FALSE(manager.addResponse(QUrl(card190), "x", answer(card190)));
    manager.clearKundedata();
    manager.deleteOldPublicData();
    manager.clearCache();
}

} // namespace cachemanagertest
