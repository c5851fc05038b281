/*
 * Fetches map tiles from memory, then disk, then the tile server, and reports each outcome with
 * tileFinished. request() marks a key as loading and reads the disk on a background queue; a miss
 * joins m_queue, from which pump() starts server requests while connections are free. Workers get
 * copies of the disk cache and server name and hand their results back through the main queue,
 * where the loader's own state changes. A key stays in m_loading from its request until it
 * finishes, fails or is dropped from the queue, which keeps a tile from being fetched twice at
 * once.
 */
#include "platform/maps/TileLoader.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/maps/TileDecoder.h"
#include "platform/net/AnswerLimits.h"
#include "platform/net/UrlSession.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtDebug>

#include <algorithm>

namespace platform {

namespace {

// Tiles waiting for the server beyond this are dropped, oldest first: a map that was panned far
// asks again for what it still shows.
constexpr std::size_t kMaxQueued = 256;

// Cost in KiB, the unit setMemoryLimit() uses: a 256 x 256 picture of 4 bytes a pixel costs 256.
// The minimum of 1 keeps tiny pictures from counting as free.
int costOf(const QImage &image)
{
    return std::max(1, int(image.sizeInBytes() / 1024));
}

// The server of the shared loader (main thread).
TileServer &sharedServer()
{
    static TileServer server;
    return server;
}

} // namespace

TileLoader::TileLoader(TileServer server, TileDiskCache diskCache, QObject *parent)
    : QObject(parent), m_server(std::move(server)), m_diskCache(std::move(diskCache))
{
    setMemoryLimit(kDefaultMemoryLimit);
    m_clock.start();
}

TileLoader::~TileLoader()
{
    // The session is made on first use, so there is none if no tile was ever asked of the server.
    if (m_session)
        m_session->invalidateAndCancel();
}

TileLoader *TileLoader::shared()
{
    // The application object owns the loader; once that has deleted it, the pointer reads null and
    // the next call makes a new one.
    static QPointer<TileLoader> loader;
    if (!loader)
        loader = new TileLoader(sharedServer(), TileDiskCache(TileDiskCache::defaultFolder()), QCoreApplication::instance());
    return loader;
}

// The loader copies the server when it is made, so this has no effect on a shared loader that
// already exists.
void TileLoader::configureShared(const TileServer &server)
{
    sharedServer() = server;
}

// Null when the tile is not in memory. The cache keeps ownership, so the pointer must not be held
// across later insertions or clearMemory(), which may delete the picture.
const QImage *TileLoader::image(const TileKey &key)
{
    return m_memory.object(key);
}

TileLoader::State TileLoader::state(const TileKey &key) const
{
    if (m_memory.contains(key))
        return State::Ready;
    if (m_loading.contains(key))
        return State::Loading;
    // A failure counts only for kRetryAfter seconds; after that the key reads as Missing and may
    // be requested again, though its entry is still there.
    const auto failed = m_failedAt.constFind(key);
    if (failed != m_failedAt.constEnd() && m_clock.elapsed() - *failed < qint64(kRetryAfter * 1000))
        return State::Failed;
    return State::Missing;
}

void TileLoader::request(const TileKey &key)
{
    if (m_server.url(key).isEmpty())
        return;
    switch (state(key)) {
    case State::Ready:
    case State::Failed:
        return;
    case State::Loading: {
        // A tile asked for again moves to the front of the queue. One still being read from disk
        // or already sent to the server is not in the queue, and nothing changes for it.
        const auto queued = std::find(m_queue.begin(), m_queue.end(), key);
        if (queued != m_queue.end() && queued != m_queue.begin()) {
            m_queue.erase(queued);
            m_queue.push_front(key);
        }
        return;
    }
    case State::Missing:
        break;
    }
    m_failedAt.remove(key);
    // Marked before the work starts, so a second request meanwhile finds Loading and starts no
    // second read.
    m_loading.insert(key);
    QPointer<TileLoader> self(this);
    GlobalQueue::async(QueuePriority::UserInitiated, [self, cache = m_diskCache, server = m_server.cacheName(), key] {
        std::optional<QImage> image;
        if (const auto bytes = cache.read(server, key))
            image = TileDecoder::decode(*bytes);
        MainQueue::async(self, [self, key, image] { self->diskAnswered(key, image); });
    });
}

void TileLoader::diskAnswered(const TileKey &key, const std::optional<QImage> &image)
{
    if (!m_loading.contains(key))
        return; // forgotten meanwhile
    if (image) {
        finish(key, *image);
        return;
    }
    // The newest miss goes first, so what the map asked for last is served before older requests.
    m_queue.push_front(key);
    while (m_queue.size() > kMaxQueued) {
        // A dropped key becomes Missing again without a tileFinished signal, so a later request
        // can queue it anew.
        m_loading.remove(m_queue.back());
        m_queue.pop_back();
    }
    pump();
}

// Called whenever a tile joins the queue or a server request ends. startServerRequest() raises
// m_open, which ends the loop at kMaxConnections.
void TileLoader::pump()
{
    while (m_open < kMaxConnections && !m_queue.empty()) {
        const TileKey key = m_queue.front();
        m_queue.pop_front();
        startServerRequest(key);
    }
}

void TileLoader::startServerRequest(const TileKey &key)
{
    ++m_open;
    ++m_serverRequests;
    UrlRequest request(m_server.url(key));
    request.setValue(QStringLiteral("image/png,image/*;q=0.8"), QStringLiteral("Accept"));
    QPointer<TileLoader> self(this);
    auto task = session()->dataTask(
        request, [self, key, cache = m_diskCache, server = m_server.cacheName()](
                     std::optional<QByteArray> data, std::optional<HttpResponse> response, std::optional<NetError> error) {
            // Stays empty on an error, on any status but 200 and on bytes that don't decode; each
            // of these counts as a failed tile, and nothing is written to disk.
            std::optional<QImage> image;
            if (!error && response && response->statusCode == 200 && data)
                image = TileDecoder::decode(*data);
            // Stored here, before the tile is handed back: once the loader has nothing on its way,
            // no write of its is left that could make its folder again after its owner removed it.
            QString failure;
            if (image && !cache.write(server, key, *data, &failure))
                qWarning("map tiles: not cached: %s", qPrintable(failure));
            MainQueue::async(self, [self, key, image] { self->serverAnswered(key, image); });
        });
    task->resume();
}

void TileLoader::serverAnswered(const TileKey &key, const std::optional<QImage> &image)
{
    // The connection is given back whatever the outcome, even for a key no longer wanted;
    // otherwise pump() would run out of free ones.
    --m_open;
    // Counts decoded tiles from the server; trimming walks the whole folder, so it runs only once
    // in kTrimEvery of them and in the background.
    if (image && ++m_storedSinceTrim >= kTrimEvery) {
        m_storedSinceTrim = 0;
        GlobalQueue::async(QueuePriority::Background, [cache = m_diskCache] { cache.trim(); });
    }
    if (m_loading.contains(key)) {
        if (image)
            finish(key, *image);
        else
            fail(key);
    }
    pump();
}

// The state is settled before the signal goes out, so a receiver that asks for the tile no longer
// finds it Loading. The cache takes over the new picture.
void TileLoader::finish(const TileKey &key, const QImage &image)
{
    m_loading.remove(key);
    m_memory.insert(key, new QImage(image), costOf(image));
    Q_EMIT tileFinished(key, true);
}

void TileLoader::fail(const TileKey &key)
{
    m_loading.remove(key);
    const qint64 now = m_clock.elapsed();
    // Past 4096 entries, those whose retry time is over are dropped; they no longer affect
    // state(), so nothing is lost.
    if (m_failedAt.size() > 4096)
        m_failedAt.removeIf([now](const auto &entry) { return now - entry.value() >= qint64(kRetryAfter * 1000); });
    m_failedAt.insert(key, now);
    Q_EMIT tileFinished(key, false);
}

void TileLoader::setMemoryLimit(qint64 bytes)
{
    // Converted to KiB to match costOf(), and at least 1: a limit of 1048576 bytes becomes 1024.
    m_memory.setMaxCost(std::max<qint64>(1, bytes / 1024));
}

// Forgets failures too, so failed tiles can be requested again at once. Requests under way are not
// cancelled and still put their tiles in memory when they finish.
void TileLoader::clearMemory()
{
    m_memory.clear();
    m_failedAt.clear();
}

// Made at the first server request and shared by all later ones.
std::shared_ptr<UrlSession> TileLoader::session()
{
    if (!m_session) {
        auto configuration = UrlSessionConfiguration::defaultSessionConfiguration();
        configuration.timeoutIntervalForRequest = 20;
        // A tile that dribbles or never ends gives its connection back in seconds; one larger
        // than the decoder takes is refused by its Content-Length or its first megabyte.
        AnswerLimits::forKind(AnswerLimits::Kind::Tile).applyTo(configuration);
        configuration.useUrlCache = false; // the tiles have their own cache
        configuration.httpShouldSetCookies = false;
        const QString name = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Solvarkin")
                                                                           : QCoreApplication::applicationName();
        // Tile servers ask their clients to name themselves.
        configuration.httpAdditionalHeaders.set(QStringLiteral("User-Agent"), name + QStringLiteral(" map tiles"));
        m_session = UrlSession::create(configuration);
    }
    return m_session;
}

} // namespace platform
