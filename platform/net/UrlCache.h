#pragma once

#include "platform/net/CachedUrlResponse.h"
#include "platform/net/UrlRequest.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

// Answers kept for reuse, in memory and on disk, each within its capacity in bytes (the least
// recently used go first). Keyed by method and URL; only GET answers are kept. An answer whose
// storage policy is NotAllowed is never kept; AllowedInMemoryOnly stays out of the disk store.
// The owner's storage rule may make an answer's policy stricter, never looser. The disk store
// never holds a Set-Cookie field: a cookie's value is a secret of the session it was set in.
// Safe to use from any thread.
class UrlCache {
public:
    // The most the cache may do with an answer: asked with the request as the loader keys it and
    // the answer's head, on the thread that stores it (any), with no lock of the cache's held.
    // Also asked as the cache reads its folder at start, with a GET of the stored address: a file
    // the rule keeps off the disk (or one holding a Set-Cookie field) that an earlier version
    // wrote is removed then.
    using StorageRule = std::function<UrlCacheStoragePolicy(const UrlRequest &request, const HttpResponse &response)>;

    // The cache the URL-loading system uses unless a session names another. Until the app
    // installs one it is a memory-only cache of 512 KiB.
    static std::shared_ptr<UrlCache> shared();
    static void setShared(std::shared_ptr<UrlCache> cache);

    // diskPath empty: the "UrlCache" folder of the app's cache location. No rule: each answer's
    // own policy holds.
    UrlCache(qint64 memoryCapacity, qint64 diskCapacity, QString diskPath = {}, StorageRule rule = {});
    ~UrlCache();
    UrlCache(const UrlCache &) = delete;
    UrlCache &operator=(const UrlCache &) = delete;

    std::optional<CachedUrlResponse> cachedResponseForRequest(const UrlRequest &request) const;
    // `begunAt`, when given, is memoryDrops() as the answer's request began: an answer kept in
    // memory only is refused when a drop has come since (it belongs to what the drop ended).
    void storeCachedResponse(const CachedUrlResponse &cachedResponse, const UrlRequest &request,
                             std::optional<quint64> begunAt = std::nullopt);
    void removeCachedResponseForRequest(const UrlRequest &request);
    void removeAllCachedResponses();
    // Drops every answer kept in memory only (by its policy or the storage rule); what the disk
    // store holds, and its copies in memory, stay. Counts as a drop (memoryDrops()), as does
    // removeAllCachedResponses().
    void removeMemoryOnlyCachedResponses();
    // The drops of the memory-only answers so far. A load notes it as its request begins, so that
    // its answer, come after a drop (a sign-out's), is not kept.
    quint64 memoryDrops() const;

    qint64 memoryCapacity() const;
    qint64 diskCapacity() const;
    qint64 currentMemoryUsage() const;
    qint64 currentDiskUsage() const;
    QString diskPath() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
