#include "NetTestSupport.h"

#include <platform/net/CookieStore.h>
#include <platform/net/MultipartFormData.h>
#include <platform/net/UrlCache.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>

#include <gtest/gtest.h>

using namespace platform;

namespace {

CachedUrlResponse answer(const QByteArray &body)
{
    return {HttpResponse(QUrl(QStringLiteral("https://www.solvarkin.test/")), 200, {{QStringLiteral("ETag"), QStringLiteral("x")}}),
            body, UrlCacheStoragePolicy::Allowed, QDateTime::currentDateTimeUtc()};
}

UrlRequest get(const QString &path)
{
    return UrlRequest(QUrl(QStringLiteral("https://www.solvarkin.test") + path));
}

TEST(UrlCacheTest, EachStoreKeepsWithinItsCapacityDroppingTheLeastRecentlyUsed)
{
    QTemporaryDir folder;
    UrlCache cache(2500, 2500, folder.path());
    const QByteArray kilobyte(1000, 'k');
    cache.storeCachedResponse(answer(kilobyte), get(QStringLiteral("/a")));
    cache.storeCachedResponse(answer(kilobyte), get(QStringLiteral("/b")));
    ASSERT_TRUE(cache.cachedResponseForRequest(get(QStringLiteral("/a")))); // /a is now the most recent
    cache.storeCachedResponse(answer(kilobyte), get(QStringLiteral("/c")));

    EXPECT_TRUE(cache.cachedResponseForRequest(get(QStringLiteral("/a"))));
    EXPECT_FALSE(cache.cachedResponseForRequest(get(QStringLiteral("/b"))));
    EXPECT_TRUE(cache.cachedResponseForRequest(get(QStringLiteral("/c"))));
    EXPECT_LE(cache.currentMemoryUsage(), 2500);
    EXPECT_LE(cache.currentDiskUsage(), 2500);
    EXPECT_GT(cache.currentDiskUsage(), 2000);

    // Too big for either store: kept nowhere. Not a GET: never kept.
    cache.storeCachedResponse(answer(QByteArray(3000, 'x')), get(QStringLiteral("/stor")));
    EXPECT_FALSE(cache.cachedResponseForRequest(get(QStringLiteral("/stor"))));
    UrlRequest post = get(QStringLiteral("/skjema"));
    post.httpMethod = QStringLiteral("POST");
    cache.storeCachedResponse(answer("svar"), post);
    EXPECT_FALSE(cache.cachedResponseForRequest(post));
}

TEST(UrlCacheTest, DiskCopiesOutliveTheInstanceUntilRemoved)
{
    QTemporaryDir folder;
    {
        UrlCache cache(0, 1 << 20, folder.path());
        cache.storeCachedResponse(answer("kort"), get(QStringLiteral("/kort?id=1#del")));
    }
    UrlCache reopened(1 << 20, 1 << 20, folder.path());
    const auto kept = reopened.cachedResponseForRequest(get(QStringLiteral("/kort?id=1")));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->data, "kort");
    EXPECT_EQ(kept->response.statusCode, 200);
    EXPECT_EQ(kept->response.valueForHttpHeaderField(QStringLiteral("etag")), "x");
    EXPECT_FALSE(reopened.cachedResponseForRequest(get(QStringLiteral("/kort?id=2"))));

    reopened.removeAllCachedResponses();
    EXPECT_EQ(reopened.currentDiskUsage(), 0);
    EXPECT_FALSE(UrlCache(0, 1 << 20, folder.path()).cachedResponseForRequest(get(QStringLiteral("/kort?id=1"))));
}

// Cached pages hold the customer's data (and the login page): under an open umask the folders on
// the way and the entries stay the user's, and what a killed write left is cleared at the next start.
TEST(UrlCacheTest, EntriesArePrivateAndKilledWritesLeaveNothing)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a/UrlCache"));
    const mode_t previous = ::umask(0);
    {
        UrlCache cache(0, 1 << 20, path);
        cache.storeCachedResponse(answer("side"), get(QStringLiteral("/innlogging")));
    }
    ::umask(previous);
    const auto mode = [](const QString &file) {
        struct stat status {};
        ::lstat(QFile::encodeName(file).constData(), &status);
        return status.st_mode & 07777;
    };
    EXPECT_EQ(mode(folder.filePath(QStringLiteral("a"))), 0700u);
    EXPECT_EQ(mode(path), 0700u);
    const QStringList entries = QDir(path).entryList(QDir::Files);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(mode(path + '/' + entries.first()), 0600u);

    QFile leftover(path + '/' + entries.first() + QStringLiteral(".Ab12Cd"));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("halv");
    ASSERT_TRUE(leftover.flush());
    ASSERT_TRUE(leftover.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    leftover.close();
    UrlCache reopened(0, 1 << 20, path);
    EXPECT_TRUE(reopened.cachedResponseForRequest(get(QStringLiteral("/innlogging"))));
    EXPECT_EQ(QDir(path).entryList(QDir::Files), entries);
}

// The owner's rule, by path: "/privat" in memory only, "/hemmelig" nowhere.
UrlCacheStoragePolicy byPath(const UrlRequest &request, const HttpResponse &)
{
    if (request.url.path() == QLatin1String("/privat"))
        return UrlCacheStoragePolicy::AllowedInMemoryOnly;
    if (request.url.path() == QLatin1String("/hemmelig"))
        return UrlCacheStoragePolicy::NotAllowed;
    return UrlCacheStoragePolicy::Allowed;
}

CachedUrlResponse withPolicy(const QByteArray &body, UrlCacheStoragePolicy policy)
{
    CachedUrlResponse made = answer(body);
    made.storagePolicy = policy;
    return made;
}

// Whether `bytes` hold `text` as a body holds it (UTF-8) or as the file's text fields do (UTF-16).
bool holds(const QByteArray &bytes, const QString &text)
{
    QByteArray utf16;
    for (const QChar c : text)
        utf16 += char(c.unicode() >> 8), utf16 += char(c.unicode() & 0xff);
    return bytes.contains(text.toUtf8()) || bytes.contains(utf16);
}

// The bytes of every file in the folder, joined.
QByteArray folderBytes(const QString &path)
{
    QByteArray all;
    for (const QString &name : QDir(path).entryList(QDir::Files)) {
        QFile file(path + '/' + name);
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

TEST(UrlCacheTest, TheRuleOnlyTightensAndMemoryOnlyAnswersGoWhenAsked)
{
    QTemporaryDir folder;
    UrlCache cache(1 << 20, 1 << 20, folder.path(), byPath);
    cache.storeCachedResponse(answer("offentlig"), get(QStringLiteral("/offentlig")));
    cache.storeCachedResponse(answer("privat"), get(QStringLiteral("/privat")));
    cache.storeCachedResponse(answer("hemmelig"), get(QStringLiteral("/hemmelig")));
    // The answer's own policy holds where the rule would allow more.
    cache.storeCachedResponse(withPolicy("egen", UrlCacheStoragePolicy::AllowedInMemoryOnly), get(QStringLiteral("/egen")));

    EXPECT_FALSE(cache.cachedResponseForRequest(get(QStringLiteral("/hemmelig"))));
    const auto kept = cache.cachedResponseForRequest(get(QStringLiteral("/privat")));
    ASSERT_TRUE(kept);
    EXPECT_EQ(rawValue(kept->storagePolicy), rawValue(UrlCacheStoragePolicy::AllowedInMemoryOnly));
    EXPECT_TRUE(cache.cachedResponseForRequest(get(QStringLiteral("/egen"))));
    const QByteArray onDisk = folderBytes(folder.path());
    EXPECT_TRUE(onDisk.contains("offentlig"));
    for (const char *absent : {"privat", "hemmelig", "egen"})
        EXPECT_FALSE(onDisk.contains(absent)) << absent;

    cache.removeMemoryOnlyCachedResponses();
    EXPECT_FALSE(cache.cachedResponseForRequest(get(QStringLiteral("/privat"))));
    EXPECT_FALSE(cache.cachedResponseForRequest(get(QStringLiteral("/egen"))));
    ASSERT_TRUE(cache.cachedResponseForRequest(get(QStringLiteral("/offentlig"))));
    EXPECT_EQ(cache.cachedResponseForRequest(get(QStringLiteral("/offentlig")))->data, "offentlig");
}

// A cookie's value is the session's: the disk copy holds the answer without it, and files an
// earlier version wrote (with a cookie, or of an answer the rule now keeps in memory) go at start.
TEST(UrlCacheTest, TheDiskHoldsNoCookieAndNothingTheRuleKeepsOffIt)
{
    QTemporaryDir folder;
    CachedUrlResponse withCookie = answer("side");
    withCookie.response = HttpResponse(withCookie.response.url, 200,
                                       {{QStringLiteral("Set-Cookie"), QStringLiteral("PD-S-SESSION-ID=s3kr3t; Secure")},
                                        {QStringLiteral("ETag"), QStringLiteral("x")}});
    {
        UrlCache cache(1 << 20, 1 << 20, folder.path());
        cache.storeCachedResponse(withCookie, get(QStringLiteral("/side")));
        EXPECT_TRUE(cache.cachedResponseForRequest(get(QStringLiteral("/side")))->response.allHeaderFields.contains(
            QStringLiteral("set-cookie")))
            << "the memory copy is the answer as it came";
        cache.storeCachedResponse(answer("privat"), get(QStringLiteral("/privat")));
        // As an earlier version wrote an answer with a cookie: a field of the same length, renamed
        // in the file.
        CachedUrlResponse old = answer("gammel");
        old.response = HttpResponse(old.response.url, 200, {{QStringLiteral("Xyz-Cookie"), QStringLiteral("gammel=1")}});
        cache.storeCachedResponse(old, get(QStringLiteral("/gammel")));
    }
    EXPECT_FALSE(holds(folderBytes(folder.path()), QStringLiteral("s3kr3t")));
    const QByteArray oldName = QByteArray::fromHex("00580079007a002d0043006f006f006b00690065"); // "Xyz-Cookie" as stored
    const QByteArray cookieName = QByteArray::fromHex("005300650074002d0043006f006f006b00690065"); // "Set-Cookie"
    for (const QString &name : QDir(folder.path()).entryList(QDir::Files)) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        if (!bytes.contains(oldName))
            continue;
        bytes.replace(oldName, cookieName);
        file.seek(0);
        file.write(bytes);
    }

    UrlCache reopened(1 << 20, 1 << 20, folder.path(), byPath);
    const auto page = reopened.cachedResponseForRequest(get(QStringLiteral("/side")));
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->response.allHeaderFields.contains(QStringLiteral("Set-Cookie")));
    EXPECT_EQ(page->response.valueForHttpHeaderField(QStringLiteral("ETag")), "x");
    EXPECT_FALSE(reopened.cachedResponseForRequest(get(QStringLiteral("/privat"))));
    EXPECT_FALSE(reopened.cachedResponseForRequest(get(QStringLiteral("/gammel"))));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);
}

// The session's answers in a cache of their own, kept in memory only by its rule (as the app's
// keeps every answer to a request with the session's fields), loaded through a session of their own.
class UrlCacheDropTest : public nettest::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        UrlSessionConfiguration configuration;
        configuration.httpCookieStorage = &cookies;
        configuration.urlCache = cache;
        session = UrlSession::create(configuration, DelegateQueue::mainQueue());
    }
    void tearDownAfterCheck() override { session->invalidateAndCancel(); }

    static UrlCacheStoragePolicy bySessionField(const UrlRequest &request, const HttpResponse &)
    {
        return request.allHttpHeaderFields.contains(QStringLiteral("token")) ? UrlCacheStoragePolicy::AllowedInMemoryOnly
                                                                              : UrlCacheStoragePolicy::Allowed;
    }

    CookieStore cookies;
    std::shared_ptr<UrlCache> cache = std::make_shared<UrlCache>(1 << 20, 0, QString(), bySessionField);
    std::shared_ptr<UrlSession> session;
};

// A sign-out drops the session's answers from memory while one of its requests is still under way
// (its answer held by the back end); that answer, come after the drop, is not kept, so the ended
// session leaves nothing in the cache (before: it was kept there after the drop, and served). A
// public page's answer begun before the drop, and the session's begun after it, are kept as ever.
TEST_F(UrlCacheDropTest, AnAnswerOfTheSessionBegunBeforeADropIsNotKept)
{
    const QString path = QStringLiteral("/net/counter");
    for (const bool ofTheSession : {true, false}) {
        SCOPED_TRACE(ofTheSession ? "the session's answer" : "a public answer");
        UrlRequest request(nettest::hostUrl(path + QStringLiteral("?cc=max-age%3D60&session=") + (ofTheSession ? "1" : "0")));
        if (ofTheSession)
            request.setValue(QStringLiteral("s3kr3t"), QStringLiteral("token"));
        ASSERT_TRUE(sandbox->holdAnswers(path));
        std::atomic_bool answered{false};
        auto task = session->dataTask(request, [&answered](auto, auto, auto) { answered = true; });
        task->resume();
        const bool arrived = QTest::qWaitFor(
            [&] {
                const QJsonArray requests = sandbox->arrivedRequests();
                return std::any_of(requests.begin(), requests.end(), [&](const QJsonValue &entry) {
                    return entry.toObject().value("path").toString() == path;
                });
            },
            15000);
        cache->removeMemoryOnlyCachedResponses(); // the sign-out's
        ASSERT_TRUE(sandbox->letAnswersGo(path));
        ASSERT_TRUE(arrived);
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered.load(); }, 15000));
        EXPECT_EQ(cache->cachedResponseForRequest(request).has_value(), !ofTheSession)
            << "an answer of the session the drop ended was kept after it";

        // Begun after the drop: kept.
        request.cachePolicy = UrlRequestCachePolicy::ReloadIgnoringLocalCacheData;
        ASSERT_TRUE(nettest::run(session, request).data);
        EXPECT_TRUE(cache->cachedResponseForRequest(request));
        sandbox->clearRequests();
    }
}

TEST(MultipartFormDataTest, WritesFieldsAndFilesWithTheGivenBoundary)
{
    MultipartFormData form(QStringLiteral("grense"));
    form.appendField(QStringLiteral("brand"), QStringLiteral("Škoda"));
    form.appendField(QStringLiteral("na\"vn\r\nX-Injisert: 1"), QStringLiteral("v"));
    form.appendFile(QStringLiteral("image"), QByteArray("\xFF\xD8", 2), QStringLiteral("image-0.jpg"), QStringLiteral("image/jpeg"));
    EXPECT_EQ(form.contentType(), "multipart/form-data; boundary=grense");
    EXPECT_TRUE(form.hasFiles());
    EXPECT_EQ(form.body(), QByteArray("--grense\r\n"
                                      "Content-Disposition: form-data; name=\"brand\"\r\n\r\n"
                                      "\xC5\xA0koda\r\n"
                                      "--grense\r\n"
                                      "Content-Disposition: form-data; name=\"na%22vn%0D%0AX-Injisert: 1\"\r\n\r\n"
                                      "v\r\n"
                                      "--grense\r\n"
                                      "Content-Disposition: form-data; name=\"image\"; filename=\"image-0.jpg\"\r\n"
                                      "Content-Type: image/jpeg\r\n\r\n"
                                      "\xFF\xD8\r\n"
                                      "--grense--\r\n"));
    EXPECT_EQ(form.urlEncodedFields(), "brand=%C5%A0koda&na%22vn%0D%0AX-Injisert%3A%201=v");

    // No boundary, or one a header cannot carry: a fresh random one.
    const MultipartFormData random;
    const MultipartFormData bad(QStringLiteral("med mellomrom"));
    EXPECT_FALSE(random.boundary().isEmpty());
    EXPECT_NE(bad.boundary(), "med mellomrom");
    EXPECT_NE(MultipartFormData().boundary(), random.boundary());
}

} // namespace
