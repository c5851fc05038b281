#pragma once

#include "platform/net/CachedUrlResponse.h"
#include "platform/net/UrlRequest.h"

#include <QString>

#include <memory>
#include <optional>

namespace platform {

// Answers kept for reuse, in memory and on disk, each within its capacity in bytes (the least
// recently used go first). Keyed by method and URL; only GET answers are kept. An answer whose
// storage policy is NotAllowed is never kept; AllowedInMemoryOnly stays out of the disk store.
// Safe to use from any thread.
class UrlCache {
public:
    // The cache the URL-loading system uses unless a session names another. Until the app
    // installs one it is a memory-only cache of 512 KiB.
    static std::shared_ptr<UrlCache> shared();
    static void setShared(std::shared_ptr<UrlCache> cache);

    // diskPath empty: the "UrlCache" folder of the app's cache location.
    UrlCache(qint64 memoryCapacity, qint64 diskCapacity, QString diskPath = {});
    ~UrlCache();
    UrlCache(const UrlCache &) = delete;
    UrlCache &operator=(const UrlCache &) = delete;

    std::optional<CachedUrlResponse> cachedResponseForRequest(const UrlRequest &request) const;
    void storeCachedResponse(const CachedUrlResponse &cachedResponse, const UrlRequest &request);
    void removeCachedResponseForRequest(const UrlRequest &request);
    void removeAllCachedResponses();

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
