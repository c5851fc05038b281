#pragma once

#include "platform/maps/TileDiskCache.h"
#include "platform/maps/TileKey.h"
#include "platform/maps/TileServer.h"

#include <QCache>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>

#include <deque>
#include <memory>

namespace platform {

class UrlSession;

// Loads the tiles of one server for the maps of the process: from memory (the most recently used
// pictures, up to a limit), else from the disk cache, else from the server through platform/net,
// storing what the server sent on disk. A tile that fails (no answer, an error status, bytes that
// are no picture or too large) is not asked for again for kRetryAfter seconds; maps draw their
// plain background in its place. The newest request goes first, and at most kMaxConnections
// requests are open at once.
//
// Owner and thread: the main thread. Disk reads and trims run on the global queues; the server's
// answers are read, and a good tile written to disk, on the session's queue. Both hand their result
// back to the main queue, where it is dropped if the loader has gone: a tile is on disk before it
// is handed back, so a loader with nothing on its way has no write left.
class TileLoader : public QObject {
    Q_OBJECT
public:
    enum class State { Missing, Loading, Ready, Failed };

    static constexpr int kMaxConnections = 4;
    static constexpr double kRetryAfter = 60;
    static constexpr qint64 kDefaultMemoryLimit = 48 * 1024 * 1024;
    // The disk cache is trimmed after this many tiles from the server.
    static constexpr int kTrimEvery = 200;

    TileLoader(TileServer server, TileDiskCache diskCache, QObject *parent = nullptr);
    ~TileLoader() override;

    // The server configureShared() named, with the disk cache in the app's data folder; made on
    // first use and deleted with the application object. Without a server it has no tiles.
    static TileLoader *shared();
    // The app's tile server, from its settings, given at start before the first map is made.
    static void configureShared(const TileServer &server);

    const TileServer &server() const { return m_server; }
    const TileDiskCache &diskCache() const { return m_diskCache; }

    // The picture when it is in memory (it becomes the most recently used), else null. The
    // pointer is good until the next call that loads or forgets tiles.
    const QImage *image(const TileKey &key);
    // Starts loading unless the tile is in memory, on its way, or failed less than kRetryAfter
    // ago; a tile already waiting for the server moves to the front.
    void request(const TileKey &key);
    State state(const TileKey &key) const;
    // Nothing on its way.
    bool isIdle() const { return m_loading.isEmpty(); }
    // Tiles asked of the server since the loader was made.
    int serverRequestCount() const { return m_serverRequests; }

    void setMemoryLimit(qint64 bytes);
    // Forgets the pictures in memory and the failures (the disk cache stays).
    void clearMemory();

Q_SIGNALS:
    // A tile that was asked for has arrived (success) or failed.
    void tileFinished(const platform::TileKey &key, bool success);

private:
    void diskAnswered(const TileKey &key, const std::optional<QImage> &image);
    void serverAnswered(const TileKey &key, const std::optional<QImage> &image);
    void pump();
    void startServerRequest(const TileKey &key);
    void finish(const TileKey &key, const QImage &image);
    void fail(const TileKey &key);
    std::shared_ptr<UrlSession> session();

    TileServer m_server;
    TileDiskCache m_diskCache;
    QCache<TileKey, QImage> m_memory;
    QSet<TileKey> m_loading;      // in the disk stage, queued for the server or asked of it
    std::deque<TileKey> m_queue;  // waiting for a connection, next first
    QHash<TileKey, qint64> m_failedAt;
    QElapsedTimer m_clock;
    int m_open = 0;
    int m_serverRequests = 0;
    int m_storedSinceTrim = 0;
    std::shared_ptr<UrlSession> m_session;
};

} // namespace platform
