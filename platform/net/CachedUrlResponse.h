#pragma once

#include "platform/net/HttpResponse.h"

#include <QByteArray>
#include <QDateTime>

#include <optional>

namespace platform {

// Whether and where the URL cache may keep an answer. Raw values as callers know them.
enum class UrlCacheStoragePolicy {
    Allowed = 0,
    AllowedInMemoryOnly = 1,
    NotAllowed = 2,
};

int rawValue(UrlCacheStoragePolicy policy);
std::optional<UrlCacheStoragePolicy> urlCacheStoragePolicyFromRawValue(int value);

// An answer as the URL cache keeps it.
struct CachedUrlResponse {
    HttpResponse response;
    QByteArray data;
    UrlCacheStoragePolicy storagePolicy = UrlCacheStoragePolicy::Allowed;
    QDateTime storedAt = QDateTime::currentDateTimeUtc();

    bool operator==(const CachedUrlResponse &other) const = default;
};

} // namespace platform
