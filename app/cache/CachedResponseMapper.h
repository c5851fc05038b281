#pragma once

#include <platform/net/HttpResponse.h>

#include <QByteArray>
#include <QUrl>

#include <optional>
#include <utility>

namespace platform {
class ManagedObject;
struct FetchedValues;
}

namespace svk {

// Turns a stored item back into an HTTP answer for the request URL: the stored status and body, with
// "Content-Type", "Content-Encoding" and "X-Date-Cached" from the item, and for the exchange-rate
// host two CORS headers. None when the item has no body or no status code. Call on the item's
// context queue. The same from an item's values read without the item (CacheManager::cachedValuesForUrl),
// on any thread.
class CachedResponseMapper {
public:
    static std::optional<std::pair<platform::HttpResponse, QByteArray>> map(const platform::ManagedObject &item,
                                                                            const QUrl &url);
    static std::optional<std::pair<platform::HttpResponse, QByteArray>> map(const platform::FetchedValues &item,
                                                                            const QUrl &url);
};

} // namespace svk
