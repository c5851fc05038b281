#include "MapsTestSupport.h"

#include "HostileSandbox.h"

#include <platform/maps/TileDecoder.h>
#include <platform/net/AnswerLimits.h>

#include <QBuffer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <sys/stat.h>

#include <limits>
#include <utility>

using namespace platform;

namespace tileloadertest {

class TileLoaderTest : public mapstest::SandboxSuite {
protected:
    static bool waitUntilSettled(TileLoader &loader, const TileKey &key)
    {
        return QTest::qWaitFor([&] { return loader.state(key) != TileLoader::State::Loading; }, 15000);
    }
};

mode_t modeOf(const QString &path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(TileLoaderTest, FetchesFromTheServerOnceThenFromDisk)
{
    const TileKey oslo{12, 2200, 1200};
    auto first = loader(QStringLiteral("map"), m_cache.path());
    first->request(oslo);
    EXPECT_EQ(first->state(oslo), TileLoader::State::Loading);
    ASSERT_TRUE(waitUntilSettled(*first, oslo));
    ASSERT_EQ(first->state(oslo), TileLoader::State::Ready);
    const QImage *image = first->image(oslo);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(256, 256));
    EXPECT_EQ(tileRequests(), QStringList{QStringLiteral("/tiles/map/12/2200/1200.png")});
    EXPECT_EQ(first->serverRequestCount(), 1);

    // On disk as the server sent it, readable by the user alone.
    const QString file = first->diskCache().path(first->server().cacheName(), oslo);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(file); }, 10000));
    EXPECT_EQ(modeOf(file), 0600u);
    for (QString folder = QFileInfo(file).path(); folder.startsWith(m_cache.path() + QLatin1Char('/'));
         folder = QFileInfo(folder).path())
        EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();

    // Asked again: from memory, at once.
    first->request(oslo);
    EXPECT_EQ(first->state(oslo), TileLoader::State::Ready);

    // A new loader (an app started again) finds it on disk and asks the server nothing.
    auto second = loader(QStringLiteral("map"), m_cache.path());
    second->request(oslo);
    ASSERT_TRUE(waitUntilSettled(*second, oslo));
    EXPECT_EQ(second->state(oslo), TileLoader::State::Ready);
    EXPECT_EQ(second->serverRequestCount(), 0);
    EXPECT_EQ(tileRequests().size(), 1);
    EXPECT_EQ(second->image(oslo)->pixel(0, 0), image->pixel(0, 0));

    // Another server keeps its tiles apart.
    auto other = loader(QStringLiteral("holes"), m_cache.path());
    other->request({12, 2201, 1200});
    ASSERT_TRUE(waitUntilSettled(*other, {12, 2201, 1200}));
    EXPECT_EQ(other->serverRequestCount(), 1);
    EXPECT_EQ(tileRequests().size(), 2);
}

TEST_F(TileLoaderTest, BadTilesFailWithoutACrashAndAreNotAskedForAgainAtOnce)
{
    // 500; 200 with text as image/png; a PNG whose header claims 40000 x 40000; 404.
    for (const char *set : {"fail", "text", "huge", "nope"}) {
        SCOPED_TRACE(set);
        s_sandbox->clearRequests();
        QTemporaryDir cache;
        auto tiles = loader(QString::fromLatin1(set), cache.path());
        const TileKey key{5, 16, 9};
        tiles->request(key);
        ASSERT_TRUE(waitUntilSettled(*tiles, key));
        EXPECT_EQ(tiles->state(key), TileLoader::State::Failed);
        EXPECT_EQ(tiles->image(key), nullptr);
        tiles->request(key);
        EXPECT_EQ(tiles->state(key), TileLoader::State::Failed);
        EXPECT_EQ(tiles->serverRequestCount(), 1);
        EXPECT_EQ(tileRequests().size(), 1);
        EXPECT_FALSE(QFileInfo::exists(tiles->diskCache().path(tiles->server().cacheName(), key)));
        // Once forgotten, it is asked for again.
        tiles->clearMemory();
        tiles->request(key);
        EXPECT_EQ(tiles->state(key), TileLoader::State::Loading);
        ASSERT_TRUE(waitUntilSettled(*tiles, key));
        EXPECT_EQ(tiles->serverRequestCount(), 2);
    }
}

TEST_F(TileLoaderTest, ACorruptFileOnDiskIsFetchedAgain)
{
    const TileKey key{11, 1085, 595};
    auto tiles = loader(QStringLiteral("map"), m_cache.path());
    const QString file = tiles->diskCache().path(tiles->server().cacheName(), key);
    ASSERT_TRUE(tiles->diskCache().write(tiles->server().cacheName(), key, QByteArray("\x89PNG\r\n\x1a\n broken")));
    tiles->request(key);
    ASSERT_TRUE(waitUntilSettled(*tiles, key));
    EXPECT_EQ(tiles->state(key), TileLoader::State::Ready);
    EXPECT_EQ(tiles->serverRequestCount(), 1);
    // The good tile replaces the broken one on disk.
    ASSERT_TRUE(QTest::qWaitFor([&] { return TileDecoder::decode(readFile(file)).has_value(); }, 10000));
}

// The global queues' threads held busy for the life of the object (released also when a check
// fails and the test returns early), so that work posted there meanwhile waits.
class GlobalQueuesHeld {
public:
    GlobalQueuesHeld()
    {
        m_threads = QThreadPool::globalInstance()->maxThreadCount();
        for (int i = 0; i < m_threads; ++i)
            hold(0);
    }
    ~GlobalQueuesHeld() { release(); }
    // Whether every thread is held.
    bool holding() { return m_running.tryAcquire(m_threads, 10000); }
    // Lets the work waiting now run, then holds every thread again; true once they are. One thread
    // is let go, with another hold queued at the lowest priority (the pool takes waiting work by
    // priority): that thread runs the waiting work, then the hold, and the caller's thread waits
    // meanwhile, so nothing it would post comes first.
    bool letWaitingWorkThrough()
    {
        hold(std::numeric_limits<int>::min());
        m_release.release(1);
        return m_running.tryAcquire(1, 10000);
    }
    void release()
    {
        if (std::exchange(m_released, true))
            return;
        m_release.release(m_threads);
        QThreadPool::globalInstance()->waitForDone(10000);
    }

private:
    void hold(int priority)
    {
        QThreadPool::globalInstance()->start(
            [this] {
                m_running.release();
                m_release.acquire();
            },
            priority);
    }

    int m_threads = 0;
    bool m_released = false;
    QSemaphore m_running;
    QSemaphore m_release;
};

// A tile is on disk by the time the loader hands it over, so that once the loader has nothing on
// its way no write of it is left: its owner can remove the cache's folder, and it stays removed.
TEST_F(TileLoaderTest, ATileIsStoredBeforeItIsHandedOver)
{
    QTemporaryDir cache;
    auto tiles = loader(QStringLiteral("map"), cache.path());
    // Each tile in a folder of its own, so that its write makes folders and syncs a file: a write
    // that came after the hand-over would still be under way when the main thread looks.
    std::vector<TileKey> keys;
    for (int x = 0; x < 8; ++x)
        keys.push_back({13, 4400 + x, 2400});
    // Looked at as each tile is handed over, on the main thread, before anything else runs there.
    QHash<TileKey, bool> storedWhenHandedOver;
    QObject::connect(tiles.get(), &TileLoader::tileFinished, tiles.get(), [&](const TileKey &key, bool success) {
        storedWhenHandedOver.insert(key, success && QFileInfo::exists(tiles->diskCache().path(tiles->server().cacheName(), key)));
    });
    QSignalSpy finished(tiles.get(), &TileLoader::tileFinished);
    // The global queues are held before the tiles are asked for, and only their disk reads (which
    // find nothing) are let through, while the main thread waits: the server's requests start after
    // the queues are held again, so whatever their answers would post there waits until the end of
    // the test, however fast the server is.
    GlobalQueuesHeld held;
    ASSERT_TRUE(held.holding());
    for (const TileKey &key : keys)
        tiles->request(key);
    ASSERT_TRUE(held.letWaitingWorkThrough());
    // An event loop that sleeps only until something is posted, so that the main thread takes each
    // hand-over as soon as it comes, not after a pause of the waiting loop's own.
    while (finished.size() < int(keys.size()))
        ASSERT_TRUE(finished.wait(15000)) << finished.size() << " of " << keys.size() << " tiles handed over";
    for (const TileKey &key : keys) {
        ASSERT_EQ(tiles->state(key), TileLoader::State::Ready) << key.x;
        EXPECT_TRUE(storedWhenHandedOver.value(key)) << "tile " << key.x << " handed over before it was stored";
    }

    ASSERT_TRUE(tiles->isIdle());
    tiles.reset();
    ASSERT_TRUE(cache.remove());
    held.release();
    EXPECT_FALSE(QFileInfo::exists(cache.path())) << "a write made the removed folder again";
}

// Tiles that dribble a byte a second give their connection back within the tile speed window, so
// tiles asked for later still load; a tile of 50 MB is refused after about its first megabyte.
TEST_F(TileLoaderTest, TilesThatNeverFinishOrNeverEndInSizeDoNotBlockTheOthers)
{
    testsupport::clearHostile(*s_sandbox);
    AnswerLimits::setForTesting(AnswerLimits::Kind::Tile, AnswerLimits{20, 512, 1, 1024 * 1024});
    ASSERT_TRUE(testsupport::setHostile(*s_sandbox, QStringLiteral("slow"), QStringLiteral("/tiles/map/7/")));
    auto tiles = loader(QStringLiteral("map"), m_cache.path());
    for (int x = 0; x < 8; ++x)
        tiles->request({7, x, 40});
    const TileKey good{12, 2200, 1200};
    tiles->request(good);
    QElapsedTimer timer;
    timer.start();
    const bool loaded = QTest::qWaitFor([&] { return tiles->state(good) == TileLoader::State::Ready; }, 15000);
    EXPECT_TRUE(loaded);
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tiles->isIdle(); }, 15000));
    EXPECT_EQ(tiles->state({7, 0, 40}), TileLoader::State::Failed);

    testsupport::clearHostile(*s_sandbox);
    ASSERT_TRUE(testsupport::setHostile(*s_sandbox, QStringLiteral("huge-chunked"), QStringLiteral("/tiles/map/8/")));
    const TileKey huge{8, 1, 1};
    tiles->request(huge);
    ASSERT_TRUE(waitUntilSettled(*tiles, huge));
    EXPECT_EQ(tiles->state(huge), TileLoader::State::Failed);
    EXPECT_LT(testsupport::hostileBytesSent(*s_sandbox), 16 * 1024 * 1024);
    testsupport::clearHostile(*s_sandbox);
    AnswerLimits::setForTesting(AnswerLimits::Kind::Tile, std::nullopt);
}

TEST(TileLoader, AServerWithoutAValidTemplateLoadsNothing)
{
    QTemporaryDir cache;
    TileLoader tiles(TileServer(QStringLiteral("http://www.solvarkin.test/tiles/map/{z}/{x}/{y}.png")), TileDiskCache(cache.path()));
    tiles.request({3, 1, 1});
    EXPECT_EQ(tiles.state({3, 1, 1}), TileLoader::State::Missing);
    EXPECT_TRUE(tiles.isIdle());
    EXPECT_EQ(tiles.serverRequestCount(), 0);
}

TEST(TileDecoder, RefusesWhatIsNoTileBeforeDecodingIt)
{
    QImage picture(256, 256, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const auto decoded = TileDecoder::decode(png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixel(10, 10), QColor(Qt::darkGreen).rgb());

    QByteArray oversized = png;
    oversized.append(QByteArray(TileDecoder::kMaxBytes, '\0'));
    EXPECT_FALSE(TileDecoder::decode(oversized));
    EXPECT_FALSE(TileDecoder::decode(QByteArray()));
    EXPECT_FALSE(TileDecoder::decode(png.left(png.size() / 2)));
    QFile huge(QStringLiteral(SVK_SANDBOX_TILES "/huge.png"));
    ASSERT_TRUE(huge.open(QIODevice::ReadOnly));
    EXPECT_FALSE(TileDecoder::decode(huge.readAll()));
}

TEST(TileDiskCache, TrimDeletesTheOldestTilesFirst)
{
    QTemporaryDir folder;
    const TileDiskCache cache(folder.path());
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < 10; ++i) {
        const TileKey key{10, 500 + i, 300};
        ASSERT_TRUE(cache.write(QStringLiteral("server"), key, QByteArray(1000, char('a' + i))));
        QFile file(cache.path(QStringLiteral("server"), key));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(now.addSecs(-3600 + i * 60), QFileDevice::FileModificationTime));
    }
    cache.trim(20000); // under the limit: nothing goes
    EXPECT_TRUE(cache.read(QStringLiteral("server"), {10, 500, 300}));
    cache.trim(6000); // down to 5400 bytes: the five oldest go
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(cache.read(QStringLiteral("server"), {10, 500 + i, 300}).has_value(), i >= 5) << i;

    // A tile older than the maximum age counts as missing.
    const TileDiskCache strict(folder.path(), 3200); // 505 was written 55 minutes ago, 509 51
    EXPECT_FALSE(strict.read(QStringLiteral("server"), {10, 505, 300}));
    EXPECT_TRUE(strict.read(QStringLiteral("server"), {10, 509, 300}));
}

// A process killed while writing a tile leaves its temporary beside it; trimming removes those
// that are clearly not a write under way, also when the tiles fit.
TEST(TileDiskCache, TrimRemovesTheTemporariesOfWritesThatNeverFinished)
{
    QTemporaryDir folder;
    const TileDiskCache cache(folder.path());
    const TileKey key{10, 500, 300};
    ASSERT_TRUE(cache.write(QStringLiteral("server"), key, QByteArray(1000, 'a')));
    const QString tile = cache.path(QStringLiteral("server"), key);
    const auto plant = [](const QString &path, qint64 ageSeconds) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(500, 'b'));
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
    };
    plant(tile + QStringLiteral(".k1L2m3"), 3600);
    plant(tile + QStringLiteral(".n4P5q6"), 0); // a write of this moment
    cache.trim(20000);
    EXPECT_FALSE(QFile::exists(tile + QStringLiteral(".k1L2m3")));
    EXPECT_TRUE(QFile::exists(tile + QStringLiteral(".n4P5q6")));
    EXPECT_TRUE(cache.read(QStringLiteral("server"), key));
}

} // namespace tileloadertest
